#pragma once
// Binds Send, Clear, Continue, Stop and the loop timer of a console form to
// its core console. The form says only how one exchange reads its edits and
// how a response is shown; everything else is the same for both consoles.

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

#include "consoles/console.h"
#include "gui/consoles/record_edit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qelmor::gui {

class ConsoleBinding : public QObject {
 public:
  struct Controls {
    QPushButton* send_button;
    QPushButton* clear_button;
    QPushButton* continue_button;
    QPushButton* stop_button;
    QLineEdit* period_edit;
    QPlainTextEdit* record_edit;
  };
  // One Send (tick false) or loop tick (tick true) with the form's current input.
  using Exchange = std::function<ExchangeOutcome(bool tick)>;
  using ShowResponse = std::function<void(const std::u16string& response)>;

  // `owner` parents the messages; `timer_name` names the loop timer.
  ConsoleBinding(Console& console, const Controls& controls, const QString& timer_name,
                 Exchange exchange, ShowResponse show_response, QWidget* owner);

  // The line statistics, on the record's caption row (the record fills the
  // pane to its bottom) up to its right edge.
  QLabel* StatisticsLabel() const { return statistics_label; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowStatistics();
  void PlaceStatistics();
  void Run(bool tick);
  void Apply(const ExchangeOutcome& outcome);
  void OnClear();
  void OnContinue();
  void OnStop();

  Console& console;
  Controls controls;
  Exchange exchange;
  ShowResponse show_response;
  QWidget* owner;
  RecordEdit record;
  QLabel* statistics_label;
  QTimer timer;
  // An exchange may run a nested event loop (the poll-count box); a tick or a
  // click arriving then must not start a second exchange on the port.
  bool in_exchange = false;
};

}  // namespace qelmor::gui
