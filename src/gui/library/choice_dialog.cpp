// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/choice_dialog.h"

#include <QLabel>

#include "gui/common/dialog_units.h"
#include "gui/library/close_up_combo_box.h"
#include "gui/library/custom_data_dialog_parts.h"
#include "library/option_list.h"

namespace qelmor::gui {

// Offers one drop-down list built on first show by splitting the incoming choice string with
// SplitOptionList, under a label set from label_text. The choice field is then replaced with the
// code of entry 0 through OptionCodeAt, and again with the current entry's code each time the list
// closes up, so keys on the closed list do not change it. The list's accessible name falls back to
// the window title when label_text is empty.
ChoiceDialog::ChoiceDialog(QWidget* parent) : QDialog(parent) {
  const DialogUnits du(font());
  label = AddTemplateStatic(this, du, QStringLiteral("1031"), QStringLiteral("新的波特率："), 22,
                            26, 208, 11);
  option_list = new CloseUpComboBox(this);
  label->setBuddy(option_list);
  PlaceTemplateControl(option_list, du, QStringLiteral("1030"), 22, 38, 97, 30);
  connect(option_list, &CloseUpComboBox::closedUp, this, &ChoiceDialog::OnCbnCloseupCombo);
  SetUpCustomDataDialog(this, du);
}

void ChoiceDialog::showEvent(QShowEvent* event) {
  if (!initialised) {
    initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void ChoiceDialog::OnInitDialog() {
  label->setText(label_text);
  label->setAccessibleName(label_text);
  option_list->setAccessibleName(label_text.isEmpty() ? windowTitle() : label_text);
  entries = qelmor::SplitOptionList(choice.toStdU16String());
  for (const std::u16string& entry : entries) {
    option_list->addItem(QString::fromStdU16String(entry));
  }
  // With no entry there is nothing to select, and the code is empty.
  option_list->setCurrentIndex(entries.empty() ? -1 : 0);
  choice = QString::fromStdU16String(qelmor::OptionCodeAt(entries, 0));
}

void ChoiceDialog::OnCbnCloseupCombo() {
  choice = QString::fromStdU16String(qelmor::OptionCodeAt(entries, option_list->currentIndex()));
}

}  // namespace qelmor::gui
