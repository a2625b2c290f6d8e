// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged library files (damaged_library.h) loaded through the document, as
// the load button does: each is reported in one message that names the file
// and the faulty field, and leaves no library loaded and an empty tree; the
// valid file loads afterwards.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include "captured_messages.h"
#include "damaged_library.h"
#include "gui/common/message_box.h"
#include "gui/library/library_document.h"
#include "gui/library/library_tree_view.h"

using qelmor::gui::LibraryDocument;
using qelmor::gui::LibraryTreeView;
using qelmor::testing::Damage;

namespace {

bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const auto size = static_cast<qint64>(bytes.size());
  return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

}  // namespace

class LibraryLoadTest : public QObject {
  Q_OBJECT

 private slots:
  void damagedFilesLeaveNoLibraryLoaded() {
    CapturedMessages captured;
    std::vector<qelmor::gui::Message>& messages = captured.shown;
    QWidget main_window;
    LibraryDocument doc;
    LibraryTreeView tree(doc);
    doc.AddView(&tree);
    doc.SetFrame(&main_window, [] { return qelmor::ConsoleProtocol::kCharacter; });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("damaged.cfl"));
    doc.SetFileChooser([&](QWidget*, const QString&) { return path; });

    const qelmor::testing::LibraryBytes valid = qelmor::testing::ValidLibrary();
    for (const Damage& damage : qelmor::testing::DamagedCopies(valid)) {
      QVERIFY(WriteFile(path, damage.bytes));
      messages.clear();
      doc.OnLoadLibrary();
      const char* what = damage.what.c_str();
      QVERIFY2(!doc.loaded, what);
      QVERIFY2(doc.records.empty(), what);
      QCOMPARE(doc.record_count, 0);
      QCOMPARE(tree.topLevelItemCount(), 0);
      QVERIFY2(messages.size() == 1, what);
      QCOMPARE(messages[0].caption, QStringLiteral("提示/Hint"));
      QVERIFY2(messages[0].text.contains(QStringLiteral("damaged.cfl")), what);
      QVERIFY2(messages[0].informative.contains(QStringLiteral(" at byte ")), what);
    }

    QVERIFY(WriteFile(path, valid.bytes));
    messages.clear();
    doc.OnLoadLibrary();
    QVERIFY(doc.loaded);
    QCOMPARE(doc.record_count, 3);
    QVERIFY(messages.empty());
    // Record 1 at the top, record 2 under it; record 3 is Modbus.
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->childCount(), 1);
  }
};

QTEST_MAIN(LibraryLoadTest)
#include "library_load_test.moc"
