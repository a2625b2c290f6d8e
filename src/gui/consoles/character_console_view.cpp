// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/consoles/character_console_view.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

#include "gui/common/dialog_units.h"
#include "gui/consoles/form_controls.h"
#include "gui/data/data_panel.h"

using qelmor::gui::Identify;
using qelmor::gui::ToQString;

CharacterConsoleView::CharacterConsoleView(qelmor::SerialPort& port, QWidget* parent)
    : QWidget(parent),
      console(port),
      scroll(new QScrollArea(this)),
      form(new QWidget),
      // Created in the template's order, which is also the tab order.
      command_label(new QLabel(QStringLiteral("发送的数据/Command"), form)),
      command_edit(new QLineEdit(form)),
      response_label(new QLabel(QStringLiteral("接收的数据/Response"), form)),
      response_edit(new QLineEdit(form)),
      record_edit(new QPlainTextEdit(form)),
      send_button(new QPushButton(QStringLiteral("发送/Send"), form)),
      clear_button(new QPushButton(QStringLiteral("清除/Clear"), form)),
      continue_button(new QPushButton(QStringLiteral("循环/Continue"), form)),
      stop_button(new QPushButton(QStringLiteral("停止/Stop"), form)),
      record_label(new QLabel(QStringLiteral("接收的数据记录/Data record"), form)),
      period_edit(new QLineEdit(form)),
      period_group(new QGroupBox(QStringLiteral("时间间隔/Period:"), form)),
      unit_label(new QLabel(QStringLiteral("mS"), form)) {
  Identify(command_label, 1008, command_label->text());
  Identify(command_edit, 1000, command_label->text());
  Identify(response_label, 1009, response_label->text());
  Identify(response_edit, 1002, response_label->text());
  Identify(record_edit, 1003, record_label->text());
  Identify(send_button, 1001, send_button->text());
  Identify(clear_button, 1004, clear_button->text());
  Identify(continue_button, 1005, continue_button->text());
  Identify(stop_button, 1006, stop_button->text());
  Identify(record_label, 1012, record_label->text());
  Identify(period_edit, 1007, period_group->title());
  Identify(period_group, 1010, period_group->title());
  Identify(unit_label, 1011, unit_label->text());
  command_label->setBuddy(command_edit);
  response_label->setBuddy(response_edit);
  record_label->setBuddy(record_edit);
  unit_label->setBuddy(period_edit);
  // Enter in the command edit sends, as the Send button does.
  connect(command_edit, &QLineEdit::returnPressed, send_button, &QPushButton::click);
  // The group box only frames the period edit: keep it behind.
  period_group->lower();

  // Save, log and chart under the form.
  qelmor::gui::PutFormInView(this, scroll, form,
                             new qelmor::gui::DataPanel(console, record_edit, this));
  scroll->viewport()->installEventFilter(this);

  binding = new qelmor::gui::ConsoleBinding(
      console,
      {send_button, clear_button, continue_button, stop_button, period_edit, record_edit,
       response_edit},
      QStringLiteral("timer10"),
      [this](bool tick) {
        return qelmor::ConsoleRequest{command_edit->text().toStdU16String(), -1, tick};
      },
      [this](const std::u16string& response) { response_edit->setText(ToQString(response)); },
      this);

  InitialUpdate();
}

void CharacterConsoleView::InitialUpdate() {
  const qelmor::gui::DialogUnits units(font());
  form->setMinimumSize(units.Size(374, 240));
  command_edit->clear();
  // Template sizes, then the fixed pixel positions the console moves them to.
  struct Placement {
    QWidget* control;
    int width, height;  // dialog units
    int x, y;           // pixels
  };
  const Placement placements[] = {
      {command_label, 70, 8, 30, 30},      {command_edit, 93, 12, 30, 60},
      {response_label, 85, 8, 30, 120},    {response_edit, 93, 12, 30, 150},
      {send_button, 60, 18, 40, 220},      {clear_button, 60, 18, 40, 277},
      {continue_button, 60, 18, 175, 220}, {stop_button, 60, 18, 175, 277},
      {period_group, 60, 48, 310, 220},    {period_edit, 34, 15, 317, 259},
      {unit_label, 15, 8, 384, 265},       {record_label, 88, 8, 30, 339},
      {record_edit, 336, 52, 30, 369},
  };
  for (const Placement& p : placements) {
    p.control->setGeometry(QRect(QPoint(p.x, p.y), units.Size(p.width, p.height)));
  }
  period_group->resize(105, 89);
  qelmor::gui::KeepCaptionsWhole({command_label, response_label, record_label, unit_label});
  qelmor::gui::SetUpPeriodEdit(period_edit);
  SizeEdits();
}

void CharacterConsoleView::SizeEdits() {
  const QSize client = scroll->viewport()->size();
  const int width = std::max(client.width(), 415) - 60;
  command_edit->resize(width, 25);
  response_edit->resize(width, 25);
  record_edit->resize(width, std::max(client.height(), 400) - 379);
}

bool CharacterConsoleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll->viewport() && event->type() == QEvent::Resize) SizeEdits();
  return QWidget::eventFilter(watched, event);
}

void CharacterConsoleView::ShowCommand(const std::u16string& command) {
  command_edit->setText(ToQString(command));
  response_edit->clear();
  binding->ResponseCleared();
}
