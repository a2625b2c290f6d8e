#include "gui/consoles/console_binding.h"

#include <QLineEdit>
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
      record(controls.record_edit) {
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
  if (!outcome.message.empty()) ShowHint(owner, outcome.message);
}

void ConsoleBinding::OnClear() {
  console.Clear();
  record.Rewrite(console.record());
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
