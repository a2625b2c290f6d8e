// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Custom data, template 334: one value, under the record's own label.

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace qelmor::gui {

class ValueDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ValueDialog(QWidget* parent = nullptr);

  void accept() override;

  QLabel* Label() const { return label; }
  QLineEdit* ValueEdit() const { return value_edit; }

  QString label_text;  // static 1031, set before the dialog runs
  QString value_text;  // edit 1000: the initial value, and the value after OK
  // Why a value is refused (empty: taken); OK keeps the dialog open until
  // the value is taken. Unset, any value is taken.
  std::function<std::u16string(const std::u16string& value)> value_problem;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* label;
  QLineEdit* value_edit;
  bool initialised = false;
};

}  // namespace qelmor::gui
