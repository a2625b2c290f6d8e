// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/address_baud_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "gui/common/dialog_units.h"
#include "gui/library/close_up_combo_box.h"
#include "gui/library/custom_data_dialog_parts.h"
#include "library/prepare_command.h"

namespace qelmor::gui {

// Asks for a new device address in a line edit and a baud rate from seven rates, 2400 to 115200,
// in a fixed-size dialog laid out in dialog units. On first show the edit gets "01" and the list
// its third entry, 9600 baud. baud_index is read from the list only when it closes up, so a change
// made by keys on the closed list is not handed back. accept checks the address with
// NewAddressProblem; a problem is shown and the dialog stays open with the edit selected,
// otherwise the text goes to new_address.
AddressBaudDialog::AddressBaudDialog(QWidget* parent) : QDialog(parent) {
  const DialogUnits du(font());
  AddTemplateStatic(this, du, {}, QStringLiteral("此设置需要连接缺省配置线："), 10, 10, 105, 8);
  QLabel* address_label = AddTemplateStatic(
      this, du, {}, QStringLiteral("新的地址：(格式是2位的16进制)"), 22, 28, 173, 11);
  address_edit = new QLineEdit(this);
  address_edit->setAccessibleName(address_label->text());
  address_label->setBuddy(address_edit);
  PlaceTemplateControl(address_edit, du, QStringLiteral("1000"), 22, 41, 70, 12);

  QLabel* baud_label =
      AddTemplateStatic(this, du, {}, QStringLiteral("新的波特率："), 22, 61, 173, 11);
  baud_list = new CloseUpComboBox(this);
  baud_list->addItems({QStringLiteral("2400 baud"), QStringLiteral("4800 baud"),
                       QStringLiteral("9600 baud"), QStringLiteral("19200 baud"),
                       QStringLiteral("38400 baud"), QStringLiteral("57600 baud"),
                       QStringLiteral("115200 baud")});
  baud_list->setAccessibleName(baud_label->text());
  baud_label->setBuddy(baud_list);
  PlaceTemplateControl(baud_list, du, QStringLiteral("1030"), 22, 73, 70, 30);
  connect(baud_list, &CloseUpComboBox::closedUp, this, &AddressBaudDialog::OnCbnCloseupCombo);

  SetUpCustomDataDialog(this, du);
}

void AddressBaudDialog::showEvent(QShowEvent* event) {
  if (!initialised) {
    initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void AddressBaudDialog::OnInitDialog() {
  new_address = QStringLiteral("01");
  address_edit->setText(new_address);
  baud_list->setCurrentIndex(2);
}

void AddressBaudDialog::OnCbnCloseupCombo() {
  baud_index = baud_list->currentIndex();
}

void AddressBaudDialog::accept() {
  if (RefuseAnswer(this, address_edit,
                   qelmor::NewAddressProblem(address_edit->text().toStdU16String()))) {
    return;
  }
  new_address = address_edit->text();
  QDialog::accept();
}

}  // namespace qelmor::gui
