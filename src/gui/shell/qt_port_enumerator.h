#pragma once
// The ports present on the machine, as Qt's serial port info lists them.

#include <QString>

#include "serial/port_enumerator.h"

namespace qelmor::gui {

// "description (portName)". The port list takes the device path from the
// first parentheses, so parentheses inside the description become brackets;
// a port without a description is called "串口/Serial port".
QString FriendlyPortName(const QString& description, const QString& port_name);

class QtPortEnumerator : public PortEnumerator {
 public:
  std::optional<std::vector<std::u16string>> FriendlyNames() override;
};

}  // namespace qelmor::gui
