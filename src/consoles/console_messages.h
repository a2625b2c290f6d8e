// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the consoles and the address search show, all captioned
// "提示/Hint" except the slave ID parse's.

namespace qelmor {

inline constexpr char16_t kHintCaption[] = u"提示/Hint";
inline constexpr char16_t kPortNotOpen[] = u"串口没有打开/Serial port not open";
// Send while the port's device is away and reconnect waits for it.
inline constexpr char16_t kPortWaitingForDevice[] =
    u"串口已断开，正在等待重连/The port has gone; waiting for it to come back";
// The port's device went (unplugged, its connection lost).
inline constexpr char16_t kPortGone[] = u"串口已断开/The port has gone";
inline constexpr char16_t kTransmissionFailed[] = u"发送失败/Transmission failed";

// The character console's text has a space after the line break, the
// Modbus console's has none.
inline constexpr char16_t kIllegalCharacters[] =
    u"发送的命令里有非法字符/\r\n There are illegal characters in the command you're sending";
inline constexpr char16_t kIllegalGroups[] =
    u"发送的命令里有非法字符/\r\nThere are illegal characters in the command you're sending";
inline constexpr char16_t kErrorSendingData[] = u"发送数据错误/Error sending data";
// The character protocol and the address search on a Modbus TCP server.
inline constexpr char16_t kNeedsSerialLine[] =
    u"字符协议需要串口/The character protocol needs a serial line: a Modbus TCP server takes "
    u"Modbus requests only";
// An RTU request (CRC included) sent to a Modbus TCP server.
inline constexpr char16_t kRtuCrcOnModbusTcp[] =
    u"Modbus TCP请求不带CRC/A Modbus TCP request has no CRC: leave out the last two bytes";

inline constexpr char16_t kPeriodBelow200[] = u"输入不小于200/Input at least 200";
inline constexpr char16_t kPeriodBelow300[] = u"输入不小于300/Input at least 300";
inline constexpr char16_t kPeriodNotANumber[] = u"时间间隔不是数字/The period is not a number";
inline constexpr char16_t kPeriodTooLarge[] =
    u"时间间隔太大，最大2147483647/The period is too large (at most 2147483647 ms)";

inline constexpr char16_t kNoConnection[] = u"没有可用的连接/There is no available connection";
inline constexpr char16_t kSearchCancelled[] = u"搜索已取消/Search cancelled";
// Followed by the address being probed and "/FF".
inline constexpr char16_t kSearchProgress[] = u"搜索/Search ";
inline constexpr char16_t kInvalidSlaveId[] = u"数据非法";
inline constexpr char16_t kSlaveIdCaption[] = u"提示";

}  // namespace qelmor
