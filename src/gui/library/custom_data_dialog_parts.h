// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the three custom-data dialogs share: caption, size, the OK and
// Cancel buttons, and placing controls by template id.

#include <QString>

#include <string>

class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace qelmor::gui {

class DialogUnits;

// Caption "自定义数据", 237 x 132 dialog units, OK (id 1, default) and
// Cancel (id 2) at the bottom.
void SetUpCustomDataDialog(QDialog* dialog, const DialogUnits& du);

// A static text; `id` empty for the template's unnamed statics.
QLabel* AddTemplateStatic(QDialog* dialog, const DialogUnits& du, const QString& id,
                          const QString& text, int x, int y, int w, int h);

// Places a control at the template's rectangle; a drop-down list keeps the
// height of its closed field.
void PlaceTemplateControl(QWidget* control, const DialogUnits& du, const QString& id, int x, int y,
                          int w, int h);

// On OK: when `problem` is not empty the answer typed in `edit` is refused,
// the dialog stays open with the problem told and the text selected for
// correction, and true is returned.
bool RefuseAnswer(QDialog* dialog, QLineEdit* edit, const std::u16string& problem);

}  // namespace qelmor::gui
