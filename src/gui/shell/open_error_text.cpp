// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/open_error_text.h"

namespace qelmor::gui {

QString OpenErrorText(OpenError error, const QString& path, const std::string& detail) {
  // An empty path wins over any error or detail, so a port that was never chosen is not reported
  // as a device fault.
  if (path.isEmpty()) return QStringLiteral("没有选择串口/No serial port is selected.");
  // The device's own words replace the error's text, and the path goes on its own line: detail
  // "timed out" with path "/dev/ttyS2" gives "timed out：\n/dev/ttyS2".
  if (!detail.empty()) return QStringLiteral("%1：\n%2").arg(QString::fromStdString(detail), path);
  switch (error) {
    case OpenError::kNotFound:
      return QStringLiteral("设备不存在/No such device：\n%1").arg(path);
    case OpenError::kBusy:
      return QStringLiteral("串口正被其他程序使用/The port is busy in another program：\n%1")
          .arg(path);
    case OpenError::kPermissionDenied:
      return QStringLiteral(
                 "没有使用串口的权限/Permission denied：\n%1\n"
                 "请把用户加入 dialout 组后重新登录/Join the dialout group, then log in again：\n"
                 "sudo usermod -aG dialout $USER")
          .arg(path);
    case OpenError::kNetwork:
      return QStringLiteral("无法连接串口服务器/Cannot reach the port server：\n%1").arg(path);
    // These two cases, and any value the switch does not list, reach the generic text after it.
    case OpenError::kNone:
    case OpenError::kOther:
      break;
  }
  return QStringLiteral("无法打开设备/The device cannot be opened：\n%1").arg(path);
}

}  // namespace qelmor::gui
