// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's accelerator table (Ctrl+O, S, H, A, M, R, L, P, Y). The keys
// must win over the focused widget's own: a line edit takes Ctrl+A as "select
// all" before any window shortcut sees it, so the table watches the keys of
// the whole application and claims its combinations for the main window.

#include <QObject>

#include <functional>

class QWidget;

namespace qelmor::gui {

// The command of a Ctrl+key combination, 0 when the table has none.
int AcceleratorCommand(int qt_key);

class AcceleratorFilter : public QObject {
  Q_OBJECT

 public:
  using CommandHandler = std::function<void(int command)>;

  // Installs itself on the application; removed when `window` goes.
  AcceleratorFilter(QWidget* window, CommandHandler handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window;
  CommandHandler handler;
};

}  // namespace qelmor::gui
