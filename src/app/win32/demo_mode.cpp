// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/demo_mode.h"

#include <QString>

#include "gui/common/message_box.h"
#include "gui/shell/main_window.h"

namespace qelmor::app {

// The simulated devices live on a pseudo-terminal, which Windows has not.
struct DemoMode::Line {};

DemoMode::DemoMode() = default;

DemoMode::~DemoMode() = default;

void DemoMode::Attach(gui::MainWindow& window) {
  gui::ShowMessage(
      &window,
      gui::Message{
          QStringLiteral("模拟设备只能在 Linux 上运行/The simulated device runs on Linux only"),
          QStringLiteral("提示/Hint"), gui::MessageIcon::kInformation,
          QStringLiteral("qelmor-sim 在 Linux 上提供模拟设备。/qelmor-sim serves simulated "
                         "devices on Linux.")});
}

}  // namespace qelmor::app
