/*
 * Builds the advanced serial dialog from a fixed template in dialog units: a left group of labels
 * drawing the read loop, and a right group with three line edits and a check box for its numbers.
 * A TemplateLayout measures the labels and the check box, derives one horizontal scale so none is
 * cut, and places every control from the placement table. The constructor fills the fields from
 * the values given; accept runs ExchangeInt on each field in turn and copies all four values into
 * the public members only when every field passes.
 */
#include "gui/shell/com_senior_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/common/dialog_units.h"
#include "gui/common/message_box.h"

namespace {

using qelmor::gui::DialogUnits;

// The template in dialog units, widened as a whole when this font's texts
// are wider than the template's font allowed for, so no text is cut.
class TemplateLayout {
 public:
  explicit TemplateLayout(const QFont& font) : units(font) {}

  // Raises the scale to the ratio of the control's preferred width to its template width; the
  // scale only grows, so the widest ratio wins. For example, if the template width comes to 146 px
  // and the text needs 175 px, the scale becomes about 1.2.
  void Widen(const QWidget* control, int template_width) {
    const double needed = control->sizeHint().width();
    // qMax(1, ...) keeps a zero template width from dividing by zero.
    scale = qMax(scale, needed / qMax(1, units.X(template_width)));
  }
  QRect Rect(int x, int y, int w, int h) const {
    // The width is the difference of the scaled edges, not a scaled width, so controls that meet
    // in the template still meet after rounding; heights take the plain vertical units.
    return {Scaled(x), units.Y(y), Scaled(x + w) - Scaled(x), units.Y(h)};
  }
  QSize Size(int w, int h) const { return {Scaled(w), units.Y(h)}; }

 private:
  // Adding 0.5 before truncating rounds to the nearest pixel for the non-negative positions used
  // here.
  int Scaled(int x) const { return static_cast<int>(units.X(x) * scale + 0.5); }

  DialogUnits units;
  double scale = 1.0;
};

// One row of the template: a control and its rectangle in dialog units.
struct Placed {
  QWidget* control;
  int x, y, w, h;
};

void Warn(QWidget* owner, const QString& text) {
  qelmor::gui::ShowMessage(owner,
                           {text, QStringLiteral("qelmor"), qelmor::gui::MessageIcon::Warning, {}});
}

}  // namespace

CCOM_SeniorDlg::CCOM_SeniorDlg(int time1_value, int time2_value, int max_num_value,
                               int show_i_value, QWidget* parent)
    : QDialog(parent),
      time1(time1_value),
      time2(time2_value),
      max_num(max_num_value),
      show_i(show_i_value) {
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
  QLabel* time1_label = text(QStringLiteral("time1:"));
  QLabel* time2_label = text(QStringLiteral("time2:"));
  QLabel* max_num_label = text(QStringLiteral("max_num:"));
  auto edit = [this](QLabel* label) {
    auto* line = new QLineEdit(this);
    line->setAccessibleName(label->text());
    label->setBuddy(line);
    return line;
  };
  time1_edit = edit(time1_label);
  time2_edit = edit(time2_label);
  max_num_edit = edit(max_num_label);
  show_i_check = new QCheckBox(QStringLiteral("显示 i"), this);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{show_i_check, ok, cancel}) {
    button->setAccessibleName(button->text());
  }
  info->setAccessibleName(info->title());
  settings->setAccessibleName(settings->title());
  ok->setDefault(true);

  // The picture of the read loop.
  const Placed placements[] = {
      {info, 7, 7, 114, 93},
      {settings, 130, 7, 114, 93},
      {text(QStringLiteral("Write( )")), 15, 15, 26, 8},
      {text(QStringLiteral("Sleep(time1)")), 15, 29, 41, 8},
      {text(QStringLiteral("for (i = 0; i < max_num; i++) ")), 15, 43, 97, 8},
      {text(QStringLiteral("Sleep(time2)")), 27, 57, 41, 8},
      {text(QStringLiteral("GetCom( )")), 28, 71, 34, 8},
      {text(QStringLiteral("Read( )")), 15, 85, 25, 8},
      {time1_label, 150, 33, 21, 8},
      {time2_label, 150, 50, 21, 8},
      {max_num_label, 137, 67, 34, 8},
      {time1_edit, 182, 30, 40, 14},
      {time2_edit, 182, 47, 40, 14},
      {max_num_edit, 182, 64, 40, 14},
      {show_i_check, 157, 85, 35, 10},
      {ok, 76, 104, 50, 14},
      {cancel, 130, 104, 50, 14},
  };
  TemplateLayout layout(font());
  for (const Placed& p : placements) {
    // Only the labels and the check box drive the scale; edits and buttons take whatever width
    // they get.
    if (qobject_cast<QLabel*>(p.control) || p.control == show_i_check) layout.Widen(p.control, p.w);
  }
  for (const Placed& p : placements) p.control->setGeometry(layout.Rect(p.x, p.y, p.w, p.h));
  // The dialog's size uses the same scale, so the widened template still fits, and it is fixed so
  // the layout cannot be stretched.
  setFixedSize(layout.Size(251, 133));

  connect(ok, &QPushButton::clicked, this, &CCOM_SeniorDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCOM_SeniorDlg::reject);
  setTabOrder(time1_edit, time2_edit);
  setTabOrder(time2_edit, max_num_edit);
  setTabOrder(max_num_edit, show_i_check);
  setTabOrder(show_i_check, ok);
  setTabOrder(ok, cancel);

  time1_edit->setText(QString::number(time1));
  time2_edit->setText(QString::number(time2));
  max_num_edit->setText(QString::number(max_num));
  // Only a value of exactly 1 checks the box; accept writes back 1 or 0.
  show_i_check->setChecked(show_i == 1);
  time1_edit->setFocus();
  time1_edit->selectAll();
}

bool CCOM_SeniorDlg::ExchangeInt(QLineEdit* edit, int low, int high, int& value) {
  // Allows an optional sign and surrounding spaces; text such as "12a" or an empty field fails
  // here and gets the integer warning.
  static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
  const QString text = edit->text();
  QString warning;
  if (!integer.match(text).hasMatch()) {
    warning = QStringLiteral("请输入一个整数。");
  } else {
    bool fits = false;
    // A number that matches the pattern but overflows a qlonglong leaves fits false and gets the
    // range warning instead.
    const qlonglong number = text.trimmed().toLongLong(&fits);
    // Both ends are inclusive: for time1, "100" passes and "99" warns with 100 and 500.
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

void CCOM_SeniorDlg::accept() {
  int new_time1 = 0;
  int new_time2 = 0;
  int new_max_num = 0;
  // The order of these checks sets which field is warned about first; locals are used so a later
  // failure leaves every member unchanged.
  if (!ExchangeInt(time1_edit, 100, 500, new_time1)) return;
  if (!ExchangeInt(time2_edit, 5, 500, new_time2)) return;
  if (!ExchangeInt(max_num_edit, 10, 65500, new_max_num)) return;
  time1 = new_time1;
  time2 = new_time2;
  max_num = new_max_num;
  show_i = show_i_check->isChecked() ? 1 : 0;
  // Closes the dialog only after all four members are updated.
  QDialog::accept();
}
