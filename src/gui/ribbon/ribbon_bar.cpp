#include "gui/ribbon/ribbon_bar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

#include "gui/ribbon/ribbon_application_button.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/ribbon/ribbon_images.h"
#include "gui/ribbon/ribbon_panel.h"

namespace id = qelmor::gui::ribbon_id;

namespace {

// Widths of the definition, in pixels at the standard 96 dpi; Qt scales them
// on high-density screens. A width never cuts the longest item it must show.
constexpr int kComboWidth = 77;
constexpr int kEditWidth = 50;
constexpr int kApplicationButtonSide = 45;

// A drop-down list as wide as the widest of its usual items, and wider when
// its current text needs it (a long port name added at run time); its popup
// grows to its longest item.
class RibbonComboBox : public QComboBox {
 public:
  RibbonComboBox(QStringList fit, QWidget* parent) : QComboBox(parent), fit_texts(std::move(fit)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateGeometry(); });
  }

  QSize sizeHint() const override {
    if (fit_width < 0) {
      fit_width = 0;
      for (const QString& text : fit_texts)
        fit_width = std::max(fit_width, fontMetrics().horizontalAdvance(text));
    }
    const int text_width = std::max(fit_width, fontMetrics().horizontalAdvance(currentText()));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize needed = style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                   QSize(text_width, fontMetrics().height()), this);
    return {std::max(kComboWidth, needed.width()), QComboBox::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

  void showPopup() override {
    const int margins = 2 * view()->frameWidth() +
                        view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    view()->setMinimumWidth(std::max(width(), view()->sizeHintForColumn(0) + margins));
    QComboBox::showPopup();
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_width = -1;
    QComboBox::changeEvent(event);
  }

 private:
  QStringList fit_texts;
  mutable int fit_width = -1;  // widest of fit_texts in the current font, -1 until measured
};

const QStringList& BaudItems() {
  static const QStringList items = {
      QStringLiteral("300"),    QStringLiteral("600"),   QStringLiteral("1200"),
      QStringLiteral("2400"),   QStringLiteral("4800"),  QStringLiteral("9600"),
      QStringLiteral("14400"),  QStringLiteral("19200"), QStringLiteral("38400"),
      QStringLiteral("56000"),  QStringLiteral("57600"), QStringLiteral("115200"),
      QStringLiteral("128000"), QStringLiteral("256000")};
  return items;
}

const QStringList& ParityItems() {
  static const QStringList items = {QStringLiteral("偶校验：E"), QStringLiteral("奇校验：O"),
                                    QStringLiteral("无校验：N")};
  return items;
}

const QStringList& DataBitsItems() {
  static const QStringList items = {QStringLiteral("6位"), QStringLiteral("7位"),
                                    QStringLiteral("8位")};
  return items;
}

const QStringList& StopBitsItems() {
  static const QStringList items = {QStringLiteral("1位"), QStringLiteral("2位")};
  return items;
}

struct LookEntry {
  unsigned id;
  const char16_t* text;
};

constexpr LookEntry kLookEntries[] = {
    {id::kLookOffice2007Blue, u"Office 2007 (蓝色样式)(&B)"},
    {id::kLookOffice2007Black, u"Office 2007 (黑色样式)(&L)"},
    {id::kLookOffice2007Silver, u"Office 2007 (银色样式)(&S)"},
    {id::kLookOffice2007Aqua, u"Office 2007 (水绿色样式)(&A)"},
    {id::kLookWindows7, u"Windows 7(&D)"},
};

}  // namespace

RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent) {
  qelmor::gui::EnsureRibbonResources();
  setObjectName(QStringLiteral("ribbon"));
  setAccessibleName(QStringLiteral("功能区/Ribbon"));
  setAttribute(Qt::WA_StyledBackground);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);

  app_button = new RibbonApplicationButton(this);
  app_button->setFixedSize(kApplicationButtonSide, kApplicationButtonSide);
  connect(app_button, &RibbonApplicationButton::activated, this,
          &RibbonBar::applicationButtonActivated);
  grid->addWidget(app_button, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);

  // The quick-access row stays empty: the program puts no command there.
  auto* quick_access = new QWidget(this);
  quick_access->setObjectName(QStringLiteral("ribbonQuickAccess"));
  quick_access->setAccessibleName(QStringLiteral("快速访问/Quick access"));
  quick_access->setFixedHeight(18);
  grid->addWidget(quick_access, 0, 1);
  grid->addWidget(BuildTabRow(), 1, 1);
  grid->addWidget(BuildPanels(), 2, 0, 1, 2);

  SetCheckedLook(0);
}

QWidget* RibbonBar::BuildTabRow() {
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("ribbonTabRow"));
  row->setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(6, 0, 4, 0);
  layout->setSpacing(4);

  auto* tabs = new QTabBar(row);
  tabs->setObjectName(QStringLiteral("ribbonTabs"));
  tabs->setDrawBase(false);
  tabs->setExpanding(false);
  tabs->addTab(QStringLiteral("连接/Connection"));
  tabs->setAccessibleName(QStringLiteral("连接/Connection"));
  // The only category is always selected: nothing to reach with Tab.
  tabs->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(tabs, 0, Qt::AlignBottom);
  layout->addStretch(1);

  auto* menu = new QMenu(this);
  menu->setAccessibleName(QStringLiteral("样式/Style"));
  look_group = new QActionGroup(menu);
  look_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const LookEntry& entry : kLookEntries) {
    QAction* action = menu->addAction(QString::fromUtf16(entry.text));
    action->setCheckable(true);
    action->setData(entry.id);
    action->setObjectName(QString::number(entry.id));
    look_group->addAction(action);
    const unsigned look_id = entry.id;
    connect(action, &QAction::triggered, this, [this, look_id] {
      // The mark follows the applied look only, never the click itself.
      SetCheckedLook(checked_look);
      emit commandTriggered(static_cast<int>(look_id));
    });
  }

  style_button = new QToolButton(row);
  style_button->setObjectName(QStringLiteral("ribbonStyleButton"));
  style_button->setText(QStringLiteral("样式/Style"));
  style_button->setAccessibleName(QStringLiteral("样式/Style"));
  style_button->setToolTip(QStringLiteral("样式/Style (Alt+S)"));
  style_button->setMenu(menu);
  style_button->setPopupMode(QToolButton::InstantPopup);
  style_button->setAutoRaise(true);
  layout->addWidget(style_button, 0, Qt::AlignVCenter);

  // Key tip "S": Alt+S opens the drop-down wherever the focus is in the window.
  auto* key_tip = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
  key_tip->setContext(Qt::WindowShortcut);
  connect(key_tip, &QShortcut::activated, this, &RibbonBar::ShowStyleMenu);
  return row;
}

