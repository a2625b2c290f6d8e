// SPDX-License-Identifier: GPL-3.0-or-later
// The device pulled while both console loops run, twenty times: the real
// views with their timers, offscreen, messages intercepted. Each loop stops
// at its next tick with its message, nothing is recorded after the pull but
// the exchange that was on its way then (it runs on the port's worker), the
// process is idle afterwards, no descriptor is left behind, and the port
// closes and opens again on the next line.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "captured_messages.h"
#include "consoles/port_session.h"
#include "fault_support.h"
#include "gui/common/message_box.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"

namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;
using qelmor::gui::CharacterConsoleView;
using qelmor::gui::ModbusConsoleView;
using qelmor::testing::OpenDescriptors;
using qelmor::testing::ProcessCpuSeconds;

namespace {

const QString kTransmissionFailed = QStringLiteral("发送失败/Transmission failed");
const QString kHint = QStringLiteral("提示/Hint");
// Generous: bounds a loop that does not stop, not the timer's accuracy.
constexpr qint64 kMarginMs = 1000;

template <typename T>
T* Control(QWidget& view, int id) {
  T* control = view.findChild<T*>(QString::number(id));
  if (!control) qFatal("control %d missing", id);
  return control;
}

// One console's controls and the time its loop stopped after the pull.
struct Loop {
  QPushButton* start;
  QLineEdit* period;
  QPlainTextEdit* record;
  qint64 period_ms;
  qint64 stopped_after = -1;
  qint64 slowest_stop = 0;

  bool running() const { return !period->isEnabled(); }
  int lines() const { return record->toPlainText().count(QLatin1Char('\n')); }
};

}  // namespace

class PullDeviceTest : public QObject {
  Q_OBJECT

 private slots:
  void loopsStopAtTheirNextTickEachTimeTheDeviceIsPulled() {
    CapturedMessages captured;
    std::vector<qelmor::gui::Message>& messages = captured.shown;
    // The exchanges' own waits are scaled down; the loops' periods are real.
    qelmor::PortSession session(qelmor::MakeSystemSerialDevice(),
                                std::make_unique<qelmor::testing::ScaledClock>(20),
                                [](std::function<void()>) {}, {});
    qelmor::SerialPort* port = &session.port();
    CharacterConsoleView char_view(session);
    ModbusConsoleView modbus_view(session);
    char_view.ShowCommand(u"$01M");
    Control<QPlainTextEdit>(modbus_view, modbus_control::kCommandEdit)
        ->setPlainText(QStringLiteral("01 03 00 00 00 01 84 0a "));
    Loop loops[] = {
        {Control<QPushButton>(char_view, character_control::kContinueButton),
         Control<QLineEdit>(char_view, character_control::kPeriodEdit),
         Control<QPlainTextEdit>(char_view, character_control::kRecordEdit), 200},
        {Control<QPushButton>(modbus_view, modbus_control::kContinueButton),
         Control<QLineEdit>(modbus_view, modbus_control::kPeriodEdit),
         Control<QPlainTextEdit>(modbus_view, modbus_control::kRecordEdit), 300},
    };

    int descriptors = -1;
    for (int round = 0; round < 20; ++round) {
      {
        qelmor::sim::SimulatedLine line;
        QVERIFY(line.is_open());
        line.AddCharacterDevice(0x01, "7017");
        line.AddModbusDevice(1);
        line.set_recording(false);
        QVERIFY(line.Start());
        QVERIFY2(qelmor::testing::OpenOnLine(*port, line), "the port does not open on a new line");

        int lines_before[2];
        for (int i = 0; i < 2; ++i) {
          Loop& loop = loops[i];
          lines_before[i] = loop.lines();
          loop.period->setText(QString::number(loop.period_ms));
          loop.start->click();
          QVERIFY(loop.running());
        }
        // A few exchanges each.
        QTRY_VERIFY_WITH_TIMEOUT(
            loops[0].lines() >= lines_before[0] + 2 && loops[1].lines() >= lines_before[1] + 2,
            10000);
        // Only the two messages of the last pull so far: none came later.
        QCOMPARE(int(messages.size()), round == 0 ? 0 : 2);
        messages.clear();

        line.HangUp();
        QElapsedTimer since_pull;
        since_pull.start();
        const int lines_at_pull[2] = {loops[0].lines(), loops[1].lines()};
        for (Loop& loop : loops) loop.stopped_after = -1;
        while ((loops[0].running() || loops[1].running()) && since_pull.elapsed() < 10000) {
          QTest::qWait(2);
          for (Loop& loop : loops) {
            if (!loop.running() && loop.stopped_after < 0)
              loop.stopped_after = since_pull.elapsed();
          }
        }
        for (int i = 0; i < 2; ++i) {
          const Loop& loop = loops[i];
          QVERIFY2(!loop.running(), qPrintable(QStringLiteral("loop %1 still runs").arg(i)));
          QVERIFY2(loop.stopped_after <= loop.period_ms + kMarginMs,
                   qPrintable(QStringLiteral("loop %1 stopped %2 ms after the pull")
                                  .arg(i)
                                  .arg(loop.stopped_after)));
          // The exchange on the line at the pull may still be applied, no other.
          QVERIFY2(loop.lines() <= lines_at_pull[i] + 1,
                   qPrintable(QStringLiteral("loop %1 recorded %2 lines after the pull")
                                  .arg(i)
                                  .arg(loop.lines() - lines_at_pull[i])));
          loops[i].slowest_stop = std::max(loop.slowest_stop, loop.stopped_after);
        }
        QCOMPARE(int(messages.size()), 2);
        for (const auto& m : messages) {
          QCOMPARE(m.text, kTransmissionFailed);
          QCOMPARE(m.caption, kHint);
          QVERIFY(m.icon == qelmor::gui::MessageIcon::kInformation);
        }
        port->Close();
        QVERIFY(!port->opened);
      }
      // Whatever is made once on first use (fonts, the event loop's own
      // descriptors) counts in the baseline.
      if (round == 0) descriptors = OpenDescriptors();
    }
    QCOMPARE(OpenDescriptors(), descriptors);
    qInfo(
        "figures: the loops stopped at most %lld ms (200 ms loop) and %lld ms (300 ms loop) "
        "after a pull",
        loops[0].slowest_stop, loops[1].slowest_stop);

    // Idle: an idle second of the event loop costs next to no CPU time.
    const double cpu = ProcessCpuSeconds();
    QTest::qWait(1000);
    const double idle_cpu = ProcessCpuSeconds() - cpu;
    QVERIFY2(idle_cpu < 0.1,
             qPrintable(QStringLiteral("%1 s of CPU in an idle second").arg(idle_cpu)));
    QCOMPARE(int(messages.size()), 2);
  }
};

QTEST_MAIN(PullDeviceTest)
#include "pull_device_test.moc"
