// SPDX-License-Identifier: GPL-3.0-or-later
// bench_data_memory: the memory of a console's record, core record and
// record edit together, after 10,000 exchange lines and after 1,000,000, in
// one process: the record keeps its newest lines, so a long loop stays flat.

#include <malloc.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "record/exchange_record.h"
#include "gui/consoles/record_edit.h"

namespace {

// Resident memory in MiB, after freed memory went back to the system.
double ResidentMiB() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QPlainTextEdit edit;
  qelmor::gui::RecordEdit binding(&edit);
  qelmor::ExchangeRecord record;
  edit.resize(940, 421);
  const qelmor::RecordTime now = qelmor::LocalNow();
  const double before = ResidentMiB();
  const auto start = std::chrono::steady_clock::now();
  long added = 0;
  double at_small = 0;
  for (const long target : {10000L, 1000000L}) {
    for (; added < target; ++added) {
      // A Modbus reply decoded as DEC, like a loop reading two registers.
      record.Add(now, u"01 03 00 00 00 02 c4 0b ",
                 u"0" + std::u16string(1, u'0' + static_cast<char16_t>(added % 10)) + u"010 00011 ",
                 qelmor::ValueKind::kDecimalWords);
      binding.LineAdded(record);
      if (added % 1000 == 0) QApplication::processEvents();
    }
    QApplication::processEvents();
    const double resident = ResidentMiB();
    if (target == 10000) at_small = resident;
    std::printf("after %7ld lines: %.1f MiB resident (%zu lines kept, %d blocks in the edit)\n",
                target, resident, record.size(), edit.document()->blockCount());
    std::fflush(stdout);
  }
  const double at_large = ResidentMiB();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("process before the record: %.1f MiB; %.1f s for 1,000,000 lines\n", before, seconds);
  std::printf("ratio memory 1000000/10000 lines: %.3f\n", at_large / at_small);
  return 0;
}
