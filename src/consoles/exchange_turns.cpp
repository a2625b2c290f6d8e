// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/exchange_turns.h"

namespace qelmor {

bool ExchangeTurns::Send() {
  if (running) return false;
  running = true;
  return true;
}

bool ExchangeTurns::Tick() {
  if (running) {
    tick_held = true;
    return false;
  }
  running = true;
  return true;
}

// A held tick takes over the running flag at once, so no Send or Tick can slip in between this
// exchange and the tick.
bool ExchangeTurns::End() {
  running = tick_held;
  tick_held = false;
  return running;
}

}  // namespace qelmor
