// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/accelerator_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "gui/ribbon/ribbon_ids.h"
#include "gui/shell/window_commands.h"

namespace qelmor::gui {

// Maps the letter of a Ctrl combination to a ribbon or window command id; 0 means the letter is
// not in the table, and eventFilter then lets the event pass untouched.
int AcceleratorCommand(int qt_key) {
  switch (qt_key) {
    case Qt::Key_O:
      return ribbon_id::kPortToggle;
    case Qt::Key_S:
      return ribbon_id::kSearchAddress;
    case Qt::Key_H:
      return window_id::kTreeToggle;
    case Qt::Key_A:
      return ribbon_id::kCharProtocol;
    case Qt::Key_M:
      return ribbon_id::kModbusProtocol;
    case Qt::Key_R:
      return ribbon_id::kRegisterTable;
    case Qt::Key_L:
      return ribbon_id::kLoadLibrary;
    case Qt::Key_P:
      return ribbon_id::kCloseLibrary;
    case Qt::Key_Y:
      return window_id::kReadTiming;
    default:
      return 0;
  }
}

AcceleratorFilter::AcceleratorFilter(QWidget* main_window, CommandHandler command_handler)
    : QObject(main_window), window(main_window), handler(std::move(command_handler)) {
  // Installed on the whole application rather than on the window, so it sees each key event before
  // the focused widget does; being the window's child, it goes with the window.
  qApp->installEventFilter(this);
}

bool AcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // ShortcutOverride asks who claims a combination before the focused widget's own handling; the
  // KeyPress follows it, so both must be caught.
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is masked off so Ctrl with a keypad key still counts; any other modifier
  // beside Ctrl, as in Ctrl+Shift+S, leaves the event alone.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  const int command = AcceleratorCommand(key->key());
  if (command == 0) return false;
  // Only keys typed somewhere in the main window; modal dialogs, popups and
  // other windows keep their own keys.
  const auto* target = qobject_cast<QWidget*>(watched);
  if (target == nullptr || target->window() != window) return false;
  if (QApplication::activeModalWidget() != nullptr ||
      QApplication::activePopupWidget() != nullptr) {
    return false;
  }
  // The override is only claimed here; the handler runs once, on the KeyPress that follows.
  if (type == QEvent::ShortcutOverride) {
    // Claims the combination so the key press comes here, not to the
    // widget's own binding.
    event->accept();
    return true;
  }
  handler(command);
  return true;
}

}  // namespace qelmor::gui
