// SPDX-License-Identifier: GPL-3.0-or-later
// bench_window_latency [SECONDS]: the delay of events posted to the window's
// thread (every 5 ms, from another thread, stamped when posted) while the
// window is idle, runs a 200 ms character loop, a 300 ms Modbus loop and an
// address search, each for SECONDS (default 3) on simulated devices, and
// while the register table shows 2,000 rows (20 polls of 100 holding
// registers, every value changing on each read) polling at the shortest
// period; its p90 is also printed against the idle one and the 16 ms target,
// with the polls' exchanges a second. Then the
// time of exchanges made through the port's worker and handed back to the
// window's thread, against the waits each must make (as bench_exchange) and
// against the same exchange made directly on the window's thread.

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "consoles/line_result.h"
#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/consoles/character_console_view.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/modbus_console_view.h"
#include "gui/library/library_document.h"
#include "gui/registers/register_table_view.h"
#include "gui/shell/main_window.h"
#include "sim/simulated_line.h"

using qelmor::gui::CharacterConsoleView;
using qelmor::gui::LibraryDocument;
using qelmor::gui::MainWindow;
using qelmor::gui::ModbusConsoleView;

namespace {

using Steady = std::chrono::steady_clock;
namespace character_control = qelmor::gui::character_control;
namespace modbus_control = qelmor::gui::modbus_control;

const std::u16string kCommand = u"$60M";
const std::u16string kFrame = u"01 03 00 00 00 01 84 0a ";

// The register table's load: kTablePolls polls of kTableRegisters holding
// registers, a row each, from a slave that answers every read with new values.
constexpr int kTableSlave = 2;
constexpr int kTablePolls = 20;
constexpr int kTableRegisters = 100;

std::vector<qelmor::Poll> TablePolls() {
  std::vector<qelmor::Poll> polls;
  for (int p = 0; p < kTablePolls; ++p) {
    qelmor::Poll poll;
    poll.name = u"poll " + QString::number(p + 1).toStdU16String();
    poll.slave = kTableSlave;
    poll.function = 3;
    poll.start = p * kTableRegisters;
    poll.quantity = kTableRegisters;
    poll.period_ms = qelmor::kMinPollPeriodMs;
    for (int r = 0; r < kTableRegisters; ++r) {
      qelmor::PollRow row;
      row.name = u"r" + QString::number(r).toStdU16String();
      row.address = poll.start + r;
      poll.rows.push_back(row);
    }
    polls.push_back(std::move(poll));
  }
  return polls;
}

// The window's own event loop for `milliseconds` (QTest::qWait would sleep
// between its passes and show its own lateness).
void RunEventLoop(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

double MsSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Posts a stamped call to the window's thread every 5 ms from its own thread
// and keeps how late each one ran.
class LatencyProbe {
 public:
  explicit LatencyProbe(QObject* window) : inbox(window) {}

  std::vector<double> Sample(int milliseconds) {
    samples.clear();
    std::atomic<bool> running{true};
    const qelmor::gui::WindowInbox::Sender send = inbox.MakeSender();
    std::thread poster([&] {
      while (running) {
        const Steady::time_point posted = Steady::now();
        send([this, posted] { samples.push_back(MsSince(posted)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    RunEventLoop(milliseconds);
    running = false;
    poster.join();
    RunEventLoop(50);  // the last ones arrive
    return samples;
  }

 private:
  qelmor::gui::WindowInbox inbox;
  std::vector<double> samples;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  return values[i];
}

void Report(const char* phase, const std::vector<double>& samples, double idle_p90) {
  const double p90 = Percentile(samples, 0.9);
  std::printf("%-34s %6zu %8.3f %8.3f %8.3f %10.3f\n", phase, samples.size(),
              Percentile(samples, 0.5), p90, Percentile(samples, 1.0), p90 / (2 * idle_p90 + 16.0));
}

template <typename T>
T* Control(QWidget& view, int id) {
  return view.findChild<T*>(QString::number(id));
}

// One exchange through the worker, timed from the post to the window's
// thread running its delivery.
double ThroughWorker(qelmor::SerialPort& port, qelmor::gui::WindowInbox& inbox, bool hex,
                     qelmor::LineResult& line) {
  bool done = false;
  const Steady::time_point start = Steady::now();
  double ms = 0;
  port.worker().Post([&port, hex, send = inbox.MakeSender(), &line, &done, &ms, start] {
    qelmor::LineResult result =
        hex ? qelmor::SendHexOnLine(port, kFrame) : qelmor::SendTextOnLine(port, kCommand);
    send([result, &line, &done, &ms, start] {
      ms = MsSince(start);
      line = result;
      done = true;
    });
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication app(argc, argv);
  qelmor::gui::SetMessageInterceptor([](const qelmor::gui::Message&) {});

  // The character module sits at 60, so that the search probes 00 to 5F in vain.
  qelmor::sim::SimulatedLine line;
  line.AddCharacterDevice(0x60, "7017");
  line.AddModbusDevice(1);
  qelmor::sim::ModbusDevice& table_slave = line.AddModbusDevice(kTableSlave);
  table_slave.set_sequence_mode(qelmor::sim::SequenceMode{});
  line.set_recording(false);
  if (!line.is_open() || !line.Start()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  LibraryDocument doc;
  unsigned look = 0;
  MainWindow window(doc, look);
  window.show();
  window.AddPermanentPort(QStringLiteral("模拟设备/Simulated device (%1)")
                              .arg(QString::fromStdString(line.device_path()).mid(5)));
  window.OnPortToggle();
  // The port opens on its worker; the window hears of it through its events.
  const Steady::time_point opening = Steady::now();
  while (!window.session.port().opened && MsSince(opening) < 10000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  if (!window.session.port().opened) {
    std::fprintf(stderr, "cannot open %s\n", line.device_path().c_str());
    return 1;
  }
  LatencyProbe probe(&window);
  const int ms = seconds * 1000;

  std::printf("%-34s %6s %8s %8s %8s %10s\n", "window event delay", "events", "median", "p90",
              "max ms", "p90/(2xidle p90+16)");
  const std::vector<double> idle = probe.Sample(ms);
  const double idle_p90 = Percentile(idle, 0.9);
  Report("idle", idle, idle_p90);

  CharacterConsoleView& chars = window.CharConsole();
  Control<QLineEdit>(chars, character_control::kCommandEdit)->setText(QStringLiteral("$60M"));
  Control<QLineEdit>(chars, character_control::kPeriodEdit)->setText(QStringLiteral("200"));
  Control<QPushButton>(chars, character_control::kContinueButton)->click();
  Report("character loop, 200 ms", probe.Sample(ms), idle_p90);
  Control<QPushButton>(chars, character_control::kStopButton)->click();
  RunEventLoop(1000);

  window.OnModbusProtocol();
  ModbusConsoleView& modbus = window.ModbusConsole();
  Control<QPlainTextEdit>(modbus, modbus_control::kCommandEdit)
      ->setPlainText(QStringLiteral("01 03 00 00 00 01 84 0a "));
  Control<QLineEdit>(modbus, modbus_control::kPeriodEdit)->setText(QStringLiteral("300"));
  Control<QPushButton>(modbus, modbus_control::kContinueButton)->click();
  Report("Modbus loop, 300 ms", probe.Sample(ms), idle_p90);
  Control<QPushButton>(modbus, modbus_control::kStopButton)->click();
  RunEventLoop(1000);

  window.StartSearch();
  Report("address search", probe.Sample(ms), idle_p90);
  window.CancelSearch();
  RunEventLoop(1000);

  window.OnRegisterTable();
  qelmor::gui::RegisterTableView& table = *window.RegisterTable();
  table.SetPolls(TablePolls(), false);
  table.SetRunning(true);
  int rows = 0;
  for (const qelmor::Poll& poll : table.Polls()) rows += static_cast<int>(poll.rows.size());
  RunEventLoop(500);  // the polls settle in
  const uint32_t replies_before = table_slave.sequence_number();
  const Steady::time_point table_start = Steady::now();
  const std::vector<double> busy = probe.Sample(ms);
  const double replies_per_second =
      (table_slave.sequence_number() - replies_before) / (MsSince(table_start) / 1000);
  Report("register table, 2000 rows", busy, idle_p90);
  table.SetRunning(false);
  RunEventLoop(1000);
  const double busy_p90 = Percentile(busy, 0.9);
  std::printf("register table: %d rows, %.0f poll exchanges a second; p90 %.3f ms, "
              "target 16 ms, p90 / idle p90 %.2f, p90 / target %.3f\n",
              rows, replies_per_second, busy_p90, busy_p90 / idle_p90, busy_p90 / 16.0);

  // Exchanges through the worker, handed back to the window's thread, and the
  // same made directly on this thread, taking turns: the machine's lateness
  // in waking sleepers weighs on both alike.
  std::printf("\n%-34s %6s %9s %9s %9s %8s %8s %8s\n", "exchange", "rounds", "worker ms",
              "direct ms", "waits ms", "ratio", "direct", "w/d");
  qelmor::gui::WindowInbox inbox(&window);
  window.session.port().show_poll_count = true;
  for (const bool hex : {false, true}) {
    const int rounds = 20;
    double worker_ms = 0;
    double direct_ms = 0;
    double waits = 0;
    for (int i = 0; i < rounds + 2; ++i) {
      qelmor::LineResult result;
      const double through = ThroughWorker(window.session.port(), inbox, hex, result);
      const Steady::time_point start = Steady::now();
      const qelmor::LineResult direct =
          hex ? qelmor::SendHexOnLine(window.session.port(), kFrame)
              : qelmor::SendTextOnLine(window.session.port(), kCommand);
      const double at_once = MsSince(start);
      if (i < 2) continue;  // warm-up
      worker_ms += through;
      direct_ms += at_once;
      const auto wait_of = [&](const qelmor::LineResult& r) {
        return hex ? double(qelmor::SerialPort::kHexReplyWait)
                   : window.session.port().first_wait_ms +
                         window.session.port().poll_interval_ms * (r.polls + 1.0);
      };
      waits += (wait_of(result) + wait_of(direct)) / 2;
    }
    std::printf("%-34s %6d %9.2f %9.2f %9.2f %8.4f %8.4f %8.4f\n",
                hex ? "SendHex reply, 300" : "SendText reply, 200/18 (default)", rounds,
                worker_ms / rounds, direct_ms / rounds, waits / rounds, worker_ms / waits,
                direct_ms / waits, worker_ms / direct_ms);
  }
  window.session.port().Close();
  return 0;
}
