#include "gui/consoles/record_edit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "consoles/exchange_record.h"

namespace qelmor::gui {

RecordEdit::RecordEdit(QPlainTextEdit* edit) : edit(edit) {
  // An undo history would keep every line of a day-long loop a second time.
  edit->setUndoRedoEnabled(false);
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void RecordEdit::LineAdded(const ExchangeRecord& record) {
  QTextDocument* document = edit->document();
  // Our own changes clear the flag, so a set flag means the user typed.
  if (document->isModified()) {
    Rewrite(record);
    return;
  }
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(QString::fromStdU16String(RecordEditText(record.line(0))));
  document->setModified(false);
}

void RecordEdit::Rewrite(const ExchangeRecord& record) {
  edit->setPlainText(QString::fromStdU16String(RecordEditText(record.Text())));
  edit->document()->setModified(false);
}

}  // namespace qelmor::gui
