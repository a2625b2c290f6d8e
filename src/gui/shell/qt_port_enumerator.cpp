/*
 * Builds the port list's display names from Qt's serial port info: each port's trimmed
 * description, with its parentheses turned into brackets, followed by the port name in
 * parentheses.
 */
#include "gui/shell/qt_port_enumerator.h"

#include <QSerialPortInfo>

namespace qelmor::gui {

QString FriendlyPortName(const QString& description, const QString& port_name) {
  QString shown = description.trimmed();
  shown.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
  if (shown.isEmpty()) shown = QStringLiteral("串口/Serial port");
  return QStringLiteral("%1 (%2)").arg(shown, port_name);
}

std::optional<std::vector<std::u16string>> QtPortEnumerator::FriendlyNames() {
  std::vector<std::u16string> names;
  // With no port present the result is an empty vector, never std::nullopt.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    names.push_back(FriendlyPortName(info.description(), info.portName()).toStdU16String());
  }
  return names;
}

}  // namespace qelmor::gui
