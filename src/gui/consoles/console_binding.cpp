#include "gui/consoles/console_binding.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

#include "gui/consoles/form_controls.h"

namespace qelmor::gui {

ConsoleBinding::ConsoleBinding(Console& console, const Controls& controls,
                               const QString& timer_name, Exchange exchange,
                               ShowResponse show_response, QWidget* owner)
    : QObject(owner),
      console(console),
      controls(controls),
      exchange(std::move(exchange)),
      show_response(std::move(show_response)),
      owner(owner),
      record(controls.record_edit),
      statistics_label(new QLabel(controls.record_edit->parentWidget())) {
  const QString statistics_name = QStringLiteral("线路统计/Line statistics");
  statistics_label->setObjectName(QStringLiteral("line_statistics"));
  statistics_label->setAccessibleName(statistics_name);
  statistics_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  controls.record_edit->installEventFilter(this);
  ShowStatistics();
  timer.setObjectName(timer_name);
  connect(&timer, &QTimer::timeout, this, [this] { Run(true); });
  connect(controls.send_button, &QPushButton::clicked, this, [this] { Run(false); });
  connect(controls.clear_button, &QPushButton::clicked, this, &ConsoleBinding::OnClear);
  connect(controls.continue_button, &QPushButton::clicked, this, &ConsoleBinding::OnContinue);
  connect(controls.stop_button, &QPushButton::clicked, this, &ConsoleBinding::OnStop);
}

void ConsoleBinding::Run(bool tick) {
  if (in_exchange) return;
  in_exchange = true;
  const ExchangeOutcome outcome = exchange(tick);
  in_exchange = false;
  Apply(outcome);
}

void ConsoleBinding::Apply(const ExchangeOutcome& outcome) {
  // The timer dies before any message: the box's event loop must not tick.
  if (outcome.loop_stopped) {
    timer.stop();
    controls.period_edit->setEnabled(true);
  }
  if (outcome.response_changed) show_response(outcome.response);
  if (outcome.recorded) record.LineAdded(console.record());
  ShowStatistics();
  if (!outcome.message.empty()) ShowHint(owner, outcome.message);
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

void ConsoleBinding::PlaceStatistics() {
  // The right two thirds of the row above the record, so the caption on its
  // left stays clear; a text too long for it is elided, the tooltip has it all.
  const QRect edit = controls.record_edit->geometry();
  const int height = statistics_label->fontMetrics().height();
  const QRect row(edit.x() + edit.width() / 3, edit.y() - height - 2,
                  edit.width() - edit.width() / 3, height);
  statistics_label->setGeometry(row);
  statistics_label->setText(statistics_label->fontMetrics().elidedText(
      statistics_label->toolTip(), Qt::ElideRight, row.width()));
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
  if (!console.Stop()) return;
  timer.stop();
  controls.period_edit->setEnabled(true);
}

}  // namespace qelmor::gui
