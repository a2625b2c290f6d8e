// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ids of the console forms' controls, from their templates. A control
// carries its id as its object name (Identify), by which the tests find it.

#include <QString>

namespace qelmor::gui {

namespace character_control {
inline constexpr int kCommandEdit = 1000;
inline constexpr int kSendButton = 1001;
inline constexpr int kResponseEdit = 1002;
inline constexpr int kRecordEdit = 1003;
inline constexpr int kClearButton = 1004;
inline constexpr int kContinueButton = 1005;
inline constexpr int kStopButton = 1006;
inline constexpr int kPeriodEdit = 1007;
inline constexpr int kCommandLabel = 1008;
inline constexpr int kResponseLabel = 1009;
inline constexpr int kPeriodGroup = 1010;
inline constexpr int kUnitLabel = 1011;
inline constexpr int kRecordLabel = 1012;
}  // namespace character_control

namespace modbus_control {
inline constexpr int kCommandEdit = 1013;
inline constexpr int kCommandLabel = 1014;
inline constexpr int kSendButton = 1015;
inline constexpr int kClearButton = 1016;
inline constexpr int kContinueButton = 1017;
inline constexpr int kStopButton = 1018;
inline constexpr int kPeriodGroup = 1019;
inline constexpr int kPeriodEdit = 1020;
inline constexpr int kUnitLabel = 1021;
inline constexpr int kRecordLabel = 1022;
inline constexpr int kRecordEdit = 1023;
inline constexpr int kResponseLabel = 1024;
inline constexpr int kResponseEdit = 1025;
inline constexpr int kFormatList = 1030;
}  // namespace modbus_control

// The object name of the control with `id`.
inline QString ControlName(int id) {
  return QString::number(id);
}

}  // namespace qelmor::gui
