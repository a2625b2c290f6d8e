// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated line, a port opened on it and a record of the messages the
// consoles show (intercepted, so no box ever blocks a test).

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "captured_messages.h"
#include "gui/common/message_box.h"
#include "consoles/port_session.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor::testing {

struct ConsoleBench {
  ConsoleBench() = default;
  ConsoleBench(const ConsoleBench&) = delete;
  ConsoleBench& operator=(const ConsoleBench&) = delete;

  // Starts the line and opens the port on it at 115200 8N1; the character
  // exchange waits `first_wait_ms` ms for a reply.
  bool Open(int first_wait_ms = 200) {
    if (!line.is_open() || !line.Start()) return false;
    const std::string path = line.device_path();
    const std::u16string name =
        u"Simulated line (" + std::u16string(path.begin() + 5, path.end()) + u")";
    port.ports.AddScannedPort(name);
    if (!port.Open(name, EightNoneOne(115200))) return false;
    port.first_wait_ms = first_wait_ms;
    port.poll_interval_ms = 10;
    return true;
  }

  // The message texts shown so far, and whether each had the console's
  // caption and icon.
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const auto& m : messages) texts.push_back(m.text);
    return texts;
  }
  bool AllHints() const {
    for (const auto& m : messages) {
      if (m.caption != QStringLiteral("提示/Hint") || m.icon != gui::MessageIcon::kInformation) {
        return false;
      }
    }
    return true;
  }

  sim::SimulatedLine line;
  // The bench opens the port itself: the session hands nothing back.
  PortSession session{[](std::function<void()>) {}, {}};
  SerialPort& port = session.port();
  CapturedMessages captured;
  std::vector<gui::Message>& messages = captured.shown;
};

template <typename T>
T* Control(QWidget& view, int id) {
  return view.findChild<T*>(QString::number(id));
}

}  // namespace qelmor::testing
