// "串口的高级设置": the values shown, the ranges checked in order on OK, the
// first bad field keeping the focus, Cancel changing nothing.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "gui/shell/com_senior_dlg.h"
#include "shell_fixture.h"
#include "sim/simulated_line.h"

// Each private slot is one test case, run in turn by QTest::qExec from the main function that
// QELMOR_SHELL_TEST_MAIN generates.
class SeniorDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void showsThePortsValues() {
    // The first three arguments are shown as the text of the three edits. A fourth argument of 0
    // leaves the show-i box unticked, and a fourth argument of 1, as below, ticks it.
    CCOM_SeniorDlg dialog(200, 18, 250, 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("串口的高级设置"));
    QCOMPARE(dialog.Time1Edit()->text(), QStringLiteral("200"));
    QCOMPARE(dialog.Time2Edit()->text(), QStringLiteral("18"));
    QCOMPARE(dialog.MaxNumEdit()->text(), QStringLiteral("250"));
    QVERIFY(!dialog.ShowICheck()->isChecked());
    QCOMPARE(dialog.ShowICheck()->text(), QStringLiteral("显示 i"));
    // The edit's accessible name carries the label text, so the field can be found by its label.
    QCOMPARE(dialog.Time1Edit()->accessibleName(), QStringLiteral("time1:"));
    CCOM_SeniorDlg ticked(200, 18, 250, 1);
    QVERIFY(ticked.ShowICheck()->isChecked());
  }

  // Rows sit on both sides of each limit: time1 accepts 100 and 500 but not 99 or 501, time2
  // rejects 4 but accepts 5, and max_num accepts 65500 but not 65501. An empty warning means the
  // row is accepted, and bad_field is then -1 and unused.
  void okChecksEachRange_data() {
    QTest::addColumn<QString>("time1");
    QTest::addColumn<QString>("time2");
    QTest::addColumn<QString>("max_num");
    QTest::addColumn<QString>("warning");  // empty: accepted
    QTest::addColumn<int>("bad_field");    // 0 time1, 1 time2, 2 max_num

    const QString time1_range = QStringLiteral("请输入一个介于 100 和 500 之间的整数。");
    const QString integer = QStringLiteral("请输入一个整数。");
    QTest::newRow("time1 99") << "99"
                              << "18"
                              << "250" << time1_range << 0;
    QTest::newRow("time1 100") << "100"
                               << "18"
                               << "250" << QString() << -1;
    QTest::newRow("time1 500") << "500"
                               << "18"
                               << "250" << QString() << -1;
    QTest::newRow("time1 501") << "501"
                               << "18"
                               << "250" << time1_range << 0;
    QTest::newRow("time2 4") << "200"
                             << "4"
                             << "250" << QStringLiteral("请输入一个介于 5 和 500 之间的整数。")
                             << 1;
    QTest::newRow("time2 5") << "200"
                             << "5"
                             << "250" << QString() << -1;
    QTest::newRow("max_num 65500") << "200"
                                   << "18"
                                   << "65500" << QString() << -1;
    QTest::newRow("max_num 65501")
        << "200"
        << "18"
        << "65501" << QStringLiteral("请输入一个介于 10 和 65500 之间的整数。") << 2;
    // A number far beyond int range gets the range warning, not the integer warning.
    QTest::newRow("huge number") << "200"
                                 << "18"
                                 << "99999999999999999999"
                                 << QStringLiteral("请输入一个介于 10 和 65500 之间的整数。") << 2;
    // The middle character is the letter o, so the text is not an integer.
    QTest::newRow("not an integer") << "2o0"
                                    << "18"
                                    << "250" << integer << 0;
    QTest::newRow("empty") << "200"
                           << ""
                           << "250" << integer << 1;
    QTest::newRow("decimal point") << "200"
                                   << "18"
                                   << "25.0" << integer << 2;
    // Both time2 ("x") and max_num ("1", below 10) are bad, but only time2 is reported, so
    // checking stops at the first bad field with a single message.
    QTest::newRow("first bad field wins") << "200"
                                          << "x"
                                          << "1" << integer << 1;
  }

  void okChecksEachRange() {
    QFETCH(QString, time1);
    QFETCH(QString, time2);
    QFETCH(QString, max_num);
    QFETCH(QString, warning);
    QFETCH(int, bad_field);

    shell_test::Messages messages;
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    // OnSeniorSettings blocks in the dialog's modal loop, so the answer must be queued first; its
    // timer finds the dialog once it is the active modal widget.
    shell_test::AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<CCOM_SeniorDlg*>(modal);
      QVERIFY(dialog);
      QLineEdit* edits[] = {dialog->Time1Edit(), dialog->Time2Edit(), dialog->MaxNumEdit()};
      edits[0]->setText(time1);
      edits[1]->setText(time2);
      edits[2]->setText(max_num);
      // The box is ticked in every row, so accepted rows expect show_i 1 and rejected rows keep 0.
      dialog->ShowICheck()->setChecked(true);
      // accept() runs the range checks. After a warning the dialog stays open, and AnswerNextModal
      // then rejects it because it is still visible.
      dialog->accept();
      if (warning.isEmpty()) {
        QVERIFY(messages.shown.empty());
        QCOMPARE(dialog->result(), int{QDialog::Accepted});
        return;
      }
      QVERIFY(dialog->isVisible());
      QCOMPARE(messages.shown.size(), std::size_t{1});
      QCOMPARE(messages.shown.front().text, warning);
      QCOMPARE(messages.shown.front().icon, qelmor::gui::MessageIcon::Warning);
      QCOMPARE(dialog->focusWidget(), edits[bad_field]);
      // The user's text stays for correction.
      QCOMPARE(edits[bad_field]->text(), (QStringList{time1, time2, max_num}[bad_field]));
    });
    frame.OnSeniorSettings();

    // A rejected row leaves the port at the values it started with: 200, 18, 250 and 0.
    if (warning.isEmpty()) {
      QCOMPARE(frame.port.time1, time1.toInt());
      QCOMPARE(frame.port.time2, time2.toInt());
      QCOMPARE(frame.port.max_num, max_num.toInt());
      QCOMPARE(frame.port.show_i, 1);
    } else {
      QCOMPARE(frame.port.time1, 200);
      QCOMPARE(frame.port.time2, 18);
      QCOMPARE(frame.port.max_num, 250);
      QCOMPARE(frame.port.show_i, 0);
    }
  }

  void cancelAndEscapeChangeNothing() {
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    // Both rounds share one frame, so the second round also proves that the first changed nothing.
    for (bool escape : {false, true}) {
      shell_test::AnswerNextModal([escape](QWidget* modal) {
        auto* dialog = qobject_cast<CCOM_SeniorDlg*>(modal);
        QVERIFY(dialog);
        dialog->Time1Edit()->setText(QStringLiteral("300"));
        dialog->ShowICheck()->setChecked(true);
        if (escape) {
          QTest::keyClick(dialog->Time1Edit(), Qt::Key_Escape);
        } else {
          for (auto* button : dialog->findChildren<QPushButton*>()) {
            // The Cancel button is found by its label, because the dialog exposes no accessor for
            // it.
            if (button->text() == QStringLiteral("取消")) button->click();
          }
        }
      });
      frame.OnSeniorSettings();
      QCOMPARE(frame.port.time1, 200);
      QCOMPARE(frame.port.show_i, 0);
    }
  }

  void tickedShowIReportsThePollCount() {
    qelmor::sim::SimulatedLine line;
    // "$01M" below is addressed to this module at address 0x01.
    line.AddCharacterDevice(0x01);
    QVERIFY(line.Start());
    shell_test::Messages messages;
    shell_test::FrameUnderTest t;
    CMainFrame& frame = *t.frame;
    frame.AddPermanentPort(shell_test::SimulatedName(line));
    shell_test::AnswerNextModal([](QWidget* modal) {
      auto* dialog = qobject_cast<CCOM_SeniorDlg*>(modal);
      QVERIFY(dialog);
      dialog->Time1Edit()->setText(QStringLiteral("100"));
      dialog->ShowICheck()->setChecked(true);
      dialog->accept();
    });
    frame.OnSeniorSettings();
    QCOMPARE(frame.port.show_i, 1);
    // The port is opened on the simulated line that AddPermanentPort listed.
    frame.OnPortToggle();
    QVERIFY(frame.port.opened);
    std::u16string reply;
    // With show_i set, the exchange also shows one information box whose text is an integer of at
    // least 1.
    QCOMPARE(frame.port.SendText(u"$01M", reply), 1);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    const qelmor::gui::Message& box = messages.shown.front();
    bool number = false;
    QVERIFY(box.text.toInt(&number) >= 1 && number);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.icon, qelmor::gui::MessageIcon::Information);
  }
};

// The generated main function points settings at a temporary folder and builds the real
// application before running the tests.
QELMOR_SHELL_TEST_MAIN(SeniorDlgTest)
#include "senior_dlg_test.moc"
