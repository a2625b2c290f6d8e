// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/read_timing_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/common/dialog_units.h"
#include "gui/common/message_box.h"

namespace qelmor::gui {

namespace {

// The template in dialog units, widened as a whole when this font's texts
// are wider than the template's font allowed for, so no text is cut.
class TemplateLayout {
 public:
  // Holds the font's dialog-unit converter; the scale starts at 1.0, which keeps the template's
  // own widths.
  explicit TemplateLayout(const QFont& font) : units(font) {}

  // Raises the scale so the control's preferred width fits its template width. The scale never
  // falls, so the widest need wins: a label 26 units wide that comes to 39 px but wants 48 px
  // lifts the scale to about 1.23.
  void Widen(const QWidget* control, int template_width) {
    const double needed = control->sizeHint().width();
    // The qMax(1, ...) keeps a template width that converts to 0 px from dividing by zero.
    scale = qMax(scale, needed / qMax(1, units.X(template_width)));
  }
  // Only x positions and widths are scaled; y positions and heights keep the converter's values.
  QRect Rect(int x, int y, int w, int h) const {
    // The width is the difference of the two scaled edges rather than a scaled width, so controls
    // that meet in the template still meet after rounding. With units.X(15)=22, units.X(41)=61 and
    // scale 1.5, the left edge is 33, the right 92 and the width 59.
    return {Scaled(x), units.Y(y), Scaled(x + w) - Scaled(x), units.Y(h)};
  }
  QSize Size(int w, int h) const { return {Scaled(w), units.Y(h)}; }

 private:
  int Scaled(int x) const { return static_cast<int>(units.X(x) * scale + 0.5); }

  DialogUnits units;
  double scale = 1.0;
};

struct Placed {
  QWidget* control;
  int x, y, w, h;
};

void Warn(QWidget* owner, const QString& text) {
  ShowMessage(owner, {text, QStringLiteral("qelmor"), MessageIcon::kWarning, {}});
}

}  // namespace

// fast_read and response_timeout_ms start from their member defaults; a caller changes them with
// SetFastRead after construction.
ReadTimingDialog::ReadTimingDialog(int first_wait_value, int poll_interval_value,
                                   int max_polls_value, bool show_poll_count_value, QWidget* parent)
    : QDialog(parent),
      first_wait_ms(first_wait_value),
      poll_interval_ms(poll_interval_value),
      max_polls(max_polls_value),
      show_poll_count(show_poll_count_value) {
  const QString caption = QStringLiteral("串口的高级设置");
  setWindowTitle(caption);
  setAccessibleName(caption);

  // Created in template order: the group boxes first, so the texts placed
  // over them stay on top.
  auto* info = new QGroupBox(QStringLiteral("信息"), this);
  auto* settings = new QGroupBox(QStringLiteral("设置"), this);
  auto text = [this](const QString& shown) {
    auto* label = new QLabel(shown, this);
    label->setAccessibleName(shown);
    return label;
  };
  QLabel* first_wait_label = text(QStringLiteral("time1:"));
  QLabel* poll_interval_label = text(QStringLiteral("time2:"));
  QLabel* max_polls_label = text(QStringLiteral("max_num:"));
  // Each edit takes its label's text as its accessible name and becomes the label's buddy.
  auto edit = [this](QLabel* label) {
    auto* line = new QLineEdit(this);
    line->setAccessibleName(label->text());
    label->setBuddy(line);
    return line;
  };
  first_wait_edit = edit(first_wait_label);
  poll_interval_edit = edit(poll_interval_label);
  max_polls_edit = edit(max_polls_label);
  show_poll_count_check = new QCheckBox(QStringLiteral("显示 i"), this);
  // The fast read, an addition below the template's controls.
  fast_read_check = new QCheckBox(QStringLiteral("快速读取/Fast read"), this);
  fast_read_check->setToolTip(
      QStringLiteral("回复完整即结束交换/End each exchange as soon as its reply is complete"));
  QLabel* response_timeout_label = text(QStringLiteral("超时/Time-out ms:"));
  response_timeout_label->setToolTip(
      QStringLiteral("快速读取时无回复的等待/How long a fast read waits for a silent device"));
  response_timeout_edit = edit(response_timeout_label);
  response_timeout_edit->setToolTip(response_timeout_label->toolTip());
  fast_read_check->setAccessibleName(fast_read_check->text());
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{show_poll_count_check, ok, cancel}) {
    button->setAccessibleName(button->text());
  }
  info->setAccessibleName(info->title());
  settings->setAccessibleName(settings->title());
  ok->setDefault(true);

