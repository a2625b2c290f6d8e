// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Custom data, template 333: a new device address and a new baud rate.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace qelmor::gui {

class CloseUpComboBox;

class AddressBaudDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddressBaudDialog(QWidget* parent = nullptr);

  void accept() override;

  QLineEdit* AddressEdit() const { return address_edit; }
  CloseUpComboBox* BaudList() const { return baud_list; }

  QString new_address;  // edit 1000, after OK
  int baud_index = 2;   // entry of list 1030, taken when the list closes

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnCbnCloseupCombo();

  QLineEdit* address_edit;
  CloseUpComboBox* baud_list;
  bool initialised = false;
};

}  // namespace qelmor::gui
