// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and closing a library through the document, with the file choice
// injected and messages caught, and the tree it fills.

#include <QFile>
#include <QtTest>

#include "captured_messages.h"
#include "gui_library_fixture.h"

using qelmor::gui::LibraryDocument;
using qelmor::gui::LibraryTreeView;

namespace {

// Caption shared by every hint message this document shows.
const QString kHint = QStringLiteral("提示/Hint");

// Character records 1-5, Modbus records 6-8; record 5 has level 4.
qelmor::LibraryFile Mixed() {
  qelmor::LibraryFile library;
  library.header = u"mixed";
  // Fields are id, protocol, level, parent and label. Record 5 at level 4 appears in neither tree.
  // Record 4, at level 3 under parent 1, sits directly below record 1. Record 8 names the absent
  // parent 99 and ends up at the top of the Modbus tree.
  library.records = {
      Record(1, 1, 1, 0, u"模块"),     Record(2, 1, 2, 1, u"信息"),
      Record(3, 1, 3, 2, u"读模块名"), Record(4, 1, 3, 1, u"直接在模块下"),
      Record(5, 1, 4, 1, u"第四层"),   Record(6, 2, 1, 0, u"Modbus"),
      Record(7, 2, 3, 6, u"读寄存器"), Record(8, 2, 2, 99, u"父节点越界"),
  };
  return library;
}

QStringList TopTexts(const QTreeWidget& tree) {
  QStringList texts;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
  return texts;
}

}  // namespace

class QelmorDocTest : public QObject {
  Q_OBJECT

 private slots:
  // The fixture's protocol 1 selects the character tree. record_count counts all eight records
  // whatever the protocol. The chooser is opened at LibraryFolder(). Each item keeps its record id
  // under kIdRole, for example 3 for 读模块名.
  void LoadFillsTheTreeWithTheCurrentProtocol() {
    LibraryWindow w;
    w.Offer(Mixed());
    w.doc.OnLoadLibrary();
    QVERIFY(w.messages.empty());
    QVERIFY(w.doc.loaded);
    QCOMPARE(w.doc.record_count, 8);
    QCOMPARE(w.doc.header, std::u16string(u"mixed"));
    QCOMPARE(w.initial_folder, LibraryDocument::LibraryFolder());

    QCOMPARE(TopTexts(w.tree), QStringList({"模块"}));
    QTreeWidgetItem* module = w.tree.topLevelItem(0);
    QCOMPARE(module->childCount(), 2);
    QCOMPARE(module->child(0)->text(0), QStringLiteral("信息"));
    QCOMPARE(module->child(0)->child(0)->text(0), QStringLiteral("读模块名"));
    QCOMPARE(module->child(0)->child(0)->data(0, LibraryTreeView::kIdRole).toInt(), 3);
    QCOMPARE(module->child(1)->text(0), QStringLiteral("直接在模块下"));
    QVERIFY(!module->icon(0).isNull());
    QVERIFY(!module->isExpanded());
    QCOMPARE(w.tree.currentItem(), nullptr);

    // A protocol switch refills from the same records.
    w.tree.ClearTree();
    w.tree.FillTree(qelmor::ConsoleProtocol::kModbus);
    QCOMPARE(TopTexts(w.tree), QStringList({"Modbus", "父节点越界"}));
    QCOMPARE(w.tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("读寄存器"));
  }

  void LoadWhileModbusIsShownShowsModbusRecords() {
    LibraryWindow w;
    w.protocol = 2;
    w.Offer(Mixed());
    w.doc.OnLoadLibrary();
    QCOMPARE(TopTexts(w.tree), QStringList({"Modbus", "父节点越界"}));
  }

  // A second load while loaded never reaches the chooser. It shows one hint and keeps both the
  // records and the tree.
  void LoadingWhileLoadedOnlySaysSo() {
    LibraryWindow w;
    w.Offer(Mixed());
    w.doc.OnLoadLibrary();
    w.doc.OnLoadLibrary();
    QCOMPARE(w.chooser_calls, 1);
    QCOMPARE(int(w.messages.size()), 1);
    QCOMPARE(w.messages[0].text, QStringLiteral("文件已经打开了/The files are open"));
    QCOMPARE(w.messages[0].caption, kHint);
    QCOMPARE(w.doc.record_count, 8);
    QCOMPARE(w.tree.topLevelItemCount(), 1);
  }

  // After close, filling the Modbus tree gives nothing because the records are gone. Loading again
  // works because the fixture still offers the same file.
  void CloseEmptiesTheTreeAndTheDocument() {
    LibraryWindow w;
    w.Offer(Mixed());
    w.doc.OnLoadLibrary();
    w.doc.OnCloseLibrary();
    QVERIFY(!w.doc.loaded);
    QCOMPARE(w.doc.record_count, 0);
    QVERIFY(w.doc.records.empty());
    QCOMPARE(w.tree.topLevelItemCount(), 0);
    w.tree.ClearTree();
    w.tree.FillTree(qelmor::ConsoleProtocol::kModbus);
    QCOMPARE(w.tree.topLevelItemCount(), 0);

    w.doc.OnCloseLibrary();  // nothing loaded: no message
    QVERIFY(w.messages.empty());
    w.doc.OnLoadLibrary();  // a closed library can be loaded again
    QVERIFY(w.doc.loaded);
  }

