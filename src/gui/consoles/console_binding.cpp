// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/consoles/console_binding.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "gui/common/message_box.h"
#include "gui/common/window_inbox.h"
#include "gui/consoles/form_controls.h"
#include "consoles/port_session.h"

namespace qelmor::gui {

QString SendBusyText() {
  return QStringLiteral("发送中/Busy");
}

ConsoleBinding::ConsoleBinding(Console& console, PortSession& session, const Controls& controls,
                               const QString& timer_name, ReadRequest read_request,
                               ShowResponse show_response, QWidget* owner)
    : QObject(owner),
      console(console),
      session(session),
      controls(controls),
      read_request(std::move(read_request)),
      show_response(std::move(show_response)),
      owner(owner),
      record(controls.record_edit),
      stale_reply(controls.response_edit),
      statistics_label(new QLabel(controls.record_edit->parentWidget())),
      inbox(new WindowInbox(this)),
      send_text(controls.send_button->text()) {
  const QString statistics_name = QStringLiteral("线路统计/Line statistics");
  statistics_label->setObjectName(QStringLiteral("line_statistics"));
  statistics_label->setAccessibleName(statistics_name);
  statistics_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The caption is looked up once: the statistics are placed after every exchange.
  for (QLabel* label : controls.record_edit->parentWidget()->findChildren<QLabel*>()) {
    if (label->buddy() == controls.record_edit) record_caption = label;
  }
  controls.record_edit->installEventFilter(this);
  ShowStatistics();
  controls.send_button->setToolTip(
      QStringLiteral("发送命令，显示回复/Send the command and show the reply (Enter)"));
  controls.clear_button->setToolTip(
      QStringLiteral("清除记录和线路统计/Clear the record and the line statistics"));
  controls.continue_button->setToolTip(
      QStringLiteral("按时间间隔重复发送/Send the command again every period"));
  controls.stop_button->setToolTip(QStringLiteral("停止循环/Stop the loop"));
  controls.period_edit->setToolTip(
      QStringLiteral("循环的时间间隔，毫秒，至少 %1/The loop's period in milliseconds, at least %1")
          .arg(console.minimum_period()));
  timer.setObjectName(timer_name);
  connect(&timer, &QTimer::timeout, this, [this] {
    if (turns.Tick()) Start(true);
  });
  connect(controls.send_button, &QPushButton::clicked, this, [this] {
    if (turns.Send()) Start(false);
  });
  connect(controls.clear_button, &QPushButton::clicked, this, &ConsoleBinding::OnClear);
  connect(controls.continue_button, &QPushButton::clicked, this, &ConsoleBinding::OnContinue);
  connect(controls.stop_button, &QPushButton::clicked, this, &ConsoleBinding::OnStop);
}

void ConsoleBinding::Start(bool tick) {
  const ConsoleRequest request = read_request(tick);
  if (std::optional<ExchangeOutcome> refused = console.Refuse(request)) {
    Apply(*refused);
    EndTurn();
    return;
  }
  ShowBusy(true);
  session.Run(
      [step = console.OnLine(request), send = inbox->MakeSender(), request, this] {
        const LineResult line = step();
        // `this` is used only on the window's thread, and only while the
        // inbox (its child) is there to deliver.
        send([this, request, line] { Done(request, line); });
      });
}

void ConsoleBinding::Done(const ConsoleRequest& request, const LineResult& line) {
  // The poll count comes first, as it did when the exchange showed it itself.
  if (!line.cancelled && line.polls >= 0) ShowPollCount(line.polls);
  Apply(console.Finish(request, line));
  EndTurn();
}

void ConsoleBinding::EndTurn() {
  // A tick held while the exchange ran goes now, unless the loop has stopped.
  while (turns.End()) {
    if (console.loop_running()) {
      Start(true);
      return;
    }
  }
  ShowBusy(false);
}

void ConsoleBinding::Apply(const ExchangeOutcome& outcome) {
  // The timer dies before any message: the box's event loop must not tick.
  if (outcome.loop_stopped) {
    timer.stop();
    turns.DropHeldTick();
    controls.period_edit->setEnabled(true);
  }
  if (outcome.response_changed) {
    show_response(outcome.response);
    stale_reply.Set(false);
  }
  if (outcome.no_reply) stale_reply.Set(true);
  if (outcome.recorded) record.LineAdded(console.record());
  ShowStatistics();
  if (!outcome.message.empty()) ShowHint(owner, outcome.message);
  if (outcome.port_gone && port_gone) port_gone(outcome.gone_detail);
}

void ConsoleBinding::AddNote(const std::u16string& text) {
  Apply(console.Note(text));
}

void ConsoleBinding::ShowBusy(bool busy) {
  QPushButton* button = controls.send_button;
  button->setText(busy ? SendBusyText() : send_text);
  if (busy) {
    button->setCursor(Qt::BusyCursor);
  } else {
    button->unsetCursor();
  }
}

void ConsoleBinding::OnClear() {
  console.Clear();
  record.Rewrite(console.record());
  ShowStatistics();
}

bool ConsoleBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched == controls.record_edit &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    PlaceStatistics();
  }
  return QObject::eventFilter(watched, event);
}

