// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/demo_mode.h"

#include <QString>

#include "gui/common/message_box.h"
#include "gui/shell/main_window.h"
#include "sim/simulated_line.h"

namespace qelmor::app {

namespace {
constexpr uint8_t kCharacterModule = 0x01;
constexpr uint8_t kModbusSlave = 1;
}  // namespace

struct DemoMode::Line {
  sim::SimulatedLine sim;
};

DemoMode::DemoMode() : line(std::make_unique<Line>()) {
  // Nobody reads back what the demo's devices were sent: kept, it would grow
  // for as long as the program runs.
  line->sim.set_recording(false);
  line->sim.AddCharacterDevice(kCharacterModule);
  line->sim.AddModbusDevice(kModbusSlave);
  line->sim.Start();
}

DemoMode::~DemoMode() = default;

const sim::SimulatedLine& DemoMode::simulated_line() const {
  return line->sim;
}

void DemoMode::Attach(gui::MainWindow& window) {
  if (!line->sim.running()) {
    const QString why = QString::fromStdString(line->sim.error().message());
    gui::ShowMessage(
        &window, gui::Message{QStringLiteral("模拟设备无法启动/The simulated device cannot start"),
                              QStringLiteral("提示/Hint"), gui::MessageIcon::kInformation, why});
    return;
  }
  // "/dev/pts/3" is listed as "(pts/3)": the port list puts "/dev/" in front
  // of what stands in the parentheses.
  QString path = QString::fromStdString(line->sim.device_path());
  path.remove(0, QStringLiteral("/dev/").size());
  window.AddPermanentPort(QStringLiteral("模拟设备/Simulated device (%1)").arg(path));
}

}  // namespace qelmor::app
