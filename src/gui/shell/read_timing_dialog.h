// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "串口的高级设置": the read timing of the character exchange. The left group
// pictures the read loop; the right one edits its three numbers, each checked
// against its range when the user presses OK.

#include <QDialog>

#include "serial/serial_port.h"

class QCheckBox;
class QLineEdit;

namespace qelmor::gui {

class ReadTimingDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the four values as given; the caller copies them back after OK.
  ReadTimingDialog(int first_wait_ms, int poll_interval_ms, int max_polls, bool show_poll_count,
                   QWidget* parent = nullptr);

  // Checks the fields in order; the first bad one gets a warning and the
  // focus, and the dialog stays open. Otherwise the values are taken.
  void accept() override;

  QLineEdit* FirstWaitEdit() const { return first_wait_edit; }
  QLineEdit* PollIntervalEdit() const { return poll_interval_edit; }
  QLineEdit* MaxPollsEdit() const { return max_polls_edit; }
  QCheckBox* ShowPollCountCheck() const { return show_poll_count_check; }
  QCheckBox* FastReadCheck() const { return fast_read_check; }
  QLineEdit* ResponseTimeoutEdit() const { return response_timeout_edit; }

  // The fast read's two values, shown under the template's controls.
  void SetFastRead(bool on, int timeout_ms);

  int first_wait_ms;
  int poll_interval_ms;
  int max_polls;
  bool show_poll_count;
  bool fast_read = false;
  int response_timeout_ms = 100;

 private:
  // The field's value when it is an integer in [low, high]; otherwise warns,
  // focuses the field and returns false.
  bool ExchangeInt(QLineEdit* edit, qelmor::IntRange range, int& value);

  QLineEdit* first_wait_edit;
  QLineEdit* poll_interval_edit;
  QLineEdit* max_polls_edit;
  QCheckBox* show_poll_count_check;
  QCheckBox* fast_read_check;
  QLineEdit* response_timeout_edit;
};

}  // namespace qelmor::gui
