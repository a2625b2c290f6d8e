// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/consoles/form_controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "gui/common/dialog_units.h"
#include "gui/common/message_box.h"
#include "gui/consoles/control_ids.h"

namespace qelmor::gui {

// The scroll area resizes the form to its viewport, so the form's minimum size alone decides when
// scroll bars appear; the form is parented to the scroll area here.
void PutFormInView(QWidget* view, QScrollArea* scroll, QWidget* form, QWidget* below) {
  scroll->setObjectName(QStringLiteral("form_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(form);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  // The form takes what the panel below does not need.
  layout->addWidget(scroll, 1);
  layout->addWidget(below);
}

void Identify(QWidget* control, int id, const QString& accessible_name) {
  control->setObjectName(ControlName(id));
  control->setAccessibleName(accessible_name);
}

// With kPixels, x and y are taken as pixels unchanged and only width and height go through the
// units; with kDialogUnits all four are converted.
void PlaceForm(const DialogUnits& units, std::initializer_list<FormPlacement> placements,
               FormPositions positions) {
  for (const FormPlacement& p : placements) {
    p.control->setGeometry(positions == FormPositions::kPixels
                               ? QRect(QPoint(p.x, p.y), units.Size(p.width, p.height))
                               : units.Rect(p.x, p.y, p.width, p.height));
  }
}

// A control that is neither a label nor a group box keeps `needed` at 0 and is left alone; a
// control is only ever widened, never narrowed.
void KeepCaptionsWhole(std::initializer_list<QWidget*> controls) {
  for (QWidget* control : controls) {
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      needed = label->sizeHint().width();
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
      // The title sits inside the main window with a small indent on both sides.
      needed = group->fontMetrics().horizontalAdvance(group->title()) + 20;
    }
    if (needed > control->width()) control->resize(needed, control->height());
  }
}

// Example: 10 lines at a line spacing of 16, a document margin of 4 and no contents margins gives
// 160 + 8 + 0 + 0 + 2 = 170 pixels.
int RecordHeightFor(const QPlainTextEdit* record, int lines) {
  const QMargins margins = record->contentsMargins();
  return lines * record->fontMetrics().lineSpacing() +
         static_cast<int>(std::ceil(2 * record->document()->documentMargin())) + margins.top() +
         margins.bottom() + 2;
}

// The early return also avoids dividing by zero when the two tops meet. Example: short_top 200,
// tall_top 300, room 500, record_height 250 clamps the top to 250, giving (250 - 200) / 100 = 0.5.
double Openness(int room, int tall_top, int short_top, int record_height) {
  if (tall_top <= short_top) return 1.0;
  const int top = std::clamp(room - record_height, short_top, tall_top);
  return static_cast<double>(top - short_top) / (tall_top - short_top);
}

// Example: Between(60, 107, 0.5) is 60 + lround(23.5), and lround rounds the half away from zero,
// so 60 + 24 = 84.
int Between(int short_value, int tall_value, double openness) {
  return short_value + static_cast<int>(std::lround((tall_value - short_value) * openness));
}

namespace {

// Digits only, checked by hand: a regular expression here would load and
// compile PCRE at start-up for two edit boxes.
class DigitsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // An empty input passes all_of and is Acceptable, so the edit can be emptied; any other
  // character makes the whole input Invalid and the edit refuses it. The length is not limited
  // here.
  State validate(QString& input, int&) const override {
    const bool digits = std::all_of(input.cbegin(), input.cend(),
                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? Acceptable : Invalid;
  }
};

}  // namespace

// The validator is a child of the edit and goes when the edit goes.
void SetUpPeriodEdit(QLineEdit* edit) {
  edit->setValidator(new DigitsValidator(edit));
  edit->setText(QStringLiteral("1000"));
}

void ShowHint(QWidget* owner, std::u16string_view text) {
  ShowMessage(owner, HintMessage(ToQString(text)));
}

}  // namespace qelmor::gui