  // The picture of the read loop.
  const Placed placements[] = {
      {info, 7, 7, 114, 93},
      {settings, 130, 7, 114, 93},
      // The lines start under the group box's title and frame, not across them.
      {text(QStringLiteral("Write( )")), 15, 20, 26, 8},
      {text(QStringLiteral("Sleep(time1)")), 15, 33, 41, 8},
      {text(QStringLiteral("for (i = 0; i < max_num; i++) ")), 15, 46, 97, 8},
      {text(QStringLiteral("Sleep(time2)")), 27, 59, 41, 8},
      {text(QStringLiteral("GetCom( )")), 28, 72, 34, 8},
      {text(QStringLiteral("Read( )")), 15, 85, 25, 8},
      {first_wait_label, 150, 33, 21, 8},
      {poll_interval_label, 150, 50, 21, 8},
      {max_polls_label, 137, 67, 34, 8},
      {first_wait_edit, 182, 30, 40, 14},
      {poll_interval_edit, 182, 47, 40, 14},
      {max_polls_edit, 182, 64, 40, 14},
      {show_poll_count_check, 157, 85, 35, 10},
      {ok, 76, 104, 50, 14},
      {cancel, 130, 104, 50, 14},
      {fast_read_check, 7, 124, 100, 10},
      {response_timeout_label, 112, 125, 66, 8},
      {response_timeout_edit, 182, 122, 40, 14},
  };
  // Two passes are needed: the scale must be final before any control is placed, or earlier
  // controls would keep a smaller scale than later ones.
  TemplateLayout layout(font());
  for (const Placed& p : placements) {
    // Only labels and check boxes are measured, since their texts must show whole; edits, buttons
    // and group boxes simply follow the scale.
    if (qobject_cast<QLabel*>(p.control) || qobject_cast<QCheckBox*>(p.control))
      layout.Widen(p.control, p.w);
  }
  for (const Placed& p : placements) p.control->setGeometry(layout.Rect(p.x, p.y, p.w, p.h));
  // The whole dialog, including the fast-read row below the template, grows by the same scale.
  setFixedSize(layout.Size(251, 142));

  connect(ok, &QPushButton::clicked, this, &ReadTimingDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ReadTimingDialog::reject);
  setTabOrder(first_wait_edit, poll_interval_edit);
  setTabOrder(poll_interval_edit, max_polls_edit);
  setTabOrder(max_polls_edit, show_poll_count_check);
  setTabOrder(show_poll_count_check, fast_read_check);
  setTabOrder(fast_read_check, response_timeout_edit);
  setTabOrder(response_timeout_edit, ok);
  setTabOrder(ok, cancel);

  first_wait_edit->setText(QString::number(first_wait_ms));
  poll_interval_edit->setText(QString::number(poll_interval_ms));
  max_polls_edit->setText(QString::number(max_polls));
  show_poll_count_check->setChecked(show_poll_count);
  SetFastRead(fast_read, response_timeout_ms);
  // The first field starts focused and selected, so typing replaces its value.
  first_wait_edit->setFocus();
  first_wait_edit->selectAll();
}

// Updates both the members and the two controls; otherwise the members change only in accept.
void ReadTimingDialog::SetFastRead(bool on, int timeout_ms) {
  fast_read = on;
  response_timeout_ms = timeout_ms;
  fast_read_check->setChecked(on);
  response_timeout_edit->setText(QString::number(timeout_ms));
}

// value is written only on success; on failure the caller's variable keeps what it had.
bool ReadTimingDialog::ExchangeInt(QLineEdit* edit, qelmor::IntRange range, int& value) {
  const int low = range.min;
  const int high = range.max;
  // Built once for all calls. It allows a sign and surrounding blanks, so " 42 " and "-5" pass,
  // while "4.2", "1e3" and an empty field fail here.
  static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
  const QString text = edit->text();
  QString warning;
  if (!integer.match(text).hasMatch()) {
    warning = QStringLiteral("请输入一个整数。");
  } else {
    bool fits = false;
    // fits is false when the digits overflow a qlonglong; that case gets the range warning rather
    // than the integer one.
    const qlonglong number = text.trimmed().toLongLong(&fits);
    // Both ends are inclusive: with a range of 10 to 1000, both 10 and 1000 are taken, while 1001
    // warns and names both bounds.
    if (fits && number >= low && number <= high) {
      value = static_cast<int>(number);
      return true;
    }
    warning = QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(low).arg(high);
  }
  Warn(this, warning);
  edit->setFocus();
  edit->selectAll();
  return false;
}

// All four fields are parsed into locals first, so a failure on any field leaves every member
// unchanged and the dialog open.
void ReadTimingDialog::accept() {
  int new_first_wait_ms = 0;
  int new_poll_interval_ms = 0;
  int new_max_polls = 0;
  if (!ExchangeInt(first_wait_edit, qelmor::kFirstWaitRange, new_first_wait_ms)) return;
  if (!ExchangeInt(poll_interval_edit, qelmor::kPollIntervalRange, new_poll_interval_ms)) return;
  if (!ExchangeInt(max_polls_edit, qelmor::kMaxPollsRange, new_max_polls)) return;
  int new_response_timeout_ms = 0;
  // The time-out field is checked even when fast read is off, so a bad value there still blocks
  // OK.
  if (!ExchangeInt(response_timeout_edit, qelmor::kResponseTimeoutRange, new_response_timeout_ms)) {
    return;
  }
  // Members are written only after every field has passed; QDialog::accept then closes the dialog
  // with Accepted.
  fast_read = fast_read_check->isChecked();
  response_timeout_ms = new_response_timeout_ms;
  first_wait_ms = new_first_wait_ms;
  poll_interval_ms = new_poll_interval_ms;
  max_polls = new_max_polls;
  show_poll_count = show_poll_count_check->isChecked();
  QDialog::accept();
}

}  // namespace qelmor::gui
