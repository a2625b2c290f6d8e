// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the two console forms.

#include <QString>

#include <initializer_list>
#include <string_view>

class QLineEdit;
class QScrollArea;
class QWidget;

namespace qelmor::gui {

// A form control is found by its template id (object name) and announced by
// the text of its caption or label (accessible name).
void Identify(QWidget* control, int id, const QString& accessible_name);

// Template widths were made for another font: widens each label or group
// box so its caption is never cut.
void KeepCaptionsWhole(std::initializer_list<QWidget*> controls);

// Like a form view, `form` scrolls in `scroll` when the view is smaller than
// it; `below` (the data panel) sits under it and takes no room while empty.
void PutFormInView(QWidget* view, QScrollArea* scroll, QWidget* form, QWidget* below);

// A period edit: digits only, scrolls horizontally, initial text "1000".
void SetUpPeriodEdit(QLineEdit* edit);

// A console message: caption "提示/Hint", information icon.
void ShowHint(QWidget* owner, std::u16string_view text);

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qelmor::gui
