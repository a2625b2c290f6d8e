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

#include "consoles/port_session.h"
#include "gui/common/dialog_units.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/form_controls.h"
#include "gui/data/data_panel.h"

namespace qelmor::gui {

// The form is created without a parent, and every caption, edit and button is created as its
// child.
CharacterConsoleView::CharacterConsoleView(qelmor::PortSession& session, QWidget* parent)
    : QWidget(parent),
      console(session.port()),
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
  // Each edit takes its accessible name from the caption above it. The period edit takes its name
  // from the group's title.
  Identify(command_label, character_control::kCommandLabel, command_label->text());
  Identify(command_edit, character_control::kCommandEdit, command_label->text());
  Identify(response_label, character_control::kResponseLabel, response_label->text());
  Identify(response_edit, character_control::kResponseEdit, response_label->text());
  Identify(record_edit, character_control::kRecordEdit, record_label->text());
  Identify(send_button, character_control::kSendButton, send_button->text());
  Identify(clear_button, character_control::kClearButton, clear_button->text());
  Identify(continue_button, character_control::kContinueButton, continue_button->text());
  Identify(stop_button, character_control::kStopButton, stop_button->text());
  Identify(record_label, character_control::kRecordLabel, record_label->text());
  Identify(period_edit, character_control::kPeriodEdit, period_group->title());
  Identify(period_group, character_control::kPeriodGroup, period_group->title());
  Identify(unit_label, character_control::kUnitLabel, unit_label->text());
  command_label->setBuddy(command_edit);
  response_label->setBuddy(response_edit);
  record_label->setBuddy(record_edit);
  unit_label->setBuddy(period_edit);
  // Enter in the command edit sends, as the Send button does.
  connect(command_edit, &QLineEdit::returnPressed, send_button, &QPushButton::click);
  // The group box only frames the period edit: keep it behind.
  period_group->lower();

  // Save, log and chart under the form.
  PutFormInView(this, scroll, form, new DataPanel(console, record_edit, this));
  // Every resize of the visible area relays out the form through SizeEdits.
  scroll->viewport()->installEventFilter(this);

  // Created after the event filter is installed, so a resize that comes first finds binding null,
  // and SizeEdits checks for that.
  binding = new ConsoleBinding(
      console, session,
      {send_button, clear_button, continue_button, stop_button, period_edit, record_edit,
       response_edit},
      QStringLiteral("timer10"),
      [this](bool tick) {
        // The command text is read at each send, so edits made while looping take effect on the
        // next tick.
        return qelmor::ConsoleRequest{command_edit->text().toStdU16String(), -1, tick};
      },
      [this](const std::u16string& response) { response_edit->setText(ToQString(response)); },
      this);

  // Runs after binding exists, so SizeEdits can ask for the statistics line height.
  InitialUpdate();
}

void CharacterConsoleView::InitialUpdate() {
  const DialogUnits units(font());
  form->setMinimumWidth(units.X(374));
  command_edit->clear();
  // The template's sizes at the fixed pixel positions the console moves them to.
  PlaceForm(units,
            {
                {command_label, 30, 30, 70, 8},
                {command_edit, 30, 60, 93, 12},
                {response_label, 30, 120, 85, 8},
                {response_edit, 30, 150, 93, 12},
                {send_button, 40, 220, 60, 18},
                {clear_button, 40, 277, 60, 18},
                {continue_button, 175, 220, 60, 18},
                {stop_button, 175, 277, 60, 18},
                {period_group, 310, 220, 60, 48},
                {period_edit, 317, 259, 34, 15},
                {unit_label, 384, 265, 15, 8},
                {record_label, 30, 339, 88, 8},
                {record_edit, 30, 369, 336, 52},
            },
            FormPositions::kPixels);
  // Pixel size, not dialog units. The 89 is the full height that SizeEdits shrinks the group from.
  period_group->resize(105, 89);
  KeepCaptionsWhole({command_label, response_label, record_label, unit_label});
  SetUpPeriodEdit(period_edit);
  SizeEdits();
}