void ConsoleBinding::ShowStatistics() {
  const QString text = ToQString(console.statistics().Text());
  statistics_label->setToolTip(text);
  statistics_label->setAccessibleDescription(text);
  PlaceStatistics();
}

void ConsoleBinding::SetStatisticsLines(int lines) {
  if (lines == statistics_lines) return;
  statistics_lines = lines;
  PlaceStatistics();
}

int ConsoleBinding::StatisticsLineHeight() const {
  return statistics_label->fontMetrics().height();
}

namespace {

// Puts the items of `text` (separated by two spaces) on lines no wider than
// `width`, at most `max_lines`; the last line takes the rest, cut.
QStringList BreakStatistics(const QString& text, const QFontMetrics& metrics, int width,
                            int max_lines) {
  const QString separator = QStringLiteral("  ");
  QStringList lines;
  QString line;
  for (const QString& item : text.split(separator, Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? item : line + separator + item;
    if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width ||
        lines.size() + 1 >= max_lines) {
      line = longer;
    } else {
      lines << line;
      line = item;
    }
  }
  lines << metrics.elidedText(line, Qt::ElideRight, width);
  return lines;
}

}  // namespace

void ConsoleBinding::PlaceStatistics() {
  // From the record's caption (the label whose buddy it is) to the record's
  // right edge, on the caption's row and, when it needs one, the row above.
  const QRect edit = controls.record_edit->geometry();
  int left = edit.x();
  if (record_caption) left = std::max(left, record_caption->geometry().right() + 12);
  const int width = std::max(0, edit.x() + edit.width() - left);
  const QStringList lines =
      BreakStatistics(statistics_label->toolTip(), statistics_label->fontMetrics(), width,
                      std::max(1, statistics_lines));
  const int height = StatisticsLineHeight() * static_cast<int>(lines.size());
  statistics_label->setGeometry(QRect(left, edit.y() - height - 2, width, height));
  statistics_label->setText(lines.join(QLatin1Char('\n')));
}

void ConsoleBinding::OnContinue() {
  const LoopStart start = console.Continue(controls.period_edit->text().toStdU16String());
  if (start.started) {
    timer.start(start.interval);
    controls.period_edit->setEnabled(false);
  }
  if (!start.message.empty()) ShowHint(owner, start.message);
}

void ConsoleBinding::OnStop() {
  // At once: no tick starts after this, a held one included; the exchange
  // already on the line still shows its outcome.
  turns.DropHeldTick();
  if (!console.Stop()) return;
  timer.stop();
  controls.period_edit->setEnabled(true);
}

}  // namespace qelmor::gui
