// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binds a console's exchange record to its record edit. A new line is
// inserted at the top on its own, and the lines the record dropped are cut
// from the bottom, so an exchange costs the same however long the record has
// grown; the whole text is written again only after the user typed into the
// edit, so that what the user typed is overwritten.

#include <cstddef>
#include <deque>

class QPlainTextEdit;

namespace qelmor {
class ExchangeRecord;
}

namespace qelmor::gui {

class RecordEdit {
 public:
  // Sets the edit up for the record: no undo history, Tab moves focus.
  explicit RecordEdit(QPlainTextEdit* edit);

  // The record's newest line was just added (and its oldest lines maybe dropped).
  void LineAdded(const ExchangeRecord& record);
  // Shows the whole record again (after Clear).
  void Rewrite(const ExchangeRecord& record);

 private:
  QPlainTextEdit* edit;
  // How many text blocks each shown line makes (a reply may hold line
  // breaks), newest first, and their sum.
  std::deque<int> line_blocks;
  size_t shown_blocks = 0;
};

}  // namespace qelmor::gui