void CharacterConsoleView::SizeEdits() {
  const QSize client = scroll->viewport()->size();
  // The viewport width is floored at 415 pixels, then 60 pixels are left for the margins. A
  // 300-pixel view gives 355, and an 800-pixel view gives 740.
  const int width = std::max(client.width(), 415) - 60;
  command_edit->resize(width, 25);
  response_edit->resize(width, 25);
  // Short of height, the rows close up (at the template's positions when
  // there is room) before the record shows fewer lines; the statistics then
  // keep to one line beside the record's caption.
  const int gap = 4;
  const int label = command_label->height();
  const int button = send_button->height();
  // Each short position stacks one row under the previous. With label 16, edits 25 and buttons 30
  // pixels, the positions are 22, 51, 69, 102, 136 and 170 for the record caption, and the group's
  // short height is 64.
  const int command_short = gap + label + 2;
  const int response_label_short = command_short + command_edit->height() + gap;
  const int response_short = response_label_short + label + 2;
  const int buttons_short = response_short + response_edit->height() + 2 * gap;
  const int second_short = buttons_short + button + gap;
  const int group_short = second_short + button - buttons_short;
  const int record_label_short = second_short + button + gap;
  const int record_short =
      record_label_short + std::max(label, binding ? binding->StatisticsLineHeight() : 0) + 2;
  const int margin = 10;
  const int record_lines = RecordHeightFor(record_edit, kRecordLines);
  // 369 is the record edit's full-height y. The record needs at least record_lines pixels below
  // whichever y is used.
  const double open = Openness(client.height() - margin, 369, record_short, record_lines);
  struct Spot {
    QWidget* control;
    // tall_y repeats the PlaceForm y values, and short_y is the closed-up position. Only y
    // changes; x stays where PlaceForm put it.
    int tall_y, short_y;  // pixels
  };
  const Spot spots[] = {
      {command_label, 30, gap},
      {command_edit, 60, command_short},
      {response_label, 120, response_label_short},
      {response_edit, 150, response_short},
      {send_button, 220, buttons_short},
      {continue_button, 220, buttons_short},
      {clear_button, 277, second_short},
      {stop_button, 277, second_short},
      {period_group, 220, buttons_short},
      {record_label, 339, record_label_short},
      {record_edit, 369, record_short},
  };
  for (const Spot& spot : spots)
    spot.control->move(spot.control->x(), Between(spot.short_y, spot.tall_y, open));
  period_group->resize(period_group->width(), Between(group_short, 89, open));
  // The edit sits at least one title line plus a gap below the group's top. With font height 16,
  // edit 24 and group 64, that is max(20, 64-24-8) = 32.
  const int edit_short = std::max(period_group->fontMetrics().height() + gap,
                                  group_short - period_edit->height() - 2 * gap);
  // 39 is the template's offset: the edit at 259 under the group at 220.
  period_edit->move(period_edit->x(), period_group->y() + Between(edit_short, 39, open));
  // Keeps the template's 6-pixel drop from the edit (265 against 259).
  unit_label->move(unit_label->x(), period_edit->y() + 6);
  // The record fills down to the bottom margin but is never shorter than its minimum lines.
  record_edit->resize(width, std::max(record_lines, client.height() - margin - record_edit->y()));
  // Only a view too short even for the closed-up form scrolls.
  form->setMinimumHeight(record_edit->y() + record_lines + margin);
  // Two statistics lines only when the form is fully open; any closing-up keeps them to one.
  if (binding) binding->SetStatisticsLines(open < 1.0 ? 1 : 2);
}

bool CharacterConsoleView::eventFilter(QObject* watched, QEvent* event) {
  // Other events and objects go on to the base class untouched.
  if (watched == scroll->viewport() && event->type() == QEvent::Resize) SizeEdits();
  return QWidget::eventFilter(watched, event);
}

void CharacterConsoleView::ShowCommand(const std::u16string& command) {
  // The old response belongs to the previous command, so it is cleared, and the binding is told.
  command_edit->setText(ToQString(command));
  response_edit->clear();
  binding->ResponseCleared();
}

}  // namespace qelmor::gui
