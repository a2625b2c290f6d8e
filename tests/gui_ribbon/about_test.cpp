// SPDX-License-Identifier: GPL-3.0-or-later
// The about dialog: its texts, its layout in dialog units, and how it closes.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/about/about_dialog.h"
#include "gui/common/dialog_units.h"

using qelmor::gui::AboutDialog;
using qelmor::gui::ShowAbout;

namespace {

// Returns the first descendant QLabel whose text equals text exactly, or nullptr when none does;
// several tests dereference the result directly, so a missing text fails there or in a QVERIFY.
QLabel* LabelWithText(const QWidget& dialog, const QString& text) {
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() == text) return label;
  return nullptr;
}

// Closes the modal dialog that `ShowAbout` runs with a key, from inside its loop.
bool ClosedByKey(Qt::Key key) {
  bool seen = false;
  // A zero-delay timer fires only once ShowAbout's modal loop is processing events, so the lambda
  // finds the dialog as the active modal widget; seen is captured by reference and stays valid
  // because ShowAbout returns only after the dialog closes.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
    // With no AboutDialog modal, seen stays false and the guard below ends the loop.
    if (!dialog) return;
    seen = true;
    QTest::keyClick(dialog, key);
  });
  // Should the key fail, end the loop anyway so the test reports instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  // After 5000 ms this closes whatever modal widget is still up, so ShowAbout returns even when
  // the key did nothing.
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  guard.start(5000);
  QWidget owner;
  // The dialog is shown over this visible owner window.
  owner.show();
  QElapsedTimer timer;
  timer.start();
  ShowAbout(&owner);
  // A close by the guard takes about 5000 ms, so the 4000 ms bound tells it apart from a close by
  // the key; both the sighting and the quick close must hold.
  return seen && timer.elapsed() < 4000;
}

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheShortcutsAndTheProductLines() {
    AboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("关于软件"));
    const QStringList texts = {
        QStringLiteral("打开/关闭串口："),
        QStringLiteral("Ctrl +  O"),
        QStringLiteral("隐藏/打开左视图："),
        QStringLiteral("Ctrl +  H"),
        QStringLiteral("加载指令库文件："),
        QStringLiteral("Ctrl +  L"),
        QStringLiteral("关闭加载的库文件："),
        QStringLiteral("Ctrl +  P"),
        QStringLiteral("进入字符协议界面："),
        QStringLiteral("Ctrl +  A"),
        QStringLiteral("进入modbus协议界面："),
        QStringLiteral("Ctrl +  M"),
        QStringLiteral("搜索地址："),
        QStringLiteral("Ctrl +  S"),
        QStringLiteral("串口高级设置："),
        QStringLiteral("Ctrl +  Y"),
        QStringLiteral("软件制作：qelmor 开发组/qelmor developers"),
        QStringLiteral("电话：-"),
        QStringLiteral("网址：-"),
        QStringLiteral("软件版本：V" QELMOR_VERSION),
        QStringLiteral("时间：2023.09"),
    };
    for (const QString& text : texts) {
      QLabel* label = LabelWithText(dialog, text);
      QVERIFY2(label, qPrintable(text));
      // Each label's accessible name must equal its shown text, so a screen reader reads the same
      // words that are shown.
      QCOMPARE(label->accessibleName(), text);
    }
    QStringList frames;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) frames << box->title();
    // Exactly two group box titles, in the order findChildren lists the boxes.
    QCOMPARE(frames, (QStringList{QStringLiteral("快捷键"), QStringLiteral("关于我们")}));
    // The dialog has no push buttons; it closes by keys and by its close box, as tested below.
    QVERIFY(dialog.findChildren<QPushButton*>().isEmpty());
  }

  void PlacesItsControlsInDialogUnits() {
    AboutDialog dialog;
    // DialogUnits is built from the dialog's own font, so the expected size and positions scale
    // with whatever font the test machine supplies.
    const qelmor::gui::DialogUnits units(dialog.font());
    QCOMPARE(dialog.size(), units.Size(317, 194));
    QCOMPARE(LabelWithText(dialog, QStringLiteral("Ctrl +  A"))->pos(),
             QPoint(units.X(122), units.Y(59)));
    QCOMPARE(LabelWithText(dialog, QStringLiteral("时间：2023.09"))->pos(),
             QPoint(units.X(29), units.Y(170)));
    // Each text fits: nothing is cut by a font wider than the form's.
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->pixmap().isNull())
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
  }

  // The licence asks for the way to the source: the archive's name, inside
  // the dialog.
  void NamesTheSourceArchive() {
    AboutDialog dialog;
    // The pattern accepts any three-part version, such as qelmor-1.4.12-source.tar.xz, and is
    // anchored at both ends so any extra text fails.
    const QRegularExpression source(
        QStringLiteral("^源代码/Source: qelmor-\\d+\\.\\d+\\.\\d+-source\\.tar\\.xz$"));
    QLabel* found = nullptr;
    // If several labels match, found ends up holding the last of them.
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (source.match(label->text()).hasMatch()) found = label;
    QVERIFY(found);
    QCOMPARE(found->accessibleName(), found->text());
    // The label's whole geometry must lie inside the dialog, not merely exist.
    QVERIFY(dialog.rect().contains(found->geometry()));
  }

  void ShowsBothPicturesWithCaptions() {
    AboutDialog dialog;
    int pictures = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      // Labels without a pixmap are text labels and are not counted.
      if (label->pixmap().isNull()) continue;
      ++pictures;
      QVERIFY(!label->accessibleName().isEmpty());
      // A picture's accessible name must also appear as some text label, its caption.
      QVERIFY(LabelWithText(dialog, label->accessibleName()));
      const QImage image = label->pixmap().toImage();
      // The centre pixel must be fully opaque, alpha 255, so a blank or transparent picture fails.
      QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    }
    QCOMPARE(pictures, 2);
  }

  // Each key test runs ShowAbout modally and passes only when that key closes it within 4000 ms.
  void EscapeClosesTheModalDialog() { QVERIFY(ClosedByKey(Qt::Key_Escape)); }
  void ReturnClosesTheModalDialog() { QVERIFY(ClosedByKey(Qt::Key_Return)); }
  void KeypadEnterClosesTheModalDialog() { QVERIFY(ClosedByKey(Qt::Key_Enter)); }

  void CloseBoxClosesIt() {
    AboutDialog dialog;
    dialog.show();
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // close() returns true only when the dialog accepts the close.
    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
  }

  void OtherKeysLeaveItOpen() {
    AboutDialog dialog;
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_A);
    // Return with Ctrl held must leave the dialog open, unlike a plain Return.
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(dialog.isVisible());
  }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