QWidget* RibbonBar::BuildPanels() {
  auto* category = new QFrame(this);
  category->setObjectName(QStringLiteral("ribbonCategory"));
  category->setAttribute(Qt::WA_StyledBackground);
  category->setAccessibleName(QStringLiteral("连接/Connection"));
  auto* row = new QHBoxLayout(category);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);

  using qelmor::gui::RibbonPanel;

  auto* setup = new RibbonPanel(QStringLiteral("串口设置/Setup"), category);
  QStringList fit = BaudItems() + ParityItems() + DataBitsItems() + StopBitsItems();
  fit << QStringLiteral("COM99");
  struct ComboSpec {
    int id;
    const char16_t* label;
    QStringList items;
    int selected;
  };
  const ComboSpec specs[] = {
      {id::kPortCombo, u"串口号/Port：", {}, -1},
      {id::kBaudCombo, u"波特率/Baud：", BaudItems(), 5},
      {id::kParityCombo, u"校验位/Parity：", ParityItems(), 2},
      {id::kDataBitsCombo, u"数据位/DataB：", DataBitsItems(), 2},
      {id::kStopBitsCombo, u"停止位/StopB：", StopBitsItems(), 0},
  };
  int slot = 0;
  for (const ComboSpec& spec : specs) {
    auto* combo = new RibbonComboBox(fit, setup);
    combo->addItems(spec.items);
    combo->setCurrentIndex(spec.selected);
    combo->setObjectName(QString::number(spec.id));
    const QString label_text = QString::fromUtf16(spec.label);
    combo->setAccessibleName(label_text);
    auto* label = new QLabel(label_text, setup);
    label->setBuddy(combo);
    combos.insert(spec.id, combo);
    combo_labels.insert(spec.id, label);
    // Three rows per column, labels and boxes aligned in each column.
    const int column = (slot / 3) * 2;
    setup->Content()->addWidget(label, slot % 3, column);
    setup->Content()->addWidget(combo, slot % 3, column + 1);
    ++slot;
  }
  QToolButton* scan = AddButton(id::kPortScan, QStringLiteral("扫描/scan"), false);
  setup->Content()->addWidget(scan, 2, 2, 1, 2, Qt::AlignLeft);
  SetSmallImage(id::kPortScan, 2);
  row->addWidget(setup);

  auto* port = new RibbonPanel(QStringLiteral("串口/port"), category);
  port->Content()->addWidget(AddButton(id::kPortToggle, QStringLiteral("打开/ON"), true), 0, 0);
  SetLargeImage(id::kPortToggle, 7);
  row->addWidget(port);

  // The definition's caption ends in a line break, which only adds an empty
  // line under it; the caption shows without it.
  auto* slave = new RibbonPanel(QStringLiteral("从机设置/Slave Definition"), category);
  const QString slave_label_text = QStringLiteral("从机Slave ID (HEX):");
  slave_edit = new QLineEdit(slave);
  slave_edit->setObjectName(QString::number(id::kSlaveEdit));
  slave_edit->setAccessibleName(slave_label_text);
  slave_edit->setFixedWidth(kEditWidth);
  connect(slave_edit, &QLineEdit::returnPressed, this, &RibbonBar::slaveIdReturnPressed);
  connect(slave_edit, &QLineEdit::textEdited, this, &RibbonBar::slaveIdEdited);
  auto* slave_label = new QLabel(slave_label_text, slave);
  slave_label->setBuddy(slave_edit);
  combo_labels.insert(id::kSlaveEdit, slave_label);
  slave->Content()->addWidget(slave_label, 0, 0);
  slave->Content()->addWidget(slave_edit, 0, 1);
  slave->Content()->addWidget(
      AddButton(id::kSearchAddress, QStringLiteral("搜索/Search address"), false), 1, 0, 1, 2,
      Qt::AlignLeft);
  SetSmallImage(id::kSearchAddress, 0);
  search_progress = new QProgressBar(slave);
  search_progress->setObjectName(QStringLiteral("search_progress"));
  search_progress->setAccessibleName(QStringLiteral("搜索进度/Search progress"));
  search_progress->setToolTip(QStringLiteral(
      "搜索/Search: 再按搜索按钮或 Esc 取消/press the button again or Esc to cancel"));
  search_progress->setRange(0, 256);
  search_progress->hide();
  slave->Content()->addWidget(search_progress, 2, 0, 1, 2);
  slave->Content()->setRowStretch(3, 1);
  row->addWidget(slave);

  auto* product = new RibbonPanel(QStringLiteral("产品/product"), category);
  product->Content()->addWidget(AddButton(id::kLoadLibrary, QStringLiteral("加载/Loading"), true),
                                0, 0);
  product->Content()->addWidget(AddButton(id::kCloseLibrary, QStringLiteral("关闭/Purging"), true),
                                0, 1);
  SetLargeImage(id::kLoadLibrary, 4);
  SetLargeImage(id::kCloseLibrary, 3);
  row->addWidget(product);

  auto* protocol = new RibbonPanel(QStringLiteral("协议/protocol"), category);
  protocol->Content()->addWidget(
      AddButton(id::kCharProtocol, QStringLiteral("字符协议/ASCII"), true), 0, 0);
  protocol->Content()->addWidget(AddButton(id::kModbusProtocol, QStringLiteral("modbus协议"), true),
                                 0, 1);
  SetLargeImage(id::kCharProtocol, 2);
  SetLargeImage(id::kModbusProtocol, 1);
  row->addWidget(protocol);
  row->addStretch(1);

  // Keyboard order follows the panels from left to right.
  QWidget* previous = style_button;
  const auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  QWidget::setTabOrder(app_button, style_button);
  for (const int combo_id :
       {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo, id::kStopBitsCombo})
    chain(combos.value(combo_id));
  chain(buttons.value(id::kPortScan));
  chain(buttons.value(id::kPortToggle));
  chain(slave_edit);
  for (const int button_id : {id::kSearchAddress, id::kLoadLibrary, id::kCloseLibrary,
                              id::kCharProtocol, id::kModbusProtocol})
    chain(buttons.value(button_id));
  return category;
}

