#pragma once
// Binds a console's exchange record to its record edit. A new line is
// inserted at the top on its own, so an exchange costs the same however long
// the record has grown; the whole text is written again only after the user
// typed into the edit, so that what the user typed is overwritten.

class QPlainTextEdit;

namespace qelmor {
class ExchangeRecord;
}

namespace qelmor::gui {

class RecordEdit {
 public:
  // Sets the edit up for the record: no undo history, Tab moves focus.
  explicit RecordEdit(QPlainTextEdit* edit);

  // The record's newest line was just added.
  void LineAdded(const ExchangeRecord& record);
  // Shows the whole record again (after Clear).
  void Rewrite(const ExchangeRecord& record);

 private:
  QPlainTextEdit* edit;
};

}  // namespace qelmor::gui
