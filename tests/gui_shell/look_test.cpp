// SPDX-License-Identifier: GPL-3.0-or-later
// The look: read at construction, applied and written at every start, kept
// across starts, an unknown stored value kept as it is; the application
// button opens the about dialog.

#include <QAction>

#include "gui/about/about_dialog.h"
#include "gui/ribbon/ribbon_application_button.h"
#include "gui/ribbon/ribbon_bar.h"
#include "shell_fixture.h"

using qelmor::gui::AboutDialog;
using qelmor::gui::RibbonBar;

namespace {

// Checks the look setting through the persisted settings store: a value stored under kLookKey
// before a window is built becomes the fixture's app_look, triggering a ribbon look action updates
// app_look, the stored value and the radio mark together, and a value with no entry is kept as
// stored with no entry marked. StoredLook reads the key back as a number and MarkedLook finds the
// checked look action. A last case checks that a single and a double click on the application
// button each open an about dialog that closes again.
const QString kLookKey = QStringLiteral("Workspace/ApplicationLook");

qlonglong StoredLook() {
  return shell_test::LookSettings().value(kLookKey).toLongLong();
}

// The drop-down entry carrying the radio mark, 0 for none.
unsigned MarkedLook(RibbonBar& ribbon) {
  // Only 215 to 219 are scanned, so a stored 212 or 99999 leaves the result at 0.
  for (unsigned look = 215; look <= 219; ++look) {
    if (ribbon.LookAction(look)->isChecked()) return look;
  }
  return 0;
}

}  // namespace

class LookTest : public QObject {
  Q_OBJECT

 private slots:
  void chosenLookComesBackAtTheNextStart() {
    shell_test::LookSettings().setValue(kLookKey, 217);
    {
      shell_test::WindowUnderTest t;
      // The inner scope ends this window before `again` is built, so the second start reads only
      // what the first one wrote.
      QCOMPARE(t.app_look, 217u);
      QCOMPARE(MarkedLook(t.window->Ribbon()), 217u);
      t.window->Ribbon().LookAction(218)->trigger();
      QCOMPARE(t.app_look, 218u);
      QCOMPARE(StoredLook(), 218);
      QCOMPARE(MarkedLook(t.window->Ribbon()), 218u);
    }
    shell_test::WindowUnderTest again;
    QCOMPARE(again.app_look, 218u);
    QCOMPARE(MarkedLook(again.window->Ribbon()), 218u);
    QCOMPARE(StoredLook(), 218);
  }

  void unknownStoredValueIsKept_data() {
    QTest::addColumn<qlonglong>("stored");
    QTest::newRow("212") << qlonglong{212};
    QTest::newRow("outside the ids") << qlonglong{99999};
  }

  void unknownStoredValueIsKept() {
    QFETCH(qlonglong, stored);
    shell_test::LookSettings().setValue(kLookKey, stored);
    shell_test::WindowUnderTest t;
    // The unknown value is still handed to the fixture as the look.
    QCOMPARE(t.app_look, static_cast<unsigned>(stored));
    QCOMPARE(MarkedLook(t.window->Ribbon()), 0u);
    // Construction writes the look back, and here it writes the unknown value unchanged rather
    // than a default.
    QCOMPARE(StoredLook(), stored);
  }

  void windows7LookOnlyForItsEntry() {
    shell_test::WindowUnderTest t;
    RibbonBar& ribbon = t.window->Ribbon();
    ribbon.LookAction(219)->trigger();
    QVERIFY(ribbon.Windows7Look());
    QCOMPARE(StoredLook(), 219);
    ribbon.LookAction(216)->trigger();
    QVERIFY(!ribbon.Windows7Look());
    QCOMPARE(StoredLook(), 216);
  }

  void applicationButtonOpensAbout() {
    shell_test::WindowUnderTest t;
    for (int press = 0; press < 2; ++press) {
      // The dialog is gone once it closes: note what it was while it is shown.
      bool shown = false;
      bool about = false;
      // The callback records the modal's type while it exists, since the dialog is gone by the
      // time the press returns.
      shell_test::AnswerNextModal([&](QWidget* modal) {
        shown = true;
        about = qobject_cast<AboutDialog*>(modal) != nullptr;
      });
      auto* button = t.window->Ribbon().ApplicationButton();
      if (press == 0) {
        QTest::mouseClick(button, Qt::LeftButton);
      } else {
        QTest::mouseDClick(button, Qt::LeftButton);
      }
      QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
      QVERIFY(about);
      // Each press waits for its dialog to close, so the next press opens a new one.
      QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
      QVERIFY(t.window->isVisible());
    }
  }
};

QELMOR_SHELL_TEST_MAIN(LookTest)
#include "look_test.moc"