QToolButton* RibbonBar::AddButton(int command_id, const QString& text, bool large) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::number(command_id));
  button->setText(text);
  button->setAccessibleName(text);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::TabFocus);
  if (large) {
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(qelmor::gui::kLargeImageSide, qelmor::gui::kLargeImageSide));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setMinimumWidth(52);
  } else {
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(qelmor::gui::kSmallImageSide, qelmor::gui::kSmallImageSide));
  }
  connect(button, &QToolButton::clicked, this,
          [this, command_id] { emit commandTriggered(command_id); });
  buttons.insert(command_id, button);
  return button;
}

QComboBox* RibbonBar::Combo(int command_id) const {
  return combos.value(command_id);
}

QLineEdit* RibbonBar::SlaveEdit() const {
  return slave_edit;
}

QAbstractButton* RibbonBar::Button(int command_id) const {
  return buttons.value(command_id);
}

QAction* RibbonBar::LookAction(unsigned look_id) const {
  for (QAction* action : look_group->actions())
    if (action->data().toUInt() == look_id) return action;
  return nullptr;
}

void RibbonBar::SetCommandEnabled(int command_id, bool enabled) {
  if (QComboBox* combo = combos.value(command_id)) combo->setEnabled(enabled);
  if (QLabel* label = combo_labels.value(command_id)) label->setEnabled(enabled);
  if (QToolButton* button = buttons.value(command_id)) button->setEnabled(enabled);
  if (command_id == id::kSlaveEdit) slave_edit->setEnabled(enabled);
}

void RibbonBar::SetButtonText(int command_id, const QString& text) {
  QToolButton* button = buttons.value(command_id);
  if (!button) return;
  button->setText(text);
  button->setAccessibleName(text);
}

void RibbonBar::SetLargeImage(int command_id, int index) {
  QToolButton* button = buttons.value(command_id);
  if (!button) return;
  button->setIcon(qelmor::gui::RibbonLargeImage(index));
  large_images.insert(command_id, index);
}

void RibbonBar::SetSmallImage(int command_id, int index) {
  QToolButton* button = buttons.value(command_id);
  if (!button) return;
  button->setIcon(qelmor::gui::RibbonSmallImage(index));
  small_images.insert(command_id, index);
}

int RibbonBar::LargeImage(int command_id) const {
  return large_images.value(command_id, -1);
}

int RibbonBar::SmallImage(int command_id) const {
  return small_images.value(command_id, -1);
}

void RibbonBar::SetCheckedLook(unsigned look_id) {
  checked_look = look_id;
  for (QAction* action : look_group->actions()) action->setChecked(false);
  if (QAction* action = LookAction(look_id)) action->setChecked(true);
}

void RibbonBar::SetWindows7Look(bool on) {
  windows7_look = on;
  app_button->SetWindows7Look(on);
}

void RibbonBar::ShowStyleMenu() {
  if (style_button->isEnabled() && style_button->isVisible()) style_button->showMenu();
}
