// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binds Send, Clear, Continue, Stop and the loop timer of a console form to
// its core console. The form says only how it reads its request and how a
// response is shown; everything else is the same for both consoles. The
// exchange itself runs on the port's worker: the window stays live, and the
// outcome is applied here when it arrives.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>

#include "consoles/console.h"
#include "consoles/exchange_turns.h"
#include "gui/consoles/record_edit.h"
#include "gui/consoles/stale_reply_mark.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qelmor {
class PortSession;
}

namespace qelmor::gui {

class WindowInbox;

// The Send button's text while its console's exchange is on its way.
QString SendBusyText();

class ConsoleBinding : public QObject {
 public:
  struct Controls {
    QPushButton* send_button;
    QPushButton* clear_button;
    QPushButton* continue_button;
    QPushButton* stop_button;
    QLineEdit* period_edit;
    QPlainTextEdit* record_edit;
    QWidget* response_edit;
  };
  // The form's current input for a Send (tick false) or a loop tick (tick true).
  using ReadRequest = std::function<ConsoleRequest(bool tick)>;
  using ShowResponse = std::function<void(const std::u16string& response)>;

  // `owner` parents the messages; `timer_name` names the loop timer. The
  // exchanges' line steps run through `session`.
  ConsoleBinding(Console& console, PortSession& session, const Controls& controls,
                 const QString& timer_name, ReadRequest read_request,
                 ShowResponse show_response, QWidget* owner);

  // An exchange of this console is on its way (the Send button says so).
  bool busy() const { return turns.busy(); }
  bool loop_running() const { return console.loop_running(); }
  // Puts a note on top of the record (the port went, came back).
  void AddNote(const std::u16string& text);
  // The response edit was emptied: no reply of an earlier command is shown.
  void ResponseCleared() { stale_reply.Set(false); }
  const StaleReplyMark& StaleReply() const { return stale_reply; }
  // Called when an exchange found the port's device gone; the window then
  // closes the port or waits for the device.
  // Called with why the device went, when it can say (UTF-8; else empty).
  void SetPortGoneHandler(std::function<void(const std::string& detail)> handler) {
    port_gone = std::move(handler);
  }

  // The line statistics, on the record's caption row after the caption (the
  // record fills the pane to its bottom), up to the record's right edge.
  QLabel* StatisticsLabel() const { return statistics_label; }
  // A text too long for its row breaks between its items onto up to `lines`
  // lines, growing upward from the record; what still does not fit is cut
  // (the tooltip has it all).
  void SetStatisticsLines(int lines);
  int StatisticsLineHeight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowStatistics();
  void PlaceStatistics();
  void Start(bool tick);
  void Done(const ConsoleRequest& request, const LineResult& line);
  void EndTurn();
  void Apply(const ExchangeOutcome& outcome);
  void ShowBusy(bool busy);
  void OnClear();
  void OnContinue();
  void OnStop();

  Console& console;
  PortSession& session;
  Controls controls;
  ReadRequest read_request;
  ShowResponse show_response;
  QWidget* owner;
  RecordEdit record;
  StaleReplyMark stale_reply;
  QLabel* statistics_label;
  QLabel* record_caption = nullptr;  // the label whose buddy is the record
  int statistics_lines = 2;
  QTimer timer;
  ExchangeTurns turns;
  WindowInbox* inbox;
  QString send_text;
  std::function<void(const std::string& detail)> port_gone;
};

}  // namespace qelmor::gui
