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

QLabel* AddText(QDialog* dialog, const DialogUnits& du, const QString& text, int x, int y, int w,
                int h) {
  auto* label = new QLabel(text, dialog);
  label->setAccessibleName(text);
  du.Place(label, x, y, w, h);
  return label;
}

QLineEdit* AddEdit(QDialog* dialog, const DialogUnits& du, QLabel* label, int x, int y) {
  auto* edit = new QLineEdit(dialog);
  edit->setAccessibleName(label->text());
  label->setBuddy(edit);
  du.Place(edit, x, y, 40, 14);
  return edit;
}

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
  const DialogUnits du(font());
  setFixedSize(du.Size(251, 133));

  // Group boxes first so the texts placed over them stay on top.
  auto* info = new QGroupBox(QStringLiteral("信息"), this);
  info->setAccessibleName(info->title());
  du.Place(info, 7, 7, 114, 93);
  auto* settings = new QGroupBox(QStringLiteral("设置"), this);
  settings->setAccessibleName(settings->title());
  du.Place(settings, 130, 7, 114, 93);

  AddText(this, du, QStringLiteral("Write( )"), 15, 15, 26, 8);
  AddText(this, du, QStringLiteral("Sleep(time1)"), 15, 29, 41, 8);
  AddText(this, du, QStringLiteral("for (i = 0; i < max_num; i++) "), 15, 43, 97, 8);
  AddText(this, du, QStringLiteral("Sleep(time2)"), 27, 57, 41, 8);
  AddText(this, du, QStringLiteral("GetCom( )"), 28, 71, 34, 8);
  AddText(this, du, QStringLiteral("Read( )"), 15, 85, 25, 8);

  QLabel* time1_label = AddText(this, du, QStringLiteral("time1:"), 150, 33, 21, 8);
  QLabel* time2_label = AddText(this, du, QStringLiteral("time2:"), 150, 50, 21, 8);
  QLabel* max_num_label = AddText(this, du, QStringLiteral("max_num:"), 137, 67, 34, 8);
  time1_edit = AddEdit(this, du, time1_label, 182, 30);
  time2_edit = AddEdit(this, du, time2_label, 182, 47);
  max_num_edit = AddEdit(this, du, max_num_label, 182, 64);

  show_i_check = new QCheckBox(QStringLiteral("显示 i"), this);
  show_i_check->setAccessibleName(show_i_check->text());
  du.Place(show_i_check, 157, 85, 35, 10);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setAccessibleName(ok->text());
  ok->setDefault(true);
  du.Place(ok, 76, 104, 50, 14);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setAccessibleName(cancel->text());
  du.Place(cancel, 130, 104, 50, 14);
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
  show_i_check->setChecked(show_i == 1);
  time1_edit->setFocus();
  time1_edit->selectAll();
}

bool CCOM_SeniorDlg::ExchangeInt(QLineEdit* edit, int low, int high, int& value) {
  static const QRegularExpression integer(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
  const QString text = edit->text();
  QString warning;
  if (!integer.match(text).hasMatch()) {
    warning = QStringLiteral("请输入一个整数。");
  } else {
    bool fits = false;
    const qlonglong number = text.trimmed().toLongLong(&fits);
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
  if (!ExchangeInt(time1_edit, 100, 500, new_time1)) return;
  if (!ExchangeInt(time2_edit, 5, 500, new_time2)) return;
  if (!ExchangeInt(max_num_edit, 10, 65500, new_max_num)) return;
  time1 = new_time1;
  time2 = new_time2;
  max_num = new_max_num;
  show_i = show_i_check->isChecked() ? 1 : 0;
  QDialog::accept();
}
