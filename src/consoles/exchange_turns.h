// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One exchange at a time for one owner (a console or the address search),
// with ticks that behave like a window timer's messages: a tick that comes
// while an exchange runs is held and runs as soon as it ends; at most one is
// held, later ones are dropped. A Send while an exchange runs does nothing.

namespace qelmor {

class ExchangeTurns {
 public:
  // True: start the exchange now.
  bool Send();
  bool Tick();
  // The running exchange has been applied; true: start the held tick now
  // (it counts as running again).
  bool End();
  // Stop: the held tick, if any, never runs.
  void DropHeldTick() { tick_held = false; }

  bool busy() const { return running; }
  bool held() const { return tick_held; }

 private:
  bool running = false;
  bool tick_held = false;
};

}  // namespace qelmor
