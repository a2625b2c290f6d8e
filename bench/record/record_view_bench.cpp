// SPDX-License-Identifier: GPL-3.0-or-later
// One more exchange line in a console's record edit at 1,000 and at 200,000
// lines: the core record's line, the edit's update and, while the console is
// shown, the edit's repaint, as a console does at every exchange it records.
// A hidden console (its loop goes on while the other one is shown) pays no
// repaint.

#include <QApplication>
#include <QPlainTextEdit>

#include "record/exchange_record.h"
#include "gui/consoles/record_edit.h"
#include "record_timing.h"

namespace {

void Measure(const char* what, bool shown) {
  QPlainTextEdit edit;
  qelmor::gui::RecordEdit binding(&edit);
  qelmor::ExchangeRecord record;
  // The record edit of a console in a 1000 x 800 pane.
  edit.resize(940, 421);
  if (shown) edit.show();
  const qelmor::RecordTime now = qelmor::LocalNow();
  qelmor::bench::CompareSizes(
      what, {},
      [&](int lines) {
        record.Clear();
        for (int n = 0; n < lines; ++n) record.Add(now, u"$01M", u"!017017\r");
        binding.Rewrite(record);
        QApplication::processEvents();
      },
      [&] {
        record.Add(now, u"$01M", u"!017017\r");
        binding.LineAdded(record);
        QApplication::processEvents();
      });
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Measure("record edit, console hidden", false);
  Measure("record edit, console shown (with repaint)", true);
  return 0;
}
