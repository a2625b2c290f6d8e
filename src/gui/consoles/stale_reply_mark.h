// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks a response edit whose text is not the answer to the last command
// (that one got no reply): the text greyed, "无回复/No reply" beside the
// edit's caption, and the same told to screen readers. The text stays.

#include <QString>

class QLabel;
class QWidget;

namespace qelmor::gui {

class StaleReplyMark {
 public:
  // `response_edit`'s caption is the label whose buddy it is.
  explicit StaleReplyMark(QWidget* response_edit);

  void Set(bool stale);
  bool stale() const { return is_stale; }
  // The "无回复/No reply" label; hidden while the reply is current.
  QLabel* Note() const { return note; }

 private:
  QWidget* edit;
  QLabel* caption = nullptr;
  QLabel* note;
  bool is_stale = false;
};

}  // namespace qelmor::gui
