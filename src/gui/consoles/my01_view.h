#pragma once
// The character-protocol console: binds the form of template 310 and timer
// 10 to the core console, which holds every rule.

#include <QTimer>
#include <QWidget>

#include <string>

#include "consoles/character_console.h"
#include "gui/consoles/record_edit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

class Cmy01View : public QWidget {
  Q_OBJECT

 public:
  // Builds the form and runs its initial update.
  explicit Cmy01View(qelmor::CComPort& port, QWidget* parent = nullptr);

  // Puts a library command into the command edit and empties the response;
  // sends nothing and leaves the record alone.
  void ShowCommand(const std::u16string& command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitialUpdate();
  // The edits follow the visible area (the client area without scroll bars).
  void SizeEdits();

  void OnSend();
  void OnClear();
  void OnContinue();
  void OnStop();
  void OnTimer();
  void Apply(const qelmor::ExchangeOutcome& outcome);

  qelmor::CharacterConsole console;
  QScrollArea* scroll;
  QWidget* form;
  QLabel* command_label;
  QLineEdit* command_edit;
  QLabel* response_label;
  QLineEdit* response_edit;
  QPlainTextEdit* record_edit;
  QPushButton* send_button;
  QPushButton* clear_button;
  QPushButton* continue_button;
  QPushButton* stop_button;
  QLabel* record_label;
  QLineEdit* period_edit;
  QGroupBox* period_group;
  QLabel* unit_label;
  qelmor::gui::RecordEdit record;
  QTimer timer;
  // An exchange may run a nested event loop (the poll-count box); a tick or a
  // click arriving then must not start a second exchange on the port.
  bool in_exchange = false;
};
