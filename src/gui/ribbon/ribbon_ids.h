// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command ids of the ribbon's elements and of the look entries. The main window
// routes commandTriggered by these numbers.

namespace qelmor::gui::ribbon_id {

inline constexpr int kPortToggle = 32771;      // "打开/ON" / "关闭/OFF"
inline constexpr int kPortCombo = 32774;       // "串口号/Port："
inline constexpr int kBaudCombo = 32775;       // "波特率/Baud："
inline constexpr int kParityCombo = 32776;     // "校验位/Parity："
inline constexpr int kDataBitsCombo = 32777;   // "数据位/DataB："
inline constexpr int kStopBitsCombo = 32778;   // "停止位/StopB："
inline constexpr int kCharProtocol = 32780;    // "字符协议/ASCII"
inline constexpr int kModbusProtocol = 32781;  // "modbus协议"
inline constexpr int kLoadLibrary = 32791;     // "加载/Loading"
inline constexpr int kCloseLibrary = 32793;    // "关闭/Purging"
inline constexpr int kSlaveEdit = 32796;       // "从机Slave ID (HEX):"
inline constexpr int kSearchAddress = 32797;   // "搜索/Search address"
inline constexpr int kScanSlaves = 32814;      // "扫描从站/Scan slaves"
inline constexpr int kPortScan = 32812;        // "扫描/scan"
inline constexpr int kReconnect = 32813;       // "自动重连/Reconnect", a check
// The "数据/Data" panel: what the shown console's Save record, Log to file and
// Chart do; Log and Chart are checks.
inline constexpr int kSaveRecord = 32820;  // "保存/Save"
inline constexpr int kLogRecord = 32821;   // "日志/Log"
inline constexpr int kShowChart = 32822;   // "图表/Chart"
inline constexpr int kRegisterTable = 32823;  // "寄存器表/Register table"

// Looks offered by the "样式/Style" drop-down.
inline constexpr unsigned kLookOffice2007Blue = 215;
inline constexpr unsigned kLookOffice2007Black = 216;
inline constexpr unsigned kLookOffice2007Silver = 217;
inline constexpr unsigned kLookOffice2007Aqua = 218;
inline constexpr unsigned kLookWindows7 = 219;

}  // namespace qelmor::gui::ribbon_id
