// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small dialogs of the register table: a poll (slave, area, start,
// quantity, period, on/off, name) and a row (address, name, type, order,
// width, scale, offset, unit). OK is refused, with the reason shown, while
// what was typed would not make a poll that runs.

#include <QDialog>

#include <vector>

#include "consoles/poll.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace qelmor::gui {

class PollDialog : public QDialog {
  Q_OBJECT

 public:
  // `poll` is shown; its rows are kept and checked against the new range.
  PollDialog(const Poll& poll, QWidget* parent);
  // What the dialog holds now; `problem` gets why it cannot run.
  Poll Edited(QString* problem) const;
  void accept() override;

  QLineEdit* name_edit;
  QSpinBox* slave_box;
  QComboBox* function_box;
  QSpinBox* start_box;
  QSpinBox* quantity_box;
  QSpinBox* period_box;
  QCheckBox* enabled_box;
  QCheckBox* multiple_box;
  QLabel* problem_label;

 private:
  Poll original;
};

// The typed edit of a writable row: the value as the row shows it (its type,
// order, scale and offset taken back off by EncodeValue), its range shown,
// refused while out of range.
class WriteDialog : public QDialog {
  Q_OBJECT

 public:
  WriteDialog(const PollRow& row, const QString& shown_address, const QString& current,
              QWidget* parent);
  // The registers to write (empty while refused); `problem` says why.
  std::vector<uint16_t> Words(QString* problem) const;
  void accept() override;

  QLineEdit* value_edit;
  QLabel* range_label;
  QLabel* problem_label;

 private:
  PollRow row;
};

class RowDialog : public QDialog {
  Q_OBJECT

 public:
  // `row` of `poll` is shown (a new one is NextRow's).
  RowDialog(const Poll& poll, size_t row_index, const PollRow& row, QWidget* parent);
  PollRow Edited(QString* problem) const;
  void accept() override;

  QLineEdit* name_edit;
  QSpinBox* address_box;
  QComboBox* type_box;
  QComboBox* order_box;
  QSpinBox* registers_box;
  QLineEdit* scale_edit;
  QLineEdit* offset_edit;
  QLineEdit* unit_edit;
  QLabel* problem_label;

 private:
  Poll poll;
  size_t row_index;
};

// The dialogs' OK/Cancel, their problem line, and a control named for the
// screen reader with its tooltip.
QLabel* AddProblemLine(QDialog& dialog, QFormLayout& form);
QDialogButtonBox* AddDialogButtons(QDialog& dialog, QFormLayout& form);
void Describe(QWidget* control, const QString& name, const QString& tip);

}  // namespace qelmor::gui
