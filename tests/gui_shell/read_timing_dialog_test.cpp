// SPDX-License-Identifier: GPL-3.0-or-later
// "串口的高级设置": the values shown, the ranges checked in order on OK, the
// first bad field keeping the focus, Cancel changing nothing.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/shell/read_timing_dialog.h"
#include "send_and_wait.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

namespace character_control = qelmor::gui::character_control;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::ControlName;
using qelmor::gui::MainWindow;
using qelmor::gui::ReadTimingDialog;

// Qt Test class run by QELMOR_SHELL_TEST_MAIN; each private slot is one test, and
// okChecksEachRange_data supplies the rows that okChecksEachRange fetches by column name.
class ReadTimingDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The constructor's four arguments come straight back as the three edit texts and the check's
  // state, so 200, 18 and 250 must read back as "200", "18" and "250".
  void showsThePortsValues() {
    ReadTimingDialog dialog(200, 18, 250, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("串口的高级设置"));
    QCOMPARE(dialog.FirstWaitEdit()->text(), QStringLiteral("200"));
    QCOMPARE(dialog.PollIntervalEdit()->text(), QStringLiteral("18"));
    QCOMPARE(dialog.MaxPollsEdit()->text(), QStringLiteral("250"));
    QVERIFY(!dialog.ShowPollCountCheck()->isChecked());
    QCOMPARE(dialog.ShowPollCountCheck()->text(), QStringLiteral("显示 i"));
    QCOMPARE(dialog.FirstWaitEdit()->accessibleName(), QStringLiteral("time1:"));
    // Same numbers with only the last argument changed, so the tick follows that argument alone.
    ReadTimingDialog ticked(200, 18, 250, true);
    QVERIFY(ticked.ShowPollCountCheck()->isChecked());
  }

  // Finds the group box titled 信息 and requires each label whose centre falls in it to lie wholly
  // within its contents area; exactly six such labels must be found.
  void thePictureOfTheReadLoopStaysInsideItsFrame() {
    ReadTimingDialog dialog(200, 18, 250, false);
    dialog.show();
    QGroupBox* info = nullptr;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
      if (box->title() == QStringLiteral("信息")) info = box;
    QVERIFY(info);
    // The group box's contents start under its title and frame line.
    const QRect inside = info->contentsRect().translated(info->pos());
    int lines = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      // Labels elsewhere in the dialog are skipped; a label counts as in the box when its centre
      // lies inside the box's outer geometry.
      if (!info->geometry().contains(label->geometry().center())) continue;
      ++lines;
      // The label's text is the failure message, so a failing run names the line that spills out.
      QVERIFY2(inside.contains(label->geometry()), qPrintable(label->text()));
    }
    QCOMPARE(lines, 6);
  }

  // Rows test both ends of each range and the non-integer cases; an accepted row has an empty
  // warning and bad_field -1.
  void okChecksEachRange_data() {
    QTest::addColumn<QString>("first_wait_ms");
    QTest::addColumn<QString>("poll_interval_ms");
    QTest::addColumn<QString>("max_polls");
    QTest::addColumn<QString>("warning");  // empty: accepted
    QTest::addColumn<int>("bad_field");    // 0 first_wait_ms, 1 poll_interval_ms, 2 max_polls

    const QString first_wait_range = QStringLiteral("请输入一个介于 100 和 500 之间的整数。");
    const QString integer = QStringLiteral("请输入一个整数。");
    // 99 and 501 are refused while 100 and 500 are accepted, so both ends of the 100–500 range are
    // inclusive.
    QTest::newRow("first_wait_ms 99") << "99"
                                      << "18"
                                      << "250" << first_wait_range << 0;
    QTest::newRow("first_wait_ms 100") << "100"
                                       << "18"
                                       << "250" << QString() << -1;
    QTest::newRow("first_wait_ms 500") << "500"
                                       << "18"
                                       << "250" << QString() << -1;
    QTest::newRow("first_wait_ms 501") << "501"
                                       << "18"
                                       << "250" << first_wait_range << 0;
    // 4 is refused and 5 accepted; only the lower end of the poll interval range is tested here.
    QTest::newRow("poll_interval_ms 4")
        << "200"
        << "4"
        << "250" << QStringLiteral("请输入一个介于 5 和 500 之间的整数。") << 1;
    QTest::newRow("poll_interval_ms 5") << "200"
                                        << "5"
                                        << "250" << QString() << -1;
    // 65500 is accepted and 65501 refused, so the upper end of max_polls is inclusive.
    QTest::newRow("max_polls 65500") << "200"
                                     << "18"
                                     << "65500" << QString() << -1;
    QTest::newRow("max_polls 65501")
        << "200"
        << "18"
        << "65501" << QStringLiteral("请输入一个介于 10 和 65500 之间的整数。") << 2;
    // Twenty digits do not fit an int, yet the expected warning is the range message rather than
    // the integer one, so a long run of digits counts as out of range.
    QTest::newRow("huge number") << "200"
                                 << "18"
                                 << "99999999999999999999"
                                 << QStringLiteral("请输入一个介于 10 和 65500 之间的整数。") << 2;
    // A letter inside digits, an empty field and a decimal point all get the plain integer message
    // rather than a range message.
    QTest::newRow("not an integer") << "2o0"
                                    << "18"
                                    << "250" << integer << 0;
    QTest::newRow("empty") << "200"
                           << ""
                           << "250" << integer << 1;
    QTest::newRow("decimal point") << "200"
                                   << "18"
                                   << "25.0" << integer << 2;
    // Two fields are bad here ("x" is not an integer, "1" is below 10), but only the second
    // field's warning and focus are expected, so checking stops at the first bad field in the
    // order first wait, poll interval, max polls.
    QTest::newRow("first bad field wins") << "200"
                                          << "x"
                                          << "1" << integer << 1;
  }

  // Opens the dialog through MainWindow::OnReadTiming, fills it inside the modal callback, then
  // checks what reached the port's settings.
  void okChecksEachRange() {
    QFETCH(QString, first_wait_ms);
    QFETCH(QString, poll_interval_ms);
    QFETCH(QString, max_polls);
    QFETCH(QString, warning);
    QFETCH(int, bad_field);

    // Collects the message boxes raised during the test in messages.shown, which the checks below
    // count and read.
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    // Registered before OnReadTiming so the callback is in place when the dialog opens; it
    // receives the dialog as a QWidget.
    shell_test::AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<ReadTimingDialog*>(modal);
      QVERIFY(dialog);
      QLineEdit* edits[] = {dialog->FirstWaitEdit(), dialog->PollIntervalEdit(),
                            dialog->MaxPollsEdit()};
      edits[0]->setText(first_wait_ms);
      edits[1]->setText(poll_interval_ms);
      edits[2]->setText(max_polls);
      // Ticked in every row so the later checks can tell whether anything was stored: accepted
      // rows must see show_poll_count true, refused rows false.
      dialog->ShowPollCountCheck()->setChecked(true);
      // accept() runs the range checks; a bad field keeps the dialog open with one warning instead
      // of closing it.
      dialog->accept();
      if (warning.isEmpty()) {
        QVERIFY(messages.shown.empty());
        // result() returns int, so the enum value is converted for QCOMPARE.
        QCOMPARE(dialog->result(), int{QDialog::Accepted});
        return;
      }
      QVERIFY(dialog->isVisible());
      QCOMPARE(messages.shown.size(), std::size_t{1});
      QCOMPARE(messages.shown.front().text, warning);
      QCOMPARE(messages.shown.front().icon, qelmor::gui::MessageIcon::kWarning);
      // Focus goes to the field that failed, chosen by bad_field as an index into edits.
      QCOMPARE(dialog->focusWidget(), edits[bad_field]);
      // The user's text stays for correction.
      QCOMPARE(edits[bad_field]->text(),
               (QStringList{first_wait_ms, poll_interval_ms, max_polls}[bad_field]));
    });
    window.OnReadTiming();

    // Accepted values reach the port as integers; the strings are converted with toInt for
    // comparison.
    if (warning.isEmpty()) {
      QCOMPARE(window.session.port().first_wait_ms, first_wait_ms.toInt());
      QCOMPARE(window.session.port().poll_interval_ms, poll_interval_ms.toInt());
      QCOMPARE(window.session.port().max_polls, max_polls.toInt());
      QVERIFY(window.session.port().show_poll_count);
    } else {
      // A refused OK stores nothing, not even the fields that were valid or the ticked check, so
      // the port keeps its starting values.
      QCOMPARE(window.session.port().first_wait_ms, 200);
      QCOMPARE(window.session.port().poll_interval_ms, 18);
      QCOMPARE(window.session.port().max_polls, 250);
      QVERIFY(!window.session.port().show_poll_count);
    }
  }

  // Escape and the 取消 button are tried in turn on the same window, so the second pass also
  // confirms that the first left the settings untouched.
  void cancelAndEscapeChangeNothing() {
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    for (bool escape : {false, true}) {
      shell_test::AnswerNextModal([escape](QWidget* modal) {
        auto* dialog = qobject_cast<ReadTimingDialog*>(modal);
        QVERIFY(dialog);
        dialog->FirstWaitEdit()->setText(QStringLiteral("300"));
        dialog->ShowPollCountCheck()->setChecked(true);
        if (escape) {
          // The key goes to the edit that holds focus, so the dialog must handle Escape from
          // there.
          QTest::keyClick(dialog->FirstWaitEdit(), Qt::Key_Escape);
        } else {
          // The cancel button is found by its text 取消 among all of the dialog's push buttons.
          for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("取消")) button->click();
          }
        }
      });
      window.OnReadTiming();
      QCOMPARE(window.session.port().first_wait_ms, 200);
      QVERIFY(!window.session.port().show_poll_count);
    }
  }

  // With 显示 i ticked, one command sent to a simulated device raises exactly one information box
  // whose text is a whole number of at least 1, captioned 提示.
  void tickedShowIReportsThePollCount() {
    qelmor::sim::SimulatedLine line;
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::WindowUnderTest t;
    MainWindow& window = *t.window;
    window.AddPermanentPort(shell_test::SimulatedName(line));
    shell_test::AnswerNextModal([](QWidget* modal) {
      auto* dialog = qobject_cast<ReadTimingDialog*>(modal);
      QVERIFY(dialog);
      // 100 is the lowest first wait the range allows, which keeps the exchange short.
      dialog->FirstWaitEdit()->setText(QStringLiteral("100"));
      dialog->ShowPollCountCheck()->setChecked(true);
      dialog->accept();
    });
    window.OnReadTiming();
    QVERIFY(window.session.port().show_poll_count);
    window.OnPortToggle();
    // Opening the port finishes later, so QTRY_VERIFY polls until PortOpening turns false.
    QTRY_VERIFY(!window.PortOpening());
    QVERIFY(window.session.port().opened);
    CharacterConsoleView& console = window.CharConsole();
    console.ShowCommand(u"$01M");
    QVERIFY(
        SendAndWait(console.findChild<QPushButton*>(ControlName(character_control::kSendButton))));
    QCOMPARE(messages.shown.size(), std::size_t{1});
    const qelmor::gui::Message& box = messages.shown.front();
    bool number = false;
    // The ok flag from toInt must be true, so the whole text has to be an integer and not merely
    // begin with one.
    QVERIFY(box.text.toInt(&number) >= 1 && number);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.icon, qelmor::gui::MessageIcon::kInformation);
  }

  // Off by default; ticked with a time-out, it is in force at once and for
  // the next window (the settings); a time-out out of range is refused.
  void fastReadIsRememberedAndRangeChecked() {
    // Declared outside the inner block so the warning raised in the first window can still be
    // counted after that window is destroyed.
    shell_test::Messages messages;
    {
      shell_test::WindowUnderTest t;
      MainWindow& window = *t.window;
      QVERIFY(!window.session.port().fast_read);
      shell_test::AnswerNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<ReadTimingDialog*>(modal);
        QVERIFY(dialog);
        QVERIFY(!dialog->FastReadCheck()->isChecked());
        QCOMPARE(dialog->ResponseTimeoutEdit()->text(), QStringLiteral("100"));
        QVERIFY(!dialog->FastReadCheck()->accessibleName().isEmpty());
        QVERIFY(!dialog->FastReadCheck()->toolTip().isEmpty());
        dialog->FastReadCheck()->setChecked(true);
        // 9 is below the 10–5000 time-out range, so this accept is refused and focus goes to the
        // time-out edit; the same dialog is then corrected to 40 and accepted.
        dialog->ResponseTimeoutEdit()->setText(QStringLiteral("9"));
        dialog->accept();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->ResponseTimeoutEdit()->hasFocus());
        dialog->ResponseTimeoutEdit()->setText(QStringLiteral("40"));
        dialog->accept();
      });
      window.OnReadTiming();
      // Two accepts but only one warning, from the refused first try.
      QCOMPARE(messages.shown.size(), std::size_t{1});
      QCOMPARE(messages.shown.front().text,
               QStringLiteral("请输入一个介于 10 和 5000 之间的整数。"));
      QVERIFY(window.session.port().fast_read);
      QCOMPARE(window.session.port().response_timeout_ms, 40);
    }
    // A new window made after the first is destroyed must read fast_read and the time-out back
    // from the stored settings.
    shell_test::WindowUnderTest again;
    QVERIFY(again.window->session.port().fast_read);
    QCOMPARE(again.window->session.port().response_timeout_ms, 40);
  }
};

QELMOR_SHELL_TEST_MAIN(ReadTimingDialogTest)
#include "read_timing_dialog_test.moc"
