// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about dialog: the keyboard shortcuts, the version and who made the
// program. It has no buttons; Esc, Enter and the close box close it.

#include <QDialog>

namespace qelmor::gui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Runs the about dialog modally, owned by `owner`, and returns when the user
// closes it.
void ShowAbout(QWidget* owner);

}  // namespace qelmor::gui