  // Uppercase, mixed case, a further suffix and a bare "cfl" with no dot are each refused in a
  // fresh window. Only a name ending in lowercase ".cfl" loads.
  void OnlyTheExactLowerCaseExtensionIsAccepted() {
    const QString refused =
        QStringLiteral("只能打开的文件： **.cfl/\r\n That can only be opened： **.cfl");
    for (const char* name : {"upper.CFL", "mixed.Cfl", "trailing.cfl.bak", "cfl"}) {
      LibraryWindow w;
      w.Offer(Mixed(), name);
      w.doc.OnLoadLibrary();
      QVERIFY2(!w.doc.loaded, qPrintable(name));
      QCOMPARE(int(w.messages.size()), 1);
      QCOMPARE(w.messages[0].text, refused);
      QCOMPARE(w.messages[0].caption, kHint);
      QCOMPARE(w.messages[0].icon, qelmor::gui::MessageIcon::kInformation);
    }
    LibraryWindow w;
    w.Offer(Mixed(), "lower.cfl");
    w.doc.OnLoadLibrary();
    QVERIFY(w.doc.loaded);
  }

  // Nothing was offered, so the chooser returns an empty path, which counts as a cancel. The
  // chooser still receives the folder set by SetInitialFolder.
  void CancellingTheDialogLoadsNothingSilently() {
    LibraryWindow w;
    w.doc.SetInitialFolder(QStringLiteral("/demo/Library"));
    w.doc.OnLoadLibrary();
    QCOMPARE(w.chooser_calls, 1);
    QCOMPARE(w.initial_folder, QStringLiteral("/demo/Library"));
    QVERIFY(!w.doc.loaded);
    QVERIFY(w.messages.empty());
  }

  // Cutting three bytes leaves record 8 incomplete. The message names the file, and its
  // informative text names record 8. Everything is left empty, and another file still loads
  // afterwards.
  void ABrokenFileIsReportedAndLeavesNoLibrary() {
    LibraryWindow w;
    const QString path = w.Offer(Mixed(), "broken.cfl");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() - 3));  // the last record loses its end
    file.close();
    w.doc.OnLoadLibrary();
    QVERIFY(!w.doc.loaded);
    QVERIFY(w.doc.records.empty());
    QCOMPARE(w.doc.record_count, 0);
    QCOMPARE(w.tree.topLevelItemCount(), 0);
    QCOMPARE(int(w.messages.size()), 1);
    QVERIFY(w.messages[0].text.contains(QStringLiteral("broken.cfl")));
    QVERIFY(w.messages[0].informative.contains(QStringLiteral("record 8")));

    w.Offer(Mixed(), "good.cfl");  // the user can go on with another file
    w.doc.OnLoadLibrary();
    QVERIFY(w.doc.loaded);
  }

  // A header without records still sets loaded, yet it reports "Failed to open file" and fills no
  // tree. A second load then answers as for any loaded library.
  void ALibraryWithoutRecordsCountsAsLoaded() {
    LibraryWindow w;
    qelmor::LibraryFile empty;
    empty.header = u"empty";
    w.Offer(empty);
    w.doc.OnLoadLibrary();
    QVERIFY(w.doc.loaded);
    QCOMPARE(int(w.messages.size()), 1);
    QCOMPARE(w.messages[0].text, QStringLiteral("文件打开失败/Failed to open file"));
    QCOMPARE(w.messages[0].caption, kHint);
    QCOMPARE(w.tree.topLevelItemCount(), 0);
    w.doc.OnLoadLibrary();
    QCOMPARE(w.messages.back().text, QStringLiteral("文件已经打开了/The files are open"));
  }

  // A document with no views and no frame still reads all eight records of an Ansi-form file, but
  // it shows the message "no" with caption "qelmor".
  void WithoutATreeViewTheDocumentSaysNo() {
    CapturedMessages captured;
    std::vector<qelmor::gui::Message>& messages = captured.shown;
    QTemporaryDir folder;
    const QString path = folder.filePath("lib.cfl");
    std::string error;
    qelmor::WriteLibraryFile(path.toStdString(), Mixed(), qelmor::StringForm::Ansi, error);
    LibraryDocument doc;
    doc.SetFileChooser([&](QWidget*, const QString&) { return path; });
    doc.OnLoadLibrary();
    QVERIFY(doc.loaded);
    QCOMPARE(doc.record_count, 8);
    QCOMPARE(int(messages.size()), 1);
    QCOMPARE(messages[0].text, QStringLiteral("no"));
    QCOMPARE(messages[0].caption, QStringLiteral("qelmor"));
  }

  // Hiding and showing the tree keeps its items and their expanded state.
  void HidingTheTreeKeepsItsItemsAndExpansion() {
    LibraryWindow w;
    w.Offer(Mixed());
    w.doc.OnLoadLibrary();
    w.tree.show();
    w.tree.topLevelItem(0)->setExpanded(true);
    w.tree.hide();
    w.tree.show();
    QCOMPARE(w.tree.topLevelItemCount(), 1);
    QVERIFY(w.tree.topLevelItem(0)->isExpanded());
  }
};

// Builds the application and runs each private slot once in order.
QTEST_MAIN(QelmorDocTest)
#include "library_document_test.moc"
