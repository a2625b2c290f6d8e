// SPDX-License-Identifier: GPL-3.0-or-later
// The looks: the stored id and what each id draws.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

#include "gui/looks/look.h"
#include "gui/ribbon/ribbon_bar.h"
#include "gui/ribbon/ribbon_ids.h"

using qelmor::gui::ApplyLookVisuals;
using qelmor::gui::ReadStoredLook;
using qelmor::gui::RibbonBar;
using qelmor::gui::WriteStoredLook;

namespace {

// What tells one look from another on the screen.
struct Drawn {
  // Lower-cased in Capture, so a difference only in the case of the style's name does not count.
  QString style;
  QRgb window;
  QRgb button;
  QRgb highlight;
  // The ribbon's own colours; Capture copies them so later looks cannot change a stored capture.
  qelmor::gui::RibbonColours colours;
  bool windows7;

  // Defaulted comparison: two captures are equal only when every field, colours included, matches;
  // QCOMPARE relies on it.
  bool operator==(const Drawn&) const = default;
};

// Reads the application-wide style and palette plus the ribbon's colours and flag, so a capture
// taken after ApplyLookVisuals shows what that call set both globally and on the ribbon.
Drawn Capture(const RibbonBar& ribbon) {
  const QPalette palette = QApplication::palette();
  return {QApplication::style()->name().toLower(),
          palette.color(QPalette::Window).rgb(),
          palette.color(QPalette::Button).rgb(),
          palette.color(QPalette::Highlight).rgb(),
          ribbon.Colours(),
          ribbon.Windows7Look()};
}

// How far apart two colours are, 0 to 765.
int Distance(const QColor& a, const QColor& b) {
  // Sum of the absolute channel differences; black against white gives 255 + 255 + 255 = 765.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

QImage Drawing(QWidget& widget, bool enabled) {
  // The enabled state stays as set after the call, so callers draw enabled first and disabled
  // second.
  widget.setEnabled(enabled);
  return widget.grab().toImage();
}

QSettings Profile() {
  // Must name the same settings store the look functions use; StoredLookLivesUnderWorkspace checks
  // this by reading and writing through this object.
  return QSettings(QStringLiteral("应用程序向导生成的本地应用程序"), QStringLiteral("qelmor"));
}

}  // namespace

class LookTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settings_dir.isValid());
    // Never touch the user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    // Native and INI user-scope paths both point into the temporary directory, so whichever format
    // the store uses lands there.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
  }

  // Each test starts with nothing stored, which StoredLookDefaultsTo210 relies on.
  void init() { Profile().clear(); }

  // Must run before any Office 2007 colour is chosen in this process.
  void UnknownIdBeforeAnyOffice2007ColourIsBlue() {
    RibbonBar ribbon;
    // An unknown id falls back to the colour last chosen in the process; after 215 and an
    // unrelated 210, the unknown 212 must redraw exactly what 215 drew.
    ApplyLookVisuals(215, ribbon);
    const Drawn blue = Capture(ribbon);
    ApplyLookVisuals(210, ribbon);
    ApplyLookVisuals(212, ribbon);
    QCOMPARE(Capture(ribbon), blue);
  }

  void EveryLookDrawsDifferently() {
    RibbonBar ribbon;
    // Eleven ids; 211 to 214 are left out.
    const QList<unsigned> looks = {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219};
    QList<Drawn> drawn;
    for (const unsigned look : looks) {
      ApplyLookVisuals(look, ribbon);
      drawn << Capture(ribbon);
      // The style and the palette alone already tell the looks apart.
      for (int i = 0; i + 1 < drawn.size(); ++i) {
        // Only the newest capture is compared with the earlier ones, so after n looks every pair
        // has been checked once.
        const bool same_style_and_palette =
            drawn[i].style == drawn.last().style && drawn[i].window == drawn.last().window &&
            drawn[i].button == drawn.last().button && drawn[i].highlight == drawn.last().highlight;
        QVERIFY2(!same_style_and_palette,
                 qPrintable(QStringLiteral("%1 looks like %2").arg(look).arg(looks[i])));
      }
    }
  }

  void DisabledControlsLookDisabledInEveryLook() {
    RibbonBar ribbon;
    QComboBox combo;
    combo.addItem(QStringLiteral("无校验：N"));
    QLineEdit edit(QStringLiteral("1000"));
    for (const unsigned look : {205u, 206u, 207u, 208u, 209u, 210u, 215u, 216u, 217u, 218u, 219u}) {
      ApplyLookVisuals(look, ribbon);
      const QString name = QString::number(look);
      const QPalette palette = QApplication::palette();
      // Each text fades towards its ground, yet stays readable.
      const struct {
        QPalette::ColorRole text, ground;
      } pairs[] = {{QPalette::Text, QPalette::Base},
                   {QPalette::ButtonText, QPalette::Button},
                   {QPalette::WindowText, QPalette::Window}};
      for (const auto& pair : pairs) {
        // on is the text-to-ground distance in the active group, off the same in the disabled
        // group.
        const int on = Distance(palette.color(QPalette::Active, pair.text),
                                palette.color(QPalette::Active, pair.ground));
        const int off = Distance(palette.color(QPalette::Disabled, pair.text),
                                 palette.color(QPalette::Disabled, pair.ground));
        // Disabled contrast must drop below three quarters of the active one with integer division
        // (on = 600 gives a limit of 450) yet stay above 90 out of 765.
        QVERIFY2(off < on * 3 / 4, qPrintable(name));
        QVERIFY2(off > 90, qPrintable(name));
      }
      combo.setPalette(palette);
      edit.setPalette(palette);
      // The same widget grabbed enabled and disabled must differ, proving the disabled colours
      // reach the actual drawing.
      QVERIFY2(Drawing(combo, true) != Drawing(combo, false), qPrintable(name));
      QVERIFY2(Drawing(edit, true) != Drawing(edit, false), qPrintable(name));
    }
  }

  void OnlyWindows7TurnsTheRibbonsWindows7LookOn() {
    RibbonBar ribbon;
    ApplyLookVisuals(219, ribbon);
    QVERIFY(ribbon.Windows7Look());
    // Every id, including the unknown 212 and 0, is applied right after 219, so whatever comes
    // next must clear the flag.
    for (const unsigned look : {205u, 210u, 215u, 216u, 217u, 218u, 212u, 0u}) {
      ApplyLookVisuals(219, ribbon);
      ApplyLookVisuals(look, ribbon);
      QVERIFY2(!ribbon.Windows7Look(), qPrintable(QString::number(look)));
    }
  }

  void UnknownIdKeepsTheLastOffice2007Colour_data() {
    QTest::addColumn<unsigned>("office");
    QTest::addColumn<unsigned>("unknown");
    // Each row pairs a colour id from 215 to 218 with an unrecognised id, including 0 and one
    // above the known range.
    QTest::newRow("black, 211") << 216u << 211u;
    QTest::newRow("silver, 214") << 217u << 214u;
    QTest::newRow("aqua, 300") << 218u << 300u;
    QTest::newRow("blue, 0") << 215u << 0u;
  }

  void UnknownIdKeepsTheLastOffice2007Colour() {
    QFETCH(unsigned, office);
    QFETCH(unsigned, unknown);
    RibbonBar ribbon;
    ApplyLookVisuals(office, ribbon);
    const Drawn expected = Capture(ribbon);
    // Another kind of look in between does not change the Office colour.
    ApplyLookVisuals(219, ribbon);
    ApplyLookVisuals(207, ribbon);
    // The unknown id must reproduce the capture of the chosen colour although 219 and 207 were
    // applied in between.
    ApplyLookVisuals(unknown, ribbon);
    QCOMPARE(Capture(ribbon), expected);
  }

  // The ribbon paints its look's colours itself: the category's body, a
  // panel's caption band, and a focused button lit as a hovered one.
  void TheRibbonPaintsTheLooksColours_data() {
    QTest::addColumn<unsigned>("look");
    QTest::newRow("Office 2007 blue, rounded") << 215u;
    QTest::newRow("Windows 2000, square") << 205u;
  }

  void TheRibbonPaintsTheLooksColours() {
    QFETCH(unsigned, look);
    QWidget window;
    auto* ribbon = new RibbonBar(&window);
    ApplyLookVisuals(look, *ribbon);
    // Width 1180 px and the ribbon's own preferred height.
    window.resize(1180, ribbon->sizeHint().height());
    window.show();
    // Waits for activation so the button can actually take focus before the grab.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const qelmor::gui::RibbonColours& colours = ribbon->Colours();
    QAbstractButton* button = ribbon->Button(qelmor::gui::ribbon_id::kLoadLibrary);
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    const QImage shot = ribbon->grab().toImage();

    // A colour counts as on the gradient when its distances to both ends add up to at most their
    // own distance plus 6; ends 90 apart and a colour 40 and 54 away give 94 ≤ 96, which passes.
    const auto near = [](const QColor& seen, const QColor& top, const QColor& bottom) {
      return Distance(seen, top) + Distance(seen, bottom) <= Distance(top, bottom) + 6;
    };
    const QWidget* category = ribbon->findChild<QWidget*>(QStringLiteral("ribbonCategory"));
    // A point 12 px left of the category's top-right corner, halfway down, sampled as the body
    // gradient.
    const QPoint body = category->geometry().topRight() + QPoint(-12, category->height() / 2);
    QVERIFY2(near(shot.pixelColor(body), colours.body_top, colours.body_bottom),
             qPrintable(shot.pixelColor(body).name()));
    const QWidget* caption = ribbon->findChild<QWidget*>(QStringLiteral("ribbonPanelCaption"));
    const QPoint band = caption->mapTo(ribbon, QPoint(3, caption->height() / 2));
    // Compared exactly, so the caption band must be one solid colour; the body and the hover only
    // need to fall between their gradient ends.
    QCOMPARE(shot.pixelColor(band), colours.caption_back);
    const QPoint lit = button->mapTo(ribbon, QPoint(button->width() - 4, button->height() / 2));
    QVERIFY2(near(shot.pixelColor(lit), colours.hover_top, colours.hover_bottom),
             qPrintable(shot.pixelColor(lit).name()));
    // The button's top row is sampled as its border.
    const QPoint edge = button->mapTo(ribbon, QPoint(button->width() / 2, 0));
    QCOMPARE(shot.pixelColor(edge), colours.hover_border);
  }

  void SwitchEndsWithTheNormalCursor() {
    RibbonBar ribbon;
    ApplyLookVisuals(218, ribbon);
    // No override cursor may be left behind; nullptr means none is set.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  // init has cleared the store, so nothing is stored and the default 210 is read.
  void StoredLookDefaultsTo210() { QCOMPARE(ReadStoredLook(), 210u); }

  void StoredLookRoundTrips_data() {
    QTest::addColumn<unsigned>("look");
    // Includes ids no look uses and 4000000000, beyond int's range, which must still read back
    // unchanged as unsigned.
    for (const unsigned look : {205u, 210u, 215u, 217u, 219u, 212u, 0u, 70000u, 4000000000u})
      QTest::newRow(qPrintable(QString::number(look))) << look;
  }

  void StoredLookRoundTrips() {
    QFETCH(unsigned, look);
    WriteStoredLook(look);
    QCOMPARE(ReadStoredLook(), look);
  }

  void StoredLookLivesUnderWorkspace() {
    WriteStoredLook(218);
    // Written under Workspace/ApplicationLook; a value written there directly is what
    // ReadStoredLook then returns.
    QCOMPARE(Profile().value(QStringLiteral("Workspace/ApplicationLook")).toInt(), 218);
    Profile().setValue(QStringLiteral("Workspace/ApplicationLook"), 216);
    QCOMPARE(ReadStoredLook(), 216u);
  }

  void StoredTextThatIsNoNumberReadsAsTheDefault() {
    // A value that is not a number reads as 210, the same as nothing stored.
    Profile().setValue(QStringLiteral("Workspace/ApplicationLook"), QStringLiteral("blue"));
    QCOMPARE(ReadStoredLook(), 210u);
  }

 private:
  // Lives as long as the test object, so the directory exists for every test and is removed when
  // the object is destroyed.
  QTemporaryDir settings_dir;
};

QTEST_MAIN(LookTest)
#include "look_test.moc"
