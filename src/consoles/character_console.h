// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character-protocol console: a text command sent with a carriage
// return, the reply shown as text.

#include <string>

#include "consoles/console.h"

namespace qelmor {

class CharacterConsole : public Console {
 public:
  static constexpr unsigned kMinimumPeriod = 200;

  explicit CharacterConsole(SerialPort& port, LocalClock clock = LocalNow);

  // The Send button: the port must be open.
  ExchangeOutcome Send(const std::u16string& command);
  // A tick of timer 10; stops the loop on a closed port or a failed exchange.
  ExchangeOutcome Tick(const std::u16string& command);

  LineStep OnLine(const ConsoleRequest& request) const override;

 private:
  // A reply is shown and recorded; nothing received changes nothing shown.
  ExchangeResult ApplyLine(const ConsoleRequest& request, const LineResult& line,
                           ExchangeOutcome& outcome) override;
  // A Modbus TCP server takes no character commands.
  std::u16string_view PortRefusal() const override;
};

}  // namespace qelmor
