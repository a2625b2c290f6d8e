// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Custom data, template 335: one entry of the record's option list.

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QLabel;

namespace qelmor::gui {

class CloseUpComboBox;

class ChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ChoiceDialog(QWidget* parent = nullptr);

  QLabel* Label() const { return label; }
  CloseUpComboBox* OptionList() const { return option_list; }

  // Before the dialog runs: the option list; afterwards the chosen entry's
  // code, taken when the dialog opens and each time the list closes.
  QString choice;
  QString label_text;  // static 1031

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnCbnCloseupCombo();

  QLabel* label;
  CloseUpComboBox* option_list;
  std::vector<std::u16string> entries;
  bool initialised = false;
};

}  // namespace qelmor::gui
