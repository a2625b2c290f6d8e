// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/consoles/modbus_console_view.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

#include "codec/register_format.h"
#include "consoles/port_session.h"
#include "gui/common/dialog_units.h"
#include "gui/consoles/control_ids.h"
#include "gui/consoles/form_controls.h"
#include "gui/data/data_panel.h"
#include "serial/serial_port.h"

namespace qelmor::gui {

namespace {

// Right and bottom edges as the layout counts them: one past the last pixel.
int RightOf(const QWidget* w) {
  return w->x() + w->width();
}
// Together with RightOf, this gives the spot where the next control starts without overlapping
// this one.
int BottomOf(const QWidget* w) {
  return w->y() + w->height();
}

}  // namespace

ModbusConsoleView::ModbusConsoleView(qelmor::PortSession& session, QWidget* parent)
    : QWidget(parent),
      console(session.port()),
      scroll(new QScrollArea(this)),
      form(new QWidget),
      // Created in the template's order, which is also the tab order.
      command_label(new QLabel(QStringLiteral("发送的数据/Command"), form)),
      command_edit(new QPlainTextEdit(form)),
      send_button(new QPushButton(QStringLiteral("发送/Send"), form)),
      clear_button(new QPushButton(QStringLiteral("清除/Clear"), form)),
      continue_button(new QPushButton(QStringLiteral("循环/Continue"), form)),
      stop_button(new QPushButton(QStringLiteral("停止/Stop"), form)),
      period_edit(new QLineEdit(form)),
      period_group(new QGroupBox(QStringLiteral("时间间隔/Period:"), form)),
      unit_label(new QLabel(QStringLiteral("mS"), form)),
      record_edit(new QPlainTextEdit(form)),
      record_label(new QLabel(QStringLiteral("接收的数据记录/Data record"), form)),
      response_label(new QLabel(QStringLiteral("接收的数据/Response"), form)),
      response_edit(new QPlainTextEdit(form)),
      format_list(new QComboBox(form)) {
  // The command edit, the period edit and the format list carry no text of their own, so they are
  // announced by their label's text or the group's title.
  Identify(command_label, modbus_control::kCommandLabel, command_label->text());
  Identify(command_edit, modbus_control::kCommandEdit, command_label->text());
  Identify(send_button, modbus_control::kSendButton, send_button->text());
  Identify(clear_button, modbus_control::kClearButton, clear_button->text());
  Identify(continue_button, modbus_control::kContinueButton, continue_button->text());
  Identify(stop_button, modbus_control::kStopButton, stop_button->text());
  Identify(period_edit, modbus_control::kPeriodEdit, period_group->title());
  Identify(period_group, modbus_control::kPeriodGroup, period_group->title());
  Identify(unit_label, modbus_control::kUnitLabel, unit_label->text());
  Identify(record_edit, modbus_control::kRecordEdit, record_label->text());
  Identify(record_label, modbus_control::kRecordLabel, record_label->text());
  Identify(response_label, modbus_control::kResponseLabel, response_label->text());
  Identify(response_edit, modbus_control::kResponseEdit, response_label->text());
  Identify(format_list, modbus_control::kFormatList, response_label->text());
  command_label->setBuddy(command_edit);
  // ConsoleBinding finds the record's caption by this buddy, so the buddy must be set before the
  // binding is made below.
  record_label->setBuddy(record_edit);
  response_label->setBuddy(response_edit);
  unit_label->setBuddy(period_edit);
  // Tab moves focus instead of inserting a tab character, keeping the template's tab order usable.
  for (QPlainTextEdit* edit : {command_edit, response_edit}) {
    edit->setTabChangesFocus(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  // Used by eventFilter so that Enter sends the command.
  command_edit->installEventFilter(this);
  // The group box's rectangle covers the period edit and the unit label; lowering it keeps them
  // above it, so they stay visible and clickable.
  period_group->lower();
  // The items are added in the enum's order, so a list index equals a RegisterFormat value; the
  // request and ReshowReply both rely on this.
  for (int i = 0; i < qelmor::kRegisterFormatCount; ++i) {
    format_list->addItem(ToQString(RegisterFormatName(static_cast<qelmor::RegisterFormat>(i))));
  }

  // Save, log and chart under the form.
  PutFormInView(this, scroll, form, new DataPanel(console, record_edit, this));
  // The form closes up when the data panel's strip takes room from it.
  scroll->viewport()->installEventFilter(this);

  // LayOut tests `binding` for null because the viewport's filter is installed before `binding` is
  // set.
  binding = new ConsoleBinding(
      console, session,
      {send_button, clear_button, continue_button, stop_button, period_edit, record_edit,
       response_edit},
      QStringLiteral("timer11"),
      [this](bool tick) {
        // `tick` tells the console whether this is a Send or a loop tick; the format is passed as
        // the list's index.
        return qelmor::ConsoleRequest{command_edit->toPlainText().toStdU16String(),
                                      format_list->currentIndex(), tick};
      },
      [this](const std::u16string& response) { response_edit->setPlainText(ToQString(response)); },
      this);

  // Another format shows the reply already there in it, not only the next one.
  connect(format_list, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An empty optional means there is nothing to show again, and the response edit keeps its
    // text.
    if (std::optional<std::u16string> shown = console.ReshowReply(index)) {
      response_edit->setPlainText(ToQString(*shown));
    }
  });

  InitialUpdate();
}

// The template's dialog-unit rectangles are placed first, so LayOut can read the controls' heights
// and x positions from them and then move them.
void ModbusConsoleView::InitialUpdate() {
  const DialogUnits units(font());
  form->setMinimumWidth(units.X(402));
  PlaceForm(units,
            {
                {command_label, 21, 14, 80, 8},
                {command_edit, 21, 27, 143, 62},
                {send_button, 335, 17, 60, 18},
                {clear_button, 335, 37, 60, 18},
                {continue_button, 335, 58, 60, 18},
                {stop_button, 335, 79, 60, 18},
                {period_edit, 339, 119, 34, 12},
                {period_group, 335, 99, 60, 40},
                {unit_label, 377, 122, 11, 8},
                {record_edit, 23, 174, 329, 34},
                {record_label, 26, 162, 88, 8},
                {response_label, 21, 91, 80, 8},
                {response_edit, 21, 114, 143, 38},
                {format_list, 21, 100, 88, 12},
            },
            FormPositions::kDialogUnits);
  KeepCaptionsWhole({command_label, response_label, record_label, unit_label, period_group});
  SetUpPeriodEdit(period_edit);
  format_list->setCurrentIndex(0);
  LayOut();
}

void ModbusConsoleView::LayOut() {
  const DialogUnits units(font());
  // The whole view's width, scroll bars included; the height the form is shown in.
  const int width = std::max(this->width(), 415);
  const int room = scroll->viewport()->height();
  // Short of height, the edits shrink and the rows close up (at the
  // template's positions when there is room) before the record shows fewer
  // lines; the statistics then keep to one line beside the record's caption.
  const int gap = 4;
  const int label = command_label->height();
  const int button = send_button->height();
  // The closed-up tops chain down the left column. Example: gap 4, label 13 and a format list 20
  // high give command 19, response label 83, format list 98 and response edit 120.
  const int command_short = gap + label + 2;
  const int response_label_short = command_short + 60 + gap;
  const int format_short = response_label_short + label + 2;
  const int response_short = format_short + format_list->height() + 2;
  const int group_short = period_edit->height() + period_group->fontMetrics().height() + 3 * gap;
  const int right_bottom_short = gap + 4 * (button + gap) + group_short;
  // The record's caption goes under whichever column ends lower: the left one, with the response
  // edit at its closed-up height of 44, or the button column with its group box.
  const int record_label_short = std::max(response_short + 44, right_bottom_short) + gap;
  // The row must hold both the caption and one line of statistics, whichever is taller.
  const int record_short =
      record_label_short + std::max(label, binding ? binding->StatisticsLineHeight() : 0) + 2;
  const int margin = 22;  // under the record, as the template leaves it
  const int record_lines = RecordHeightFor(record_edit, kRecordLines);
  // When open is 1 every control sits at its template spot; when it is 0 every control sits at its
  // closed-up spot; values in between are mixed linearly.
  const double open = Openness(room - margin, units.Y(174), record_short, record_lines);
  const auto place_y = [open](QWidget* control, int short_y, int tall_y) {
    control->move(control->x(), Between(short_y, tall_y, open));
  };
  place_y(command_label, gap, units.Y(14));
  place_y(command_edit, command_short, units.Y(27));
  place_y(response_label, response_label_short, units.Y(91));
  place_y(format_list, format_short, units.Y(100));
  place_y(response_edit, response_short, units.Y(114));
  place_y(record_label, record_label_short, units.Y(162));
  place_y(record_edit, record_short, units.Y(174));
  command_edit->resize(width - 197, Between(60, 107, open));
  response_edit->resize(width - 197, Between(44, 70, open));
  // The record is never shorter than kRecordLines lines and otherwise reaches down to `margin`
  // above the view's bottom.
  record_edit->resize(width - 65, std::max(record_lines, room - margin - record_edit->y()));
  const int column_gap = Between(gap, 8, open);
  // Fully open, Send sits 20 pixels above the command edit's top; fully closed, it sits `gap` from
  // the form's top.
  send_button->move(RightOf(command_edit) + 25, Between(gap, command_edit->y() - 20, open));
  clear_button->move(send_button->x(), BottomOf(send_button) + column_gap);
  continue_button->move(clear_button->x(), BottomOf(clear_button) + column_gap);
  stop_button->move(continue_button->x(), BottomOf(continue_button) + column_gap);
  period_group->move(stop_button->x(), BottomOf(stop_button) + column_gap);
  period_group->resize(period_group->width(), Between(group_short, units.Y(40), open));
  period_edit->move(
      stop_button->x() + 10,
      period_group->y() + Between(period_group->fontMetrics().height() + gap, 27, open));
  unit_label->move(RightOf(period_edit) + 10, period_edit->y());
  // Only a view too short even for the closed-up form scrolls.
  form->setMinimumHeight(record_edit->y() + record_lines + margin);
  // Any closing-up at all drops the statistics to one line, keeping them beside the caption
  // instead of growing upward into the response edit.
  if (binding) binding->SetStatisticsLines(open < 1.0 ? 1 : 2);
}

void ModbusConsoleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

bool ModbusConsoleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll->viewport() && event->type() == QEvent::Resize) LayOut();
  // Enter or keypad Enter sends, and the key is consumed; Shift+Enter falls through and inserts a
  // line break.
  if (watched == command_edit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
      send_button->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The built text replaces the command, and the shown reply is emptied and forgotten, so a later
// format change does not show it again. Nothing is sent, and a problem with the request is only
// shown as a hint after the text is placed.
void ModbusConsoleView::ShowRequest(int slave, int function, int address, int quantity,
                                    const std::u16string& data, const std::u16string& radix) {
  const qelmor::ModbusConsole::BuiltRequest built =
      qelmor::ModbusConsole::RequestText(slave, function, address, quantity, data, radix,
                                         console.serial_port().modbus_tcp());
  command_edit->setPlainText(ToQString(built.text));
  response_edit->clear();
  console.ForgetReply();
  binding->ResponseCleared();
  if (built.problem != qelmor::RequestProblem::kNone) {
    ShowHint(this, qelmor::RequestProblemText(built.problem, function));
  }
}

// An index outside the list becomes -1, which leaves no format selected.
void ModbusConsoleView::SetReplyFormat(int index) {
  format_list->setCurrentIndex(index >= 0 && index < format_list->count() ? index : -1);
}

}  // namespace qelmor::gui
