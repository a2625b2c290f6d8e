// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/registers/poll_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "codec/typed_float.h"
#include "codec/typed_number_refusal.h"
#include "consoles/register_table_text.h"

namespace qelmor::gui {
namespace {

QString Q(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// The range is set before the value because a new QSpinBox only accepts 0 to 99, so a start of
// 1000 set first would be clamped to 99.
QSpinBox* SpinBox(int min, int max, int value, const QString& name, const QString& tip) {
  auto* box = new QSpinBox;
  box->setRange(min, max);
  box->setValue(value);
  Describe(box, name, tip);
  return box;
}

QLineEdit* LineEdit(const QString& text, const QString& name, const QString& tip) {
  auto* edit = new QLineEdit(text);
  Describe(edit, name, tip);
  return edit;
}

// Twelve significant digits in 'g' form, so a scale of 0.1 shows as "0.1" and not as its long
// binary expansion, while 1e-13 keeps its exponent.
QString NumberText(double value) {
  return QString::number(value, 'g', 12);
}

// The order of the Type combo for register polls; bit is left out because a bit poll offers only
// that one type.
constexpr ValueType kRegisterTypes[] = {
    ValueType::kInt16, ValueType::kUInt16, ValueType::kInt32,   ValueType::kUInt32,
    ValueType::kInt64, ValueType::kUInt64, ValueType::kFloat32, ValueType::kFloat64,
    ValueType::kHex,   ValueType::kBinary, ValueType::kAscii};
// The order of the Order combo; each item's data is the enum's int, which RowDialog::Edited casts
// back.
constexpr ByteOrder kOrders[] = {ByteOrder::kABCD, ByteOrder::kCDAB, ByteOrder::kBADC,
                                 ByteOrder::kDCBA};

// OK closes the dialog only when nothing is wrong; otherwise it says what.
void AcceptUnless(QDialog& dialog, QLabel* problem_label, const QString& problem) {
  // The label is set even when the text is empty, so an earlier refusal is cleared.
  // QDialog::accept is called by its qualified name because a plain accept() would dispatch back
  // to the dialog's own override and recurse.
  problem_label->setText(problem);
  if (problem.isEmpty()) dialog.QDialog::accept();
}

}  // namespace

void Describe(QWidget* control, const QString& name, const QString& tip) {
  control->setAccessibleName(name);
  control->setToolTip(tip);
}

// The label stays empty until OK is refused. Its object name lets it be looked up with findChild,
// and its parent is the dialog so it is deleted with it.
QLabel* AddProblemLine(QDialog& dialog, QFormLayout& form) {
  auto* label = new QLabel(&dialog);
  label->setObjectName(QStringLiteral("problem"));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #b00020"));
  Describe(label, QStringLiteral("问题/Problem"),
           QStringLiteral("为什么还不能确定/Why OK is refused"));
  form.addRow(label);
  return label;
}

QDialogButtonBox* AddDialogButtons(QDialog& dialog, QFormLayout& form) {
  // The buttons are connected to QDialog::accept through a pointer to a virtual member, so each
  // dialog's accept override runs and can refuse OK.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  Describe(buttons->button(QDialogButtonBox::Ok), QStringLiteral("确定/OK"),
           QStringLiteral("接受/Accept (Enter)"));
  Describe(buttons->button(QDialogButtonBox::Cancel), QStringLiteral("取消/Cancel"),
           QStringLiteral("放弃修改/Discard the changes (Esc)"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form.addRow(buttons);
  return buttons;
}

// `original` is kept so that Edited carries over the fields this dialog does not show, above all
// the poll's rows.
PollDialog::PollDialog(const Poll& poll, QWidget* parent) : QDialog(parent), original(poll) {
  setWindowTitle(QStringLiteral("轮询/Poll"));
  setAccessibleName(windowTitle());
  auto* form = new QFormLayout(this);
  name_edit = LineEdit(Q(poll.name), QStringLiteral("名称/Name"),
                       QStringLiteral("轮询的名称，可空/The poll's name, may be empty"));
  slave_box = SpinBox(1, 247, poll.slave, QStringLiteral("从站/Slave"),
                      QStringLiteral("从站地址，1至247/The slave address, 1 to 247"));
  function_box = new QComboBox;
  for (const char16_t* item :
       {u"01 线圈/Coils", u"02 离散输入/Discrete inputs", u"03 保持寄存器/Holding registers",
        u"04 输入寄存器/Input registers"})
    function_box->addItem(QString::fromUtf16(item));
  // The combo's index is the function code minus one, so function 3 selects "03 Holding
  // registers".
  function_box->setCurrentIndex(poll.function - 1);
  Describe(function_box, QStringLiteral("功能/Function"),
           QStringLiteral("读哪一区/Which area it reads (functions 1 to 4)"));
  start_box = SpinBox(0, 65535, poll.start, QStringLiteral("起始地址/Start"),
                      QStringLiteral("第一个的协议地址，0至65535/The protocol address of the "
                                     "first, 0 to 65535"));
  // The box allows 2000 for every function. The narrower limit for registers is left to the check
  // made in Edited when OK is pressed.
  quantity_box = SpinBox(1, 2000, poll.quantity, QStringLiteral("数量/Quantity"),
                         QStringLiteral("读多少个：寄存器1至125，线圈和输入1至2000/How many: 1 to "
                                        "125 registers, 1 to 2000 coils or inputs"));
  // The period's bounds are the same constants the poll check uses, so the box alone cannot go out
  // of range.
  period_box =
      SpinBox(kMinPollPeriodMs, kMaxPollPeriodMs, poll.period_ms, QStringLiteral("周期/Period"),
              QStringLiteral("多久读一次，毫秒/How often it reads, in ms"));
  period_box->setSuffix(QStringLiteral(" ms"));
  enabled_box = new QCheckBox(QStringLiteral("运行/On"));
  enabled_box->setChecked(poll.enabled);
  Describe(enabled_box, QStringLiteral("运行/On"),
           QStringLiteral("关闭的轮询不上线/A poll that is off stays off the line"));
  form->addRow(QStringLiteral("名称/Name："), name_edit);
  form->addRow(QStringLiteral("从站/Slave："), slave_box);
  form->addRow(QStringLiteral("功能/Function："), function_box);
  form->addRow(QStringLiteral("起始地址/Start："), start_box);
  form->addRow(QStringLiteral("数量/Quantity："), quantity_box);
  form->addRow(QStringLiteral("周期/Period："), period_box);
  multiple_box = new QCheckBox(QStringLiteral("单个寄存器也用16写/Write one register with 16"));
  multiple_box->setChecked(poll.write_multiple);
  Describe(multiple_box, QStringLiteral("总用功能16/Always function 16"),
           QStringLiteral("有的设备不接受功能6：一个寄存器也用功能16写/Some devices refuse "
                          "function 6: write even one register with function 16"));
  form->addRow(enabled_box);
  form->addRow(multiple_box);
  problem_label = AddProblemLine(*this, *form);
  AddDialogButtons(*this, *form);
}

// Starts from the original poll and overwrites only what the dialog shows, so rows and any other
// fields pass through.
Poll PollDialog::Edited(QString* problem) const {
  Poll poll = original;
  poll.name = name_edit->text().toStdU16String();
  poll.slave = slave_box->value();
  // Taken before the function is overwritten, so it reflects the original function, e.g. coils (1)
  // edited to holding registers (3) clears the rows.
  const bool were_bits = ReadsBits(poll);
  poll.function = function_box->currentIndex() + 1;
  poll.start = start_box->value();
  poll.quantity = quantity_box->value();
  poll.period_ms = period_box->value();
  poll.enabled = enabled_box->isChecked();
  poll.write_multiple = multiple_box->isChecked();
  // Rows of registers cannot show coils, nor the other way round.
  if (were_bits != ReadsBits(poll)) poll.rows.clear();
  // The problem is worked out only when asked for. An empty text means the poll as edited passes
  // CheckPoll.
  if (problem) *problem = Q(PollProblemText(CheckPoll(poll), poll));
  return poll;
}

// The edited poll is thrown away here; only its problem decides whether the dialog closes, and the
// caller reads Edited again afterwards.
void PollDialog::accept() {
  QString problem;
  Edited(&problem);
  AcceptUnless(*this, problem_label, problem);
}

// `poll` is a copy, used only to check the edited row in place, and `row_index` says which row it
// replaces.
RowDialog::RowDialog(const Poll& poll_in, size_t index, const PollRow& row, QWidget* parent)
    : QDialog(parent), poll(poll_in), row_index(index) {
  setWindowTitle(QStringLiteral("行/Row"));
  setAccessibleName(windowTitle());
  auto* form = new QFormLayout(this);
  name_edit = LineEdit(Q(row.name), QStringLiteral("名称/Name"),
                       QStringLiteral("行的名称，可空/The row's name, may be empty"));
  address_box = SpinBox(0, 65535, row.address, QStringLiteral("地址/Address"),
                        QStringLiteral("第一个寄存器的协议地址/The protocol address of its "
                                       "first register"));
  type_box = new QComboBox;
  order_box = new QComboBox;
  // A poll that reads bits offers only the bit type; a register poll offers the eleven register
  // types.
  if (ReadsBits(poll)) {
    type_box->addItem(QStringLiteral("bit"), static_cast<int>(ValueType::kBit));
  } else {
    for (ValueType type : kRegisterTypes)
      type_box->addItem(QString::fromLatin1(ValueTypeName(type)), static_cast<int>(type));
  }
  // findData gives -1 when the row's type is not among the items offered, for instance a register
  // type on a bit poll; max then falls back to the first item.
  type_box->setCurrentIndex(std::max(0, type_box->findData(static_cast<int>(row.format.type))));
  Describe(type_box, QStringLiteral("类型/Type"),
           QStringLiteral("值占几个寄存器、怎样读/How many registers the value takes and how it "
                          "is read"));
  for (ByteOrder order : kOrders)
    order_box->addItem(QString::fromLatin1(ByteOrderName(order)), static_cast<int>(order));
  order_box->setCurrentIndex(order_box->findData(static_cast<int>(row.format.order)));
  Describe(order_box, QStringLiteral("字节顺序/Order"),
           QStringLiteral("ABCD 高字在前，CDAB 低字在前，BADC/DCBA 每个寄存器的字节交换/ABCD high "
                          "word first, CDAB low word first, BADC/DCBA bytes of each register "
                          "swapped"));
  // Bounded by 125, the most registers a read covers; the tip narrows this per type.
  registers_box = SpinBox(1, 125, row.format.registers, QStringLiteral("寄存器数/Registers"),
                          QStringLiteral("hex、bin：1、2或4；ascii：1至125/hex, bin: 1, 2 or 4; "
                                         "ascii: 1 to 125"));
  scale_edit = LineEdit(NumberText(row.format.scale), QStringLiteral("比例/Scale"),
                        QStringLiteral("显示 原始值 × 比例 + 偏移/Shown as raw × scale + offset"));
  offset_edit = LineEdit(NumberText(row.format.offset), QStringLiteral("偏移/Offset"),
                         QStringLiteral("加到 原始值 × 比例 上/Added to raw × scale"));
  unit_edit = LineEdit(Q(row.format.unit), QStringLiteral("单位/Unit"),
                       QStringLiteral("值后面的单位，如 °C/The unit after the value, as °C"));
  form->addRow(QStringLiteral("名称/Name："), name_edit);
  form->addRow(QStringLiteral("地址/Address："), address_box);
  form->addRow(QStringLiteral("类型/Type："), type_box);
  form->addRow(QStringLiteral("字节顺序/Order："), order_box);
  form->addRow(QStringLiteral("寄存器数/Registers："), registers_box);
  form->addRow(QStringLiteral("比例/Scale："), scale_edit);
  form->addRow(QStringLiteral("偏移/Offset："), offset_edit);
  form->addRow(QStringLiteral("单位/Unit："), unit_edit);
  problem_label = AddProblemLine(*this, *form);
  AddDialogButtons(*this, *form);
  // Only the types of several registers ask how many.
  const auto show_width = [this] {
    // Reads the type from the item's data, not its text, so the enum value survives the names
    // shown.
    const auto type = static_cast<ValueType>(type_box->currentData().toInt());
    // Only hex, binary and ascii take a register count from the box; the other types' widths are
    // not asked for.
    const bool counted =
        type == ValueType::kHex || type == ValueType::kBinary || type == ValueType::kAscii;
    registers_box->setEnabled(counted);
    // Scale, offset and unit only apply to numeric types, so they are greyed out otherwise.
    const bool numeric = IsNumericType(type);
    for (QWidget* edit : {static_cast<QWidget*>(scale_edit), static_cast<QWidget*>(offset_edit),
                          static_cast<QWidget*>(unit_edit)})
      edit->setEnabled(numeric);
    // The byte order means nothing for a single bit.
    order_box->setEnabled(type != ValueType::kBit);
  };
  // Rerun on each change of type, and once now so the controls match the row's initial type.
  connect(type_box, &QComboBox::currentIndexChanged, this, show_width);
  show_width();
}

// Builds a fresh row, so any field this dialog does not show is left at PollRow's default.
PollRow RowDialog::Edited(QString* problem) const {
  PollRow row;
  row.name = name_edit->text().toStdU16String();
  row.address = address_box->value();
  row.format.type = static_cast<ValueType>(type_box->currentData().toInt());
  row.format.order = static_cast<ByteOrder>(order_box->currentData().toInt());
  // A disabled count is stored as 1, whatever the box still shows, e.g. an int32 row always saves
  // registers = 1.
  row.format.registers = registers_box->isEnabled() ? registers_box->value() : 1;
  row.format.unit = unit_edit->text().toStdU16String();
  QString refused;
  // Both edits are parsed even when disabled. A good number is stored even if the other one fails,
  // but only the first refusal is reported, prefixed with its field's label.
  for (auto [edit, target, label] :
       {std::tuple{scale_edit, &row.format.scale, QStringLiteral("比例/Scale：")},
        std::tuple{offset_edit, &row.format.offset, QStringLiteral("偏移/Offset：")}}) {
    const TypedDouble number = ParseTypedDouble(edit->text().toStdU16String());
    if (number.ok()) {
      *target = number.value;
    } else if (refused.isEmpty()) {
      // The refusal names the double range, since scale and offset are doubles.
      refused = label + Q(TypedNumberRefusal(number.problem, u"±1.79769e308"));
    }
  }
  // The row is checked inside a copy of the poll, so the dialog's own poll never changes.
  if (problem) {
    Poll checked = poll;
    // An index past the end means a new row, appended for the check, e.g. index 3 of a poll with 3
    // rows.
    if (row_index < checked.rows.size()) {
      checked.rows[row_index] = row;
    } else {
      checked.rows.push_back(row);
    }
    *problem = refused.isEmpty() ? Q(PollProblemText(CheckPoll(checked), checked)) : refused;
  }
  return row;
}

void RowDialog::accept() {
  QString problem;
  Edited(&problem);
  AcceptUnless(*this, problem_label, problem);
}

WriteDialog::WriteDialog(const PollRow& row_in, const QString& shown_address,
                         const QString& current, QWidget* parent)
    : QDialog(parent), row(row_in) {
  setWindowTitle(QStringLiteral("写入/Write"));
  setAccessibleName(windowTitle());
  auto* form = new QFormLayout(this);
  QString what = shown_address;
  // The name follows the address after two spaces, and only when the row has one.
  if (!row.name.empty()) what += QStringLiteral("  ") + Q(row.name);
  auto* target =
      new QLabel(what + QStringLiteral(" (") + QString::fromLatin1(ValueTypeName(row.format.type)) +
                 QStringLiteral(")"));
  Describe(target, QStringLiteral("写到/Written to"),
           QStringLiteral("要写的行：地址、名称、类型/The row written: address, name, type"));
  value_edit = LineEdit(current, QStringLiteral("值/Value"),
                        QStringLiteral("按行显示的方式输入新值（不带单位）/Type the new value as "
                                       "the row shows it (without its unit)"));
  // Selected so that typing replaces the current value instead of adding to it.
  value_edit->selectAll();
  range_label = new QLabel(Q(ValueRangeText(row.format)));
  range_label->setWordWrap(true);
  Describe(range_label, QStringLiteral("范围/Range"),
           QStringLiteral("这一行能写的值/The values this row can take"));
  form->addRow(QStringLiteral("行/Row："), target);
  form->addRow(QStringLiteral("值/Value："), value_edit);
  // The unit gets a row with no label of its own, and only if the row has a unit.
  if (!row.format.unit.empty()) form->addRow(QString(), new QLabel(Q(row.format.unit)));
  form->addRow(QStringLiteral("范围/Range："), range_label);
  problem_label = AddProblemLine(*this, *form);
  AddDialogButtons(*this, *form);
}

// EncodeValue turns the text into register words by the row's format. On a refusal the words are
// dropped and the problem is worded with the row's range.
std::vector<uint16_t> WriteDialog::Words(QString* problem) const {
  const EncodedValue encoded = EncodeValue(value_edit->text().toStdU16String(), row.format);
  if (problem) {
    *problem = encoded.ok() ? QString()
                            : Q(TypedNumberRefusal(encoded.problem, ValueRangeText(row.format)));
  }
  return encoded.ok() ? encoded.words : std::vector<uint16_t>();
}

// Words is called only for its problem; the caller asks for the words again after the dialog
// closes.
void WriteDialog::accept() {
  QString problem;
  Words(&problem);
  AcceptUnless(*this, problem_label, problem);
}

}  // namespace qelmor::gui
