// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The demo: a line of simulated devices on a pseudo-terminal inside the
// process (a character-protocol module at address 01 and Modbus slave 1),
// offered in the port list and selected, so the program can be tried without
// hardware. Pseudo-terminals are POSIX; on Windows the demo only says so.

#include <memory>

namespace qelmor::gui {
class MainWindow;
}
namespace qelmor::sim {
class SimulatedLine;
}

namespace qelmor::app {

class DemoMode {
 public:
  // Opens the pseudo-terminal and starts serving it.
  DemoMode();
  ~DemoMode();
  DemoMode(const DemoMode&) = delete;
  DemoMode& operator=(const DemoMode&) = delete;

  // Puts the line into the window's port list and selects it; when the line
  // could not start, says why and leaves the program as it is.
  void Attach(gui::MainWindow& window);

  // The line the demo serves (tests look at what it keeps); there is none,
  // and no definition, on Windows.
  const sim::SimulatedLine& simulated_line() const;

 private:
  struct Line;
  std::unique_ptr<Line> line;
};

}  // namespace qelmor::app
