// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/custom_data_dialog_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/common/dialog_units.h"
#include "gui/common/message_box.h"

namespace qelmor::gui {

// Gives the custom-data dialogs their shared frame and placement. Positions and sizes are template
// coordinates that DialogUnits converts, and each control is named by its template id. Every
// dialog gets a fixed 237 by 132 size, its caption, and OK and Cancel buttons named "1" and "2"
// that accept and reject. A drop-down list keeps its own height rather than the template's.
// RefuseAnswer shows a non-empty problem as a hint, selects the edit's text and returns true so
// accept can stay open; an empty problem returns false.
void SetUpCustomDataDialog(QDialog* dialog, const DialogUnits& du) {
  const QString caption = QStringLiteral("自定义数据");
  dialog->setWindowTitle(caption);
  dialog->setAccessibleName(caption);
  dialog->setFixedSize(du.Size(237, 132));

  auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
  ok->setObjectName(QStringLiteral("1"));
  ok->setAccessibleName(ok->text());
  ok->setDefault(true);
  du.Place(ok, 49, 95, 50, 14);
  auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setAccessibleName(cancel->text());
  du.Place(cancel, 115, 95, 50, 14);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QLabel* AddTemplateStatic(QDialog* dialog, const DialogUnits& du, const QString& id,
                          const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, dialog);
  label->setAccessibleName(text);
  PlaceTemplateControl(label, du, id, x, y, w, h);
  return label;
}

void PlaceTemplateControl(QWidget* control, const DialogUnits& du, const QString& id, int x, int y,
                          int w, int h) {
  control->setObjectName(id);
  QRect rect = du.Rect(x, y, w, h);
  // The template's height of a drop-down list includes its open list.
  if (qobject_cast<QComboBox*>(control)) rect.setHeight(control->sizeHint().height());
  control->setGeometry(rect);
}

bool RefuseAnswer(QDialog* dialog, QLineEdit* edit, const std::u16string& problem) {
  if (problem.empty()) return false;
  ShowMessage(dialog, HintMessage(QString::fromStdU16String(problem)));
  edit->setFocus();
  edit->selectAll();
  return true;
}

}  // namespace qelmor::gui
