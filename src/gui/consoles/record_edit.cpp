// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/consoles/record_edit.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "record/exchange_record.h"

namespace qelmor::gui {

namespace {

int BlocksOf(const std::u16string& shown_line) {
  return static_cast<int>(std::count(shown_line.begin(), shown_line.end(), u'\n'));
}

}  // namespace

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
  if (document->isModified() || line_blocks.size() + 1 < record.size()) {
    Rewrite(record);
    return;
  }
  const std::u16string shown = RecordEditText(record.line(0));
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(QString::fromStdU16String(shown));
  line_blocks.push_front(BlocksOf(shown));
  shown_blocks += static_cast<size_t>(line_blocks.front());
  if (line_blocks.size() > record.size()) {
    // The record dropped its oldest lines: cut them from the bottom.
    while (line_blocks.size() > record.size()) {
      shown_blocks -= static_cast<size_t>(line_blocks.back());
      line_blocks.pop_back();
    }
    const QTextBlock first_cut = document->findBlockByNumber(static_cast<int>(shown_blocks));
    if (first_cut.isValid()) {
      cursor.setPosition(first_cut.position());
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
  }
  document->setModified(false);
}

void RecordEdit::Rewrite(const ExchangeRecord& record) {
  line_blocks.clear();
  shown_blocks = 0;
  for (size_t i = 0; i < record.size(); ++i) {
    line_blocks.push_back(BlocksOf(RecordEditText(record.line(i))));
    shown_blocks += static_cast<size_t>(line_blocks.back());
  }
  edit->setPlainText(QString::fromStdU16String(RecordEditText(record.Text())));
  edit->document()->setModified(false);
}

}  // namespace qelmor::gui
