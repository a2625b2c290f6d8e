// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the two console forms.

#include <QString>

#include <initializer_list>
#include <string_view>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace qelmor::gui {

class DialogUnits;

// A form control is found by its template id (object name) and announced by
// the text of its caption or label (accessible name).
void Identify(QWidget* control, int id, const QString& accessible_name);

// A control's rectangle in its form's template: x, y, width, height.
struct FormPlacement {
  QWidget* control;
  int x, y, width, height;
};

// Where the placements' positions are counted: in dialog units as the
// template has them, or in pixels where the console moved its controls to
// fixed spots. Sizes are always in dialog units.
enum class FormPositions { kDialogUnits, kPixels };

// Gives each control its rectangle.
void PlaceForm(const DialogUnits& units, std::initializer_list<FormPlacement> placements,
               FormPositions positions);

// Template widths were made for another font: widens each label or group
// box so its caption is never cut.
void KeepCaptionsWhole(std::initializer_list<QWidget*> controls);

// Like a form view, `form` scrolls in `scroll` when the view is smaller than
// it; `below` (the data panel) sits under it and takes no room while empty.
void PutFormInView(QWidget* view, QScrollArea* scroll, QWidget* form, QWidget* below);

// A view short of height closes its form up before the record gets fewer
// than this many lines; only then does the form scroll.
inline constexpr int kRecordLines = 10;

// The height at which `record` shows `lines` whole lines.
int RecordHeightFor(const QPlainTextEdit* record, int lines);

// How far a form stays open: 1 when `room` (the view's height less the
// margin under the record) leaves the record `record_height` below its
// template top `tall_top`, down to 0 when the record's top must rise to its
// closest, `short_top`.
double Openness(int room, int tall_top, int short_top, int record_height);

// A position or size between its closed-up and its template value.
int Between(int short_value, int tall_value, double openness);

// A period edit: digits only, scrolls horizontally, initial text "1000".
void SetUpPeriodEdit(QLineEdit* edit);

// A console message: caption "提示/Hint", information icon.
void ShowHint(QWidget* owner, std::u16string_view text);

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qelmor::gui
