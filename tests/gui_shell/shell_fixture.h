// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the shell's widget tests: settings in a temporary folder, every
// message box captured instead of shown, modal dialogs answered by a timer,
// and a window with its document.

#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "app/application.h"
#include "captured_messages.h"
#include "gui/common/message_box.h"
#include "gui/library/library_document.h"
#include "gui/shell/main_window.h"
#include "sim/simulated_line.h"

namespace shell_test {

// Points the settings at a fresh folder for the whole process.
inline void IsolateSettings() {
  static QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

inline QSettings LookSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                   QStringLiteral("应用程序向导生成的本地应用程序"), QStringLiteral("qelmor"));
}

using Messages = CapturedMessages;

// Waits (bounded) for the next modal dialog, lets `inspect` look at it, then
// rejects it unless `inspect` closed it. Call before the action that opens it.
inline void AnswerNextModal(std::function<void(QWidget*)> inspect, int timeout_ms = 5000) {
  auto* poll = new QTimer(qApp);
  auto remaining = std::make_shared<int>(timeout_ms / 10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, remaining, inspect] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && --*remaining > 0) return;
    poll->stop();
    poll->deleteLater();
    if (modal == nullptr) return;
    inspect(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
      dialog->reject();
  });
  poll->start(10);
}

// The port list entry of LINE, as the demo offers it: "/dev/pts/3" is listed
// as "(pts/3)".
inline QString SimulatedName(const std::string& device_path) {
  return QStringLiteral("模拟设备/Simulated device (%1)")
      .arg(QString::fromStdString(device_path).mid(5));
}
inline QString SimulatedName(const qelmor::sim::SimulatedLine& line) {
  return SimulatedName(line.device_path());
}

// Opens the window's port on `line`, the character exchange waiting
// `first_wait_ms` after each write.
inline void OpenPortOn(qelmor::gui::MainWindow& window, const qelmor::sim::SimulatedLine& line,
                       int first_wait_ms) {
  window.session.port().first_wait_ms = first_wait_ms;
  window.AddPermanentPort(SimulatedName(line));
  window.OnPortToggle();
  QTRY_VERIFY(!window.PortOpening());
}

// A document and a window built as the program builds them, shown.
struct WindowUnderTest {
  WindowUnderTest() : window(std::make_unique<qelmor::gui::MainWindow>(doc, app_look)) {
    window->show();
    window->activateWindow();
    QVERIFY2(QTest::qWaitForWindowActive(window.get()), "window not active");
  }
  unsigned app_look = 0;
  qelmor::gui::LibraryDocument doc;
  std::unique_ptr<qelmor::gui::MainWindow> window;
};

}  // namespace shell_test

// Each test program runs with the real application object, settings kept
// in a temporary folder.
#define QELMOR_SHELL_TEST_MAIN(TestClass)     \
  int main(int argc, char* argv[]) {          \
    shell_test::IsolateSettings();            \
    qelmor::app::Application app(argc, argv); \
    TestClass test;                           \
    return QTest::qExec(&test, argc, argv);   \
  }
