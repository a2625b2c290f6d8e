// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/value_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "gui/common/dialog_units.h"
#include "gui/library/custom_data_dialog_parts.h"

namespace qelmor::gui {

// The label gets placeholder text here; label_text is applied in showEvent, since callers fill it
// only after construction.
ValueDialog::ValueDialog(QWidget* parent) : QDialog(parent) {
  const DialogUnits du(font());
  label = AddTemplateStatic(this, du, QStringLiteral("1031"), QStringLiteral("新的地址："), 22, 25,
                            208, 11);
  value_edit = new QLineEdit(this);
  label->setBuddy(value_edit);
  PlaceTemplateControl(value_edit, du, QStringLiteral("1000"), 22, 38, 112, 12);
  AddTemplateStatic(this, du, {}, QStringLiteral("注：请按以上格式设置数据。"), 26, 64, 142, 13);
  SetUpCustomDataDialog(this, du);
}

void ValueDialog::showEvent(QShowEvent* event) {
  // Applied on the first show only, so showing the dialog again never overwrites what the user has
  // typed.
  if (!initialised) {
    initialised = true;
    label->setText(label_text);
    label->setAccessibleName(label_text);
    // An empty label still leaves the edit a name to be found by.
    value_edit->setAccessibleName(label_text.isEmpty() ? windowTitle() : label_text);
    value_edit->setText(value_text);
  }
  QDialog::showEvent(event);
}

void ValueDialog::accept() {
  // A non-empty problem keeps the dialog open through RefuseAnswer. value_text changes only when
  // the value is taken, so a cancelled dialog leaves the initial value in it.
  if (value_problem &&
      RefuseAnswer(this, value_edit, value_problem(value_edit->text().toStdU16String()))) {
    return;
  }
  value_text = value_edit->text();
  QDialog::accept();
}

}  // namespace qelmor::gui
