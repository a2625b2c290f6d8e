// SPDX-License-Identifier: GPL-3.0-or-later
// The user's wait when loading 100,000 records: the document's whole load
// (file, records, slots and tree fill) with the tree on screen, and a
// protocol switch's refill, against reading the file's bytes alone.

#include <QApplication>

#include <cstdio>

#include "gui/library/library_document.h"
#include "gui/library/library_tree_view.h"
#include "library_timing.h"

using qelmor::gui::LibraryDocument;
using qelmor::gui::LibraryTreeView;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using namespace qelmor;
  constexpr int kRecords = 100000;
  const std::string path =
      bench::WriteTemporary(bench::BigLibrary(kRecords), StringForm::Ansi, "qelmor_bench_load.cfl");
  const double bytes = bench::ReadBytesOnly(path);
  std::printf("%d records, 8-bit GBK strings, %.1f MB; reading the bytes alone: %.1f ms\n",
              kRecords, std::filesystem::file_size(path) / 1e6, bytes * 1e3);

  // The document gets the tree as its view, a frame reporting the character protocol, and a file
  // chooser that always returns the written path, so OnLoadLibrary loads without a dialog.
  LibraryDocument doc;
  LibraryTreeView tree(doc);
  doc.AddView(&tree);
  doc.SetFrame(nullptr, [] { return qelmor::ConsoleProtocol::kCharacter; });
  doc.SetFileChooser([&](QWidget*, const QString&) { return QString::fromStdString(path); });
  tree.resize(400, 800);
  // The tree is shown and events are processed before timing, so its first layout is not counted
  // against the load.
  tree.show();
  QApplication::processEvents();

  double load = 1e300;
  // Each round closes the library first, so every load starts from an empty tree; the
  // processEvents inside the timed run charges the layout and first paint to the load, and the
  // best of three rounds is kept.
  for (int round = 0; round < 3; ++round) {
    doc.OnCloseLibrary();
    QApplication::processEvents();
    load = std::min(load, bench::Best(1, [&] {
                      doc.OnLoadLibrary();
                      QApplication::processEvents();  // the tree's layout and first paint
                    }));
  }
  // Exit code 2 marks a load that did not finish or kept the wrong number of records.
  if (!doc.loaded || doc.record_count != kRecords) return 2;
  bench::Report("OnLoadLibrary with the tree shown", load, bytes);
  // Best returns seconds, so 0.5 is the 500 ms target.
  std::printf("  target: under 500 ms -> %s\n", load < 0.5 ? "met" : "MISSED");

  double clear = 1e300;
  double refill = 1e300;
  for (int round = 0; round < 3; ++round) {
    // round % 2 + 1 gives 1, 2, 1, so each refill switches away from the protocol filled before
    // it.
    const auto protocol = static_cast<qelmor::ConsoleProtocol>(round % 2 + 1);
    // Clearing and refilling are timed apart, each as the best over the three rounds.
    clear = std::min(clear, bench::Best(1, [&] {
                       tree.ClearTree();
                       QApplication::processEvents();
                     }));
    refill = std::min(refill, bench::Best(1, [&] {
                        tree.FillTree(protocol);
                        QApplication::processEvents();
                      }));
  }
  bench::Report("protocol switch: ClearTree", clear, bytes);
  bench::Report("protocol switch: FillTree", refill, bytes);
  std::filesystem::remove(path);
  return 0;
}
