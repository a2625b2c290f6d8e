// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ribbon/ribbon_bar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QtMath>

#include <algorithm>
#include <functional>

#include "gui/ribbon/ribbon_application_button.h"
#include "gui/ribbon/ribbon_category.h"
#include "gui/ribbon/ribbon_ids.h"
#include "gui/ribbon/ribbon_images.h"
#include "gui/ribbon/ribbon_panel.h"

namespace qelmor::gui {

namespace id = ribbon_id;

namespace {

// Widths of the definition, in pixels at the standard 96 dpi; Qt scales them
// on high-density screens. A width never cuts the longest item it must show,
// up to kComboMaxWidth; a longer item is shortened in the middle.
constexpr int kComboWidth = 77;
// Upper bound of a list's width. Wider items are drawn elided in the middle by
// RibbonComboBox::paintEvent, and their popup still widens to show them whole.
constexpr int kComboMaxWidth = 240;
// With the labels gone for a narrow window, the port list gives up room too.
constexpr int kNarrowComboMaxWidth = 160;
// The slave edit's fixed width, in the same 96-dpi units as the lists.
constexpr int kEditWidth = 50;
constexpr int kApplicationButtonSide = 45;

// Widths of texts in a font, each measured once a run: the ribbon's layout
// asks its elements for their sizes many times while it is built and fitted,
// its five lists fit the same texts, and shaping mixed Chinese and Latin text
// is not cheap.
int TextWidth(const QWidget& widget, const QString& text) {
  // Keyed first by font and then by text, and never emptied during the run. A new font gets its
  // own inner table, so a font change measures afresh instead of reusing old widths.
  static QHash<QFont, QHash<QString, int>> widths_by_font;
  QHash<QString, int>& widths = widths_by_font[widget.font()];
  auto known = widths.constFind(text);
  if (known == widths.constEnd())
    known = widths.insert(text, widget.fontMetrics().horizontalAdvance(text));
  return known.value();
}

// A drop-down list sized once for the longest of its items (and of the
// usual items of its neighbours, so the column lines up), never for the text
// shown, so choosing an entry never moves the ribbon. Its popup grows to its
// longest item.
class RibbonComboBox : public QComboBox {
 public:
  // `fit` holds texts from every list of the panel, so all five boxes reach the same width
  // whichever items each holds; the port box, empty at start, gets the width of "COM99" and the
  // longest fixed item.
  RibbonComboBox(QStringList fit, QWidget* parent) : QComboBox(parent), fit_texts(std::move(fit)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The panel's layout gives the box its size. Any size now spares
    // setEditable sizing a box that is not polished or shown yet.
    resize(kComboWidth, height());
    const auto items_changed = [this] {
      // Any change to the items drops the measured width. updateGeometry makes the layout ask
      // sizeHint again, and the callback lets the category recompute the panels' widths.
      fit_width = -1;
      updateGeometry();
      if (on_items_changed) on_items_changed();
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, items_changed);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, items_changed);
    connect(model(), &QAbstractItemModel::modelReset, this, items_changed);
    connect(model(), &QAbstractItemModel::dataChanged, this, items_changed);
  }

  std::function<void()> on_items_changed;

  void SetWidthLimit(int limit) {
    // Setting the same limit again causes no relayout; the panel's arrangement sets it at every
    // size change.
    if (limit == width_limit) return;
    width_limit = limit;
    updateGeometry();
  }

  QSize sizeHint() const override {
    // Measured lazily on the first sizeHint after a reset; the member is mutable because sizeHint
    // is const.
    if (fit_width < 0) {
      fit_width = 0;
      for (const QString& text : fit_texts) fit_width = std::max(fit_width, TextWidth(*this, text));
      for (int i = 0; i < count(); ++i)
        fit_width = std::max(fit_width, TextWidth(*this, itemText(i)));
    }
    // The height QComboBox gives a box without item icons, reckoned here:
    // its own sizeHint measures every item's text a second time.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // At least 14 px of text height plus 2: a font 12.3 px high gives ceil 13, raised to 14, so
    // 16.
    const int text_height = std::max(qCeil(QFontMetricsF(font()).height()), 14) + 2;
    const QSize needed = style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                   QSize(fit_width, text_height), this);
    // The width lies between kComboWidth and the limit, and a limit below kComboWidth is raised to
    // it. With the 240 limit, a 300-px fit gives 240 and a 50-px fit gives 77.
    return {std::clamp(needed.width(), kComboWidth, std::max(kComboWidth, width_limit)),
            needed.height()};
  }
  // The minimum equals the hint, so a crowded layout never squeezes a box below its fitted width;
  // the panel picks a smaller arrangement instead.
  QSize minimumSizeHint() const override { return sizeHint(); }

  void showPopup() override {
    // Two frame widths plus a scroll bar's width, so a scroll bar never covers the end of the
    // longest item.
    const int margins = 2 * view()->frameWidth() +
                        view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    // The popup is as wide as the box at least, and wider when an item needs it; the box itself
    // keeps its size.
    view()->setMinimumWidth(std::max(width(), view()->sizeHintForColumn(0) + margins));
    QComboBox::showPopup();
  }

 protected:
  void changeEvent(QEvent* event) override {
    // A font or style change drops the measured width; the next sizeHint measures again in the new
    // font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_width = -1;
    QComboBox::changeEvent(event);
  }

  // As QComboBox draws itself, with a text too long for the box shortened
  // in the middle, where port names differ least.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // An editable box draws its own line edit, so only the label of a plain box is shortened.
    if (!isEditable()) {
      const QRect field =
          style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
      // Shortened to the edit field's rectangle, which excludes the arrow, so the two never
      // overlap.
      option.currentText =
          fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width());
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }

 private:
  QStringList fit_texts;
  mutable int fit_width = -1;  // widest text in the current font, -1 until measured
  int width_limit = kComboMaxWidth;
};

// A ribbon button as wide as the widest text it may show, so a button that
// changes its text ("打开/ON", "关闭/OFF") never moves the ribbon.
class RibbonButton : public QToolButton {
 public:
  // `texts` must include every caption the button can show; AddButton adds the current one to the
  // others.
  RibbonButton(QStringList texts, QWidget* parent)
      : QToolButton(parent), all_texts(std::move(texts)) {}

  QSize sizeHint() const override {
    QSize hint = QToolButton::sizeHint();
    // An icon-only button shows no text, so there is nothing to widen.
    if (toolButtonStyle() == Qt::ToolButtonIconOnly) return hint;
    int widest = 0;
    for (const QString& text : all_texts) widest = std::max(widest, TextWidth(*this, text));
    // Widened by how much the widest text exceeds the current one: current 40 px and widest 52 px
    // add 12 px; with the widest shown, nothing is added.
    hint.rwidth() += std::max(0, widest - TextWidth(*this, text()));
    return hint;
  }

 private:
  QStringList all_texts;
};

// What each element's tooltip says after its caption, and its shortcuts:
// the window's accelerator if it has one, and its key tip (Alt+letter).
struct ElementHelp {
  // A command id from ribbon_id; the same id names the element in the maps and in
  // commandTriggered.
  int id;
  const char16_t* description;
  const char16_t* accelerator;  // empty when none
  // An upper-case letter from A to Z: AddKeyTips turns it into a key by its offset from 'A', and
  // the badge shows it as written.
  char key_tip;
};

// One Alt shortcut and one badge per entry. Letters must differ from each other and from 'S',
// which the style button takes; two shortcuts on one key are ambiguous, and Qt then activates
// neither.
constexpr ElementHelp kHelp[] = {
    {id::kPortCombo, u"选择要打开的串口/Choose the serial port to open", u"", 'P'},
    {id::kBaudCombo, u"选择波特率/Choose the baud rate", u"", 'B'},
    {id::kParityCombo, u"选择校验位/Choose the parity", u"", 'Y'},
    {id::kDataBitsCombo, u"选择数据位/Choose the number of data bits", u"", 'D'},
    {id::kStopBitsCombo, u"选择停止位/Choose the number of stop bits", u"", 'T'},
    {id::kPortScan,
     u"列出本机的串口，再按一次回到COM1至COM99/List the ports of this computer; press again for "
     u"COM1 to COM99",
     u"", 'N'},
    {id::kReconnect,
     u"拔出的设备回来时重新打开串口，循环继续/Reopen the port when its unplugged device "
     u"returns; a running loop goes on",
     u"", 'R'},
    {id::kPortToggle, u"打开串口/Open the serial port", u"Ctrl+O", 'O'},
    {id::kSlaveEdit,
     u"从机地址，十六进制，按Enter确认/The slave address in hexadecimal; Enter applies it", u"",
     'I'},
    {id::kSearchAddress, u"搜索应答的从机地址/Search for the address of a device that answers",
     u"Ctrl+S", 'E'},
    {id::kScanSlaves,
     u"在多个地址、波特率和帧格式上寻找Modbus从站/Find Modbus slaves across ids, baud rates "
     u"and frames",
     u"", 'K'},
    {id::kLoadLibrary, u"加载命令库/Load a command library", u"Ctrl+L", 'L'},
    {id::kCloseLibrary, u"关闭命令库/Close the command library", u"Ctrl+P", 'G'},
    {id::kCharProtocol, u"显示字符协议控制台/Show the character-protocol console", u"Ctrl+A", 'A'},
    {id::kModbusProtocol, u"显示Modbus控制台/Show the Modbus console", u"Ctrl+M", 'M'},
    {id::kRegisterTable,
     u"显示寄存器表：多个轮询，每个值一行/Show the register table: several polls, one line a "
     u"value",
     u"Ctrl+R", 'J'},
    {id::kSaveRecord,
     u"把所示控制台的记录保存为文本或 CSV 文件/Save the shown console's record as a text or CSV "
     u"file",
     u"Ctrl+Shift+S", 'V'},
    {id::kLogRecord,
     u"把所示控制台的每次交换（或寄存器表的每个轮询周期）追加到一个文件，再按一次停止/Append every "
     u"exchange of the shown console (or every poll cycle of the register table) to a file; "
     u"press again to stop",
     u"Ctrl+Shift+L", 'F'},
    {id::kShowChart,
     u"把所示控制台回复的数值（或寄存器表选中的行）画成曲线，再按一次隐藏/Plot the shown "
     u"console's reply values (or the register table's picked rows) over time; press again to "
     u"hide",
     u"Ctrl+Shift+G", 'H'},
};

// A linear search of the 19 entries; null for an id with no help, such as a look id.
const ElementHelp* HelpOf(int command_id) {
  for (const ElementHelp& help : kHelp)
    if (help.id == command_id) return &help;
  return nullptr;
}

// "打开/ON — 打开串口/Open the serial port (Ctrl+O, Alt+O)".
QString ToolTip(int command_id, const QString& caption) {
  const ElementHelp* help = HelpOf(command_id);
  // An element without an entry gets its caption as its whole tooltip.
  if (!help) return caption;
  QString description = QString::fromUtf16(help->description);
  // The toggle's description follows its caption: while it reads "关闭/OFF", the tooltip describes
  // closing the port.
  if (command_id == id::kPortToggle && caption.startsWith(QStringLiteral("关闭")))
    description = QStringLiteral("关闭串口/Close the serial port");
  QStringList keys;
  // The window's accelerator comes first, then the key tip: the toggle lists "Ctrl+O, Alt+O", and
  // the baud list just "Alt+B".
  if (*help->accelerator) keys << QString::fromUtf16(help->accelerator);
  keys << QStringLiteral("Alt+") + QLatin1Char(help->key_tip);
  QString shown_caption = caption;
  // A trailing full-width or ASCII colon is cut, so "波特率/Baud：" shows as "波特率/Baud — …".
  if (shown_caption.endsWith(QStringLiteral("：")) || shown_caption.endsWith(QLatin1Char(':')))
    shown_caption.chop(1);
  // For example, "加载/Loading — 加载命令库/Load a command library (Ctrl+L, Alt+L)".
  return QStringLiteral("%1 — %2 (%3)")
      .arg(shown_caption, description, keys.join(QStringLiteral(", ")));
}

const QStringList& BaudItems() {
  // BuildPanels selects index 5, "9600", at start; the items are also part of every list's fit
  // texts.
  static const QStringList items = {
      QStringLiteral("300"),    QStringLiteral("600"),   QStringLiteral("1200"),
      QStringLiteral("2400"),   QStringLiteral("4800"),  QStringLiteral("9600"),
      QStringLiteral("14400"),  QStringLiteral("19200"), QStringLiteral("38400"),
      QStringLiteral("56000"),  QStringLiteral("57600"), QStringLiteral("115200"),
      QStringLiteral("128000"), QStringLiteral("256000")};
  return items;
}

const QStringList& ParityItems() {
  // Index 2, "无校验：N", is selected at start.
  static const QStringList items = {QStringLiteral("偶校验：E"), QStringLiteral("奇校验：O"),
                                    QStringLiteral("无校验：N")};
  return items;
}

const QStringList& DataBitsItems() {
  // Index 2, "8位", is selected at start.
  static const QStringList items = {QStringLiteral("6位"), QStringLiteral("7位"),
                                    QStringLiteral("8位")};
  return items;
}

const QStringList& StopBitsItems() {
  // Index 0, "1位", is selected at start.
  static const QStringList items = {QStringLiteral("1位"), QStringLiteral("2位")};
  return items;
}

struct LookEntry {
  // The look's id, stored in its action's data and object name and sent out through
  // commandTriggered.
  unsigned id;
  const char16_t* text;
};

// The looks the drop-down lists, each as a checkable action in look_group, in this order.
constexpr LookEntry kLookEntries[] = {
    {id::kLookOffice2007Blue, u"Office 2007 (蓝色样式)(&B)"},
    {id::kLookOffice2007Black, u"Office 2007 (黑色样式)(&L)"},
    {id::kLookOffice2007Silver, u"Office 2007 (银色样式)(&S)"},
    {id::kLookOffice2007Aqua, u"Office 2007 (水绿色样式)(&A)"},
    {id::kLookWindows7, u"Windows 7(&D)"},
};

// Looks the drop-down does not offer but a start may apply (the default is
// 210); the drop-down names the one in force so it always marks the look.
constexpr LookEntry kOtherLooks[] = {
    {205, u"Windows 2000(&2)"}, {206, u"Office XP(&X)"},       {207, u"Windows XP(&W)"},
    {208, u"Office 2003(&3)"},  {209, u"Visual Studio 200&5"}, {210, u"Visual Studio 200&8"},
};

}  // namespace

// Order matters here: resources before any picture is asked for, the layout and children next,
// then the paint style before the first polish, and the look marks last, once look_group and
// current_look exist.
RibbonBar::RibbonBar(QWidget* parent)
    : QWidget(parent), paint_style(std::make_unique<RibbonStyle>()) {
  EnsureRibbonResources();
  setObjectName(QStringLiteral("ribbon"));
  setAccessibleName(QStringLiteral("功能区/Ribbon"));
  // Fixed vertically: the panels' content sets the height, and the window's width never stretches
  // it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);

  app_button = new RibbonApplicationButton(this);
  app_button->setFixedSize(kApplicationButtonSide, kApplicationButtonSide);
  connect(app_button, &RibbonApplicationButton::activated, this,
          &RibbonBar::applicationButtonActivated);
  // Spans rows 0 and 1 at the left, so the quick-access row and the tab row both sit to its right.
  grid->addWidget(app_button, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);

  // The quick-access row stays empty: the program puts no command there.
  auto* quick_access = new QWidget(this);
  quick_access->setObjectName(QStringLiteral("ribbonQuickAccess"));
  quick_access->setAccessibleName(QStringLiteral("快速访问/Quick access"));
  quick_access->setFixedHeight(18);
  grid->addWidget(quick_access, 0, 1);
  grid->addWidget(BuildTabRow(), 1, 1);
  // The panels span both columns in row 2, under the button as well.
  grid->addWidget(BuildPanels(), 2, 0, 1, 2);

  // Set before the widgets are first polished, so each is styled once.
  for (QToolButton* button : std::as_const(buttons)) button->setStyle(paint_style.get());
  const QStringList drawn_names = {
      QStringLiteral("ribbonPanelCaption"), QStringLiteral("ribbonTabs"),
      QStringLiteral("ribbonStyleButton"), QStringLiteral("ribbonCollapsedPanel")};
  // The other widgets the ribbon style draws, picked by type or by object name.
  for (QWidget* widget : findChildren<QWidget*>()) {
    if (qobject_cast<RibbonCategory*>(widget) || qobject_cast<RibbonPanel*>(widget) ||
        drawn_names.contains(widget->objectName()))
      widget->setStyle(paint_style.get());
  }

  // Id 0 is in neither look table, so nothing is marked and the hidden entry stays hidden until
  // the window reports the look it applied.
  SetCheckedLook(0);
  // Alt held anywhere in the window shows the key tips.
  qApp->installEventFilter(this);
}

RibbonBar::~RibbonBar() {
  // Children are deleted here, while paint_style still exists. Members are destroyed before the
  // QWidget base destructor deletes the children, so otherwise the children would outlive the
  // style set on them.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void RibbonBar::SetColours(const RibbonColours& colours) {
  // The style keeps the colours the drawn widgets use.
  paint_style->SetColours(colours);
  // Labels on the panels, and the captions' own colour.
  QPalette labels;
  // Active and Inactive labels use the element colour; disabled ones take the panel border colour,
  // so a greyed list's label greys with it.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    labels.setColor(group, QPalette::WindowText, colours.element_text);
  labels.setColor(QPalette::Disabled, QPalette::WindowText, colours.panel_border);
  category->setPalette(labels);
  QPalette captions;
  captions.setColor(QPalette::WindowText, colours.caption_text);
  // Captions get their own palette, so they override the category's label colour.
  for (QLabel* caption : category->findChildren<QLabel*>(QStringLiteral("ribbonPanelCaption")))
    caption->setPalette(captions);
  update();
}

void RibbonBar::paintEvent(QPaintEvent*) {
  const RibbonColours& colours = paint_style->Colours();
  // With no colours set yet, frame_top is invalid and the bar paints no background.
  if (!colours.frame_top.isValid()) return;
  // A vertical gradient over the bar's full height, top colour at the top.
  QLinearGradient behind(0, 0, 0, height());
  behind.setColorAt(0, colours.frame_top);
  behind.setColorAt(1, colours.frame_bottom);
  QPainter(this).fillRect(rect(), behind);
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // The filter sits on the application, so it sees the keys of every widget; only widgets of
    // this window count.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Other windows, a collapsed panel's pop-up among them, are left alone: their keys neither
      // show nor hide the tips.
      if (!widget || widget->window() != window()) break;
      const auto* key = static_cast<QKeyEvent*>(event);
      // Only Alt's press and release toggle the tips, so they show just while Alt is held; Alt's
      // ShortcutOverride changes nothing.
      if (key->key() == Qt::Key_Alt && event->type() != QEvent::ShortcutOverride) {
        ShowKeyTips(event->type() == QEvent::KeyPress);
      } else if (key_tips_shown && key->key() != Qt::Key_Alt) {
        // A letter chosen (or any other key): the tips have done their work.
        ShowKeyTips(false);
      }
      break;
    }
    case QEvent::WindowDeactivate:
    case QEvent::MouseButtonPress:
      // A click anywhere, or the window losing activation, hides tips still shown.
      if (key_tips_shown) ShowKeyTips(false);
      break;
    default:
      break;
  }
  // Never consumes the event: every key and click still reaches its widget.
  return QWidget::eventFilter(watched, event);
}

void RibbonBar::ShowKeyTips(bool show) {
  key_tips_shown = show;
  if (!show) {
    for (QLabel* badge : std::as_const(key_tip_badges)) badge->hide();
    return;
  }
  // The style button's tip 'S' goes under id 0, which no kHelp entry uses; every kHelp entry
  // follows.
  QList<std::pair<int, char>> tips = {{0, 'S'}};
  for (const ElementHelp& help : kHelp) tips.append({help.id, help.key_tip});
  for (const auto& [command_id, letter] : tips) {
    // The element is looked up in `buttons` first, then in `combos`; the slave edit is in neither
    // map and is taken by id.
    QWidget* element = command_id == 0 ? style_button : buttons.value(command_id);
    if (!element) element = combos.value(command_id);
    if (command_id == id::kSlaveEdit) element = slave_edit;
    QLabel* badge = key_tip_badges.value(command_id);
    // Elements inside a collapsed panel are reached through the panel.
    if (!element || !element->isVisible() || element->window() != window()) {
      if (badge) badge->hide();
      continue;
    }
    if (!badge) {
      // Badges are made at the first showing, as children of the top-level window so they float
      // over every panel, and kept by id for reuse.
      badge = new QLabel(QString(QLatin1Char(letter)), window());
      badge->setObjectName(QStringLiteral("key_tip"));
      badge->setAccessibleName(QStringLiteral("Alt+") + QLatin1Char(letter));
      badge->setAlignment(Qt::AlignCenter);
      // Clicks pass through the badge to the element under it.
      badge->setAttribute(Qt::WA_TransparentForMouseEvents);
      badge->setStyleSheet(
          QStringLiteral("QLabel { background: #fdf6d8; color: #202020; border: 1px solid #7a7a7a;"
                         " border-radius: 2px; padding: 0px 3px; font-weight: bold; }"));
      key_tip_badges.insert(command_id, badge);
    }
    badge->adjustSize();
    // Centred on the element's lower edge, as Office shows them.
    const QPoint anchor = element->mapTo(window(), QPoint(element->width() / 2, element->height()));
    // Centred on the element's lower edge and lifted by two thirds of its height: an 18-px badge
    // sits 12 px above that edge and 6 px below it.
    badge->move(anchor - QPoint(badge->width() / 2, badge->height() * 2 / 3));
    badge->show();
    badge->raise();
  }
}

QWidget* RibbonBar::BuildTabRow() {
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("ribbonTabRow"));
  // Lets a style sheet paint the row's background.
  row->setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(6, 0, 4, 0);
  layout->setSpacing(4);

  auto* tabs = new QTabBar(row);
  tabs->setObjectName(QStringLiteral("ribbonTabs"));
  // No base line under the tab, so the tab row meets the panels without a rule.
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
  // ExclusiveOptional allows every entry to be unchecked: at start, or while the look in force is
  // not one of the listed ones.
  look_group = new QActionGroup(menu);
  look_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const LookEntry& entry : kLookEntries) {
    QAction* action = menu->addAction(QString::fromUtf16(entry.text));
    action->setCheckable(true);
    // LookAction finds the action by this data; the object name carries the same id.
    action->setData(entry.id);
    action->setObjectName(QString::number(entry.id));
    look_group->addAction(action);
    const unsigned look_id = entry.id;
    connect(action, &QAction::triggered, this, [this, look_id] {
      // The mark follows the applied look only, never the click itself.
      SetCheckedLook(checked_look);
      // The id goes out as a command id through commandTriggered, the signal the buttons use, and
      // the window applies the look.
      emit commandTriggered(static_cast<int>(look_id));
    });
  }

  // A hidden entry at the top of the menu names a look from kOtherLooks while that look is in
  // force. Being in the group, checking it unchecks every listed look.
  current_look = new QAction(menu);
  current_look->setCheckable(true);
  current_look->setObjectName(QStringLiteral("current_look"));
  current_look->setVisible(false);
  // Inserted before the first listed action, so it heads the menu; on an empty menu, value(0) is
  // null and insertAction appends it.
  menu->insertAction(menu->actions().value(0), current_look);
  look_group->addAction(current_look);
  // Choosing the look already in force only restores the marks; no command is sent.
  connect(current_look, &QAction::triggered, this, [this] { SetCheckedLook(checked_look); });

  style_button = new QToolButton(row);
  style_button->setObjectName(QStringLiteral("ribbonStyleButton"));
  style_button->setText(QStringLiteral("样式/Style"));
  style_button->setAccessibleName(QStringLiteral("样式/Style"));
  style_button->setToolTip(QStringLiteral("样式/Style (Alt+S)"));
  style_button->setMenu(menu);
  // The menu opens on the press; the button has no action of its own.
  style_button->setPopupMode(QToolButton::InstantPopup);
  style_button->setAutoRaise(true);
  layout->addWidget(style_button, 0, Qt::AlignVCenter);

  // Key tip "S": Alt+S opens the drop-down wherever the focus is in the window.
  auto* key_tip = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
  // Window-wide context: Alt+S works wherever the focus is in this window, but not in another
  // window.
  key_tip->setContext(Qt::WindowShortcut);
  connect(key_tip, &QShortcut::activated, this, &RibbonBar::ShowStyleMenu);
  return row;
}

QWidget* RibbonBar::BuildPanels() {
  category = new RibbonCategory(this);
  category->setAccessibleName(QStringLiteral("连接/Connection"));

  using Size = RibbonPanel::Size;
  // The same small picture, index 2, as the scan button; it stands for the panel when collapsed.
  const QIcon setup_icon = RibbonSmallImage(2);

  auto* setup = new RibbonPanel(QStringLiteral("串口设置/Setup"), category);
  // Every item of the four fixed lists plus "COM99", shared by all five boxes, so each box is as
  // wide as the widest of these.
  QStringList fit = BaudItems() + ParityItems() + DataBitsItems() + StopBitsItems();
  fit << QStringLiteral("COM99");
  struct ComboSpec {
    int id;
    const char16_t* label;
    QStringList items;
    int selected;
  };
  // A `selected` of -1 leaves the empty port list with no choice; the others start at 9600, no
  // parity, 8 data bits and 1 stop bit.
  const ComboSpec specs[] = {
      {id::kPortCombo, u"串口号/Port：", {}, -1},
      {id::kBaudCombo, u"波特率/Baud：", BaudItems(), 5},
      {id::kParityCombo, u"校验位/Parity：", ParityItems(), 2},
      {id::kDataBitsCombo, u"数据位/DataB：", DataBitsItems(), 2},
      {id::kStopBitsCombo, u"停止位/StopB：", StopBitsItems(), 0},
  };
  for (const ComboSpec& spec : specs) {
    // Parented to the panel body, where the arrangement lambda places it in the grid.
    auto* combo = new RibbonComboBox(fit, setup->Body());
    combo->addItems(spec.items);
    combo->setCurrentIndex(spec.selected);
    combo->setObjectName(QString::number(spec.id));
    const QString label_text = QString::fromUtf16(spec.label);
    combo->setAccessibleName(label_text);
    combo->setToolTip(ToolTip(spec.id, label_text));
    // When a list's items change (the port list refilled by a scan), the category measures the
    // panels' widths again.
    combo->on_items_changed = [this] { category->InvalidateWidths(); };
    auto* label = new QLabel(label_text, setup->Body());
    label->setBuddy(combo);
    combos.insert(spec.id, combo);
    combo_labels.insert(spec.id, label);
  }
  QToolButton* scan = AddButton(id::kPortScan, QStringLiteral("扫描/scan"), false);
  SetSmallImage(id::kPortScan, 2);
  QToolButton* reconnect = AddButton(id::kReconnect, QStringLiteral("自动重连/Reconnect"), false);
  reconnect->setCheckable(true);
  SetSmallImage(id::kReconnect, 4);
  // Side by side under the stop bits, so the lists keep their width.
  auto* port_switches = new QWidget(setup->Body());
  auto* switches_row = new QHBoxLayout(port_switches);
  switches_row->setContentsMargins(0, 0, 0, 0);
  switches_row->setSpacing(2);
  switches_row->addWidget(scan);
  switches_row->addWidget(reconnect);
  switches_row->addStretch();
  // The lambda lays out the grid for one size at a time; labels, boxes and switches are placed
  // again at each call.
  setup->SetArrangement(
      {Size::kLarge, Size::kSmallWithText, Size::kIconOnly, Size::kCollapsed},
      [this, scan, reconnect, port_switches](QGridLayout* grid, Size size) {
        // Three rows per column, labels and boxes aligned in each column. When
        // narrow the reconnect switch, then the labels give way to icons: each
        // tooltip still names its element.
        const bool labelled = size == Size::kLarge || size == Size::kSmallWithText;
        // Slot to cell: slot / 3 picks the pair of columns and slot % 3 the row. The stop bits,
        // slot 4, go to row 1 of columns 2 and 3, leaving row 2 there free for the switches.
        int slot = 0;
        for (const int combo_id : {id::kPortCombo, id::kBaudCombo, id::kParityCombo,
                                   id::kDataBitsCombo, id::kStopBitsCombo}) {
          const int column = (slot / 3) * 2;
          QLabel* label = combo_labels.value(combo_id);
          label->setVisible(labelled);
          if (labelled) grid->addWidget(label, slot % 3, column);
          grid->addWidget(combos.value(combo_id), slot % 3, column + 1);
          ++slot;
        }
        // Without labels, the port list gives up room: its cap drops from 240 to 160.
        static_cast<RibbonComboBox*>(combos.value(id::kPortCombo))
            ->SetWidthLimit(labelled ? kComboMaxWidth : kNarrowComboMaxWidth);
        SetButtonSize(scan, labelled ? Size::kSmallWithText : Size::kIconOnly);
        // Reconnect keeps its text only at the large size, while scan keeps it at small-with-text
        // as well.
        SetButtonSize(reconnect, size == Size::kLarge ? Size::kSmallWithText : Size::kIconOnly);
        grid->addWidget(port_switches, 2, 2, 1, 2, Qt::AlignLeft);
      },
      setup_icon);
  category->AddPanel(setup);

  auto* port = new RibbonPanel(QStringLiteral("串口/port"), category);
  // "关闭/OFF" is passed as an other text, so the toggle is wide enough for both captions.
  QToolButton* toggle =
      AddButton(id::kPortToggle, QStringLiteral("打开/ON"), true, {QStringLiteral("关闭/OFF")});
  SetLargeImage(id::kPortToggle, 7);
  // One large button is no wider than the panel's caption: it never shrinks.
  port->SetArrangement({Size::kLarge},
                       [toggle](QGridLayout* grid, Size) { grid->addWidget(toggle, 0, 0); }, {});
  category->AddPanel(port);

  // The definition's caption ends in a line break, which only adds an empty
  // line under it; the caption shows without it.
  auto* slave = new RibbonPanel(QStringLiteral("从机设置/Slave Definition"), category);
  const QString slave_label_text = QStringLiteral("从机Slave ID (HEX):");
  slave_edit = new QLineEdit(slave->Body());
  slave_edit->setObjectName(QString::number(id::kSlaveEdit));
  slave_edit->setAccessibleName(slave_label_text);
  slave_edit->setToolTip(ToolTip(id::kSlaveEdit, slave_label_text));
  // A fixed width: typing never widens the edit or moves the ribbon.
  slave_edit->setFixedWidth(kEditWidth);
  // Enter applies the id; textEdited reports only the user's typing, not text set by code.
  connect(slave_edit, &QLineEdit::returnPressed, this, &RibbonBar::slaveIdReturnPressed);
  connect(slave_edit, &QLineEdit::textEdited, this, &RibbonBar::slaveIdEdited);
  auto* slave_label = new QLabel(slave_label_text, slave->Body());
  slave_label->setBuddy(slave_edit);
  // Kept with the list labels, so SetCommandEnabled(kSlaveEdit) greys the label along with the
  // edit.
  combo_labels.insert(id::kSlaveEdit, slave_label);
  QToolButton* search = AddButton(id::kSearchAddress, QStringLiteral("搜索/Search address"), false);
  SetSmallImage(id::kSearchAddress, 0);
  QToolButton* scan_slaves =
      AddButton(id::kScanSlaves, QStringLiteral("扫描从站/Scan slaves"), false);
  SetSmallImage(id::kScanSlaves, 1);
  search_progress = new QProgressBar(slave->Body());
  search_progress->setObjectName(QStringLiteral("search_progress"));
  search_progress->setAccessibleName(QStringLiteral("搜索进度/Search progress"));
  search_progress->setToolTip(QStringLiteral(
      "搜索/Search: 再按搜索按钮或 Esc 取消/press the button again or Esc to cancel"));
  search_progress->setRange(0, 256);
  search_progress->setAlignment(Qt::AlignCenter);
  // Wide enough for its longest text; its room is kept while it is hidden,
  // so a search never changes the ribbon's height.
  search_progress->setMinimumWidth(
      search_progress->fontMetrics().horizontalAdvance(QStringLiteral("搜索/Search FF/FF")) + 24);
  QSizePolicy progress_policy = search_progress->sizePolicy();
  progress_policy.setRetainSizeWhenHidden(true);
  search_progress->setSizePolicy(progress_policy);
  search_progress->hide();
  slave->SetArrangement(
      {Size::kLarge, Size::kIconOnly, Size::kCollapsed},
      [this, slave_label, search, scan_slaves](QGridLayout* grid, Size size) {
        // The label spans three columns, above the edit and the buttons at every size.
        grid->addWidget(slave_label, 0, 0, 1, 3);
        grid->addWidget(slave_edit, 1, 0);
        SetButtonSize(search, size == Size::kLarge ? Size::kSmallWithText : Size::kIconOnly);
        SetButtonSize(scan_slaves, size == Size::kLarge ? Size::kSmallWithText : Size::kIconOnly);
        // The search's progress shows under the search button while it runs.
        if (size == Size::kLarge) {
          grid->addWidget(search, 2, 0, 1, 2, Qt::AlignLeft);
          grid->addWidget(scan_slaves, 2, 2, Qt::AlignLeft);
          grid->addWidget(search_progress, 3, 0, 1, 3);
        } else {
          grid->addWidget(search, 1, 1, Qt::AlignLeft);
          grid->addWidget(scan_slaves, 1, 2, Qt::AlignLeft);
          grid->addWidget(search_progress, 2, 0, 1, 3);
        }
        // Row 4 takes the spare height, so the rows above stay packed at the top.
        grid->setRowStretch(4, 1);
      },
      RibbonSmallImage(0));
  category->AddPanel(slave);

  // Two large buttons side by side, or stacked small ones.
  const auto pair_of_buttons = [](QToolButton* first, QToolButton* second) {
    // The returned lambda holds the two buttons and is reused by the product and protocol panels.
    return [first, second](QGridLayout* grid, Size size) {
      SetButtonSize(first, size);
      SetButtonSize(second, size);
      if (size == Size::kLarge) {
        grid->addWidget(first, 0, 0);
        grid->addWidget(second, 0, 1);
      } else {
        grid->addWidget(first, 0, 0);
        grid->addWidget(second, 1, 0);
        // Below two stacked small buttons, row 2 takes the spare height.
        grid->setRowStretch(2, 1);
      }
    };
  };
  const QList<Size> all_sizes = {Size::kLarge, Size::kSmallWithText, Size::kIconOnly,
                                 Size::kCollapsed};

  auto* product = new RibbonPanel(QStringLiteral("产品/product"), category);
  QToolButton* load = AddButton(id::kLoadLibrary, QStringLiteral("加载/Loading"), true);
  QToolButton* close = AddButton(id::kCloseLibrary, QStringLiteral("关闭/Purging"), true);
  SetLargeImage(id::kLoadLibrary, 4);
  SetLargeImage(id::kCloseLibrary, 3);
  // The load button's icon stands for the panel when collapsed.
  product->SetArrangement(all_sizes, pair_of_buttons(load, close), load->icon());
  category->AddPanel(product);

  auto* protocol = new RibbonPanel(QStringLiteral("协议/protocol"), category);
  QToolButton* ascii = AddButton(id::kCharProtocol, QStringLiteral("字符协议/ASCII"), true);
  QToolButton* modbus = AddButton(id::kModbusProtocol, QStringLiteral("modbus协议"), true);
  QToolButton* registers =
      AddButton(id::kRegisterTable, QStringLiteral("寄存器表/Register table"), true);
  SetLargeImage(id::kCharProtocol, 2);
  SetLargeImage(id::kModbusProtocol, 1);
  SetLargeImage(id::kRegisterTable, 1);
  protocol->SetArrangement(
      all_sizes,
      [pair = pair_of_buttons(ascii, modbus), registers](QGridLayout* grid, Size size) {
        pair(grid, size);
        SetButtonSize(registers, size);
        if (size == Size::kLarge) {
          grid->addWidget(registers, 0, 2);
        } else {
          grid->addWidget(registers, 2, 0);
          // The pair gave row 2 the stretch; it now holds the register-table button, so the
          // stretch moves to row 3.
          grid->setRowStretch(2, 0);
          grid->setRowStretch(3, 1);
        }
      },
      ascii->icon());
  category->AddPanel(protocol);

  // Save, log and chart of the console shown: large side by side, stacked
  // when small.
  auto* data = new RibbonPanel(QStringLiteral("数据/Data"), category);
  QToolButton* save = AddButton(id::kSaveRecord, QStringLiteral("保存/Save"), true);
  QToolButton* log = AddButton(id::kLogRecord, QStringLiteral("日志/Log"), true);
  QToolButton* chart = AddButton(id::kShowChart, QStringLiteral("图表/Chart"), true);
  // Our own pictures: the style's standard icons search the icon themes'
  // folders, hundreds of look-ups each at start-up.
  SetLargeImage(id::kSaveRecord, 9);
  SetLargeImage(id::kLogRecord, 10);
  SetLargeImage(id::kShowChart, 11);
  // Checkable, so SetChecked can show whether logging is on and the chart is shown.
  log->setCheckable(true);
  chart->setCheckable(true);
  data->SetArrangement(
      all_sizes,
      [save, log, chart](QGridLayout* grid, Size size) {
        int slot = 0;
        for (QToolButton* button : {save, log, chart}) {
          SetButtonSize(button, size);
          if (size == Size::kLarge) {
            grid->addWidget(button, 0, slot++);
          } else {
            grid->addWidget(button, slot++, 0, Qt::AlignLeft);
          }
        }
        // The stretch goes under the last stacked button: row 3 here.
        if (size != Size::kLarge) grid->setRowStretch(slot, 1);
      },
      save->icon());
  category->AddPanel(data);

  // A panel that changes its arrangement may move elements into or out of its pop-up window, so
  // the tab chain is rebuilt each time.
  for (RibbonPanel* panel : category->Panels())
    connect(panel, &RibbonPanel::elementsMoved, this, &RibbonBar::ChainTabOrder);
  ChainTabOrder();

  AddKeyTips();
  return category;
}

void RibbonBar::ChainTabOrder() {
  // Keyboard order follows the panels from left to right, within each window
  // (a collapsed panel's pop-up is one of its own).
  QList<QWidget*> order = {app_button, style_button};
  for (const int combo_id :
       {id::kPortCombo, id::kBaudCombo, id::kParityCombo, id::kDataBitsCombo, id::kStopBitsCombo})
    order << combos.value(combo_id);
  order << buttons.value(id::kPortScan) << buttons.value(id::kReconnect)
        << buttons.value(id::kPortToggle) << slave_edit;
  for (const int button_id :
       {id::kSearchAddress, id::kScanSlaves, id::kLoadLibrary, id::kCloseLibrary, id::kCharProtocol,
        id::kModbusProtocol, id::kRegisterTable, id::kSaveRecord, id::kLogRecord, id::kShowChart})
    order << buttons.value(button_id);
  // Each element is chained after the previous element of the same window. With the slave panel
  // collapsed, its edit and buttons chain among themselves in the pop-up, and the main window's
  // chain skips them.
  QHash<QWidget*, QWidget*> last_in_window;
  for (QWidget* element : order) {
    QWidget* previous = last_in_window.value(element->window());
    if (previous) QWidget::setTabOrder(previous, element);
    last_in_window.insert(element->window(), element);
  }
}

void RibbonBar::AddKeyTips() {
  for (const ElementHelp& help : kHelp) {
    // Letter to key by offset: 'O' gives Key_A + 14, which is Key_O, since Qt's key codes for A to
    // Z are consecutive.
    auto* key_tip = new QShortcut(QKeySequence(Qt::ALT | (Qt::Key_A + (help.key_tip - 'A'))), this);
    key_tip->setContext(Qt::WindowShortcut);
    const int command_id = help.id;
    connect(key_tip, &QShortcut::activated, this, [this, command_id] { UseKeyTip(command_id); });
  }
}

void RibbonBar::UseKeyTip(int command_id) {
  QWidget* element = buttons.value(command_id);
  if (!element) element = combos.value(command_id);
  if (command_id == id::kSlaveEdit) element = slave_edit;
  // A missing or disabled element ignores its key tip.
  if (!element || !element->isEnabled()) return;
  if (auto* button = qobject_cast<QToolButton*>(element)) {
    // Clicked, as a mouse click would do: a collapsed panel's pop-up closes and commandTriggered
    // is sent.
    button->click();
    return;
  }
  // An edit or a list in a collapsed panel: open the panel first.
  if (RibbonPanel* panel = PanelOf(element)) panel->OpenPopup();
  // With ShortcutFocusReason, a line edit selects its text on focus, as it does for a label's
  // mnemonic.
  element->setFocus(Qt::ShortcutFocusReason);
}

void RibbonBar::SetSlaveIdProblem(const QString& problem) {
  if (!slave_problem) {
    // Made at the first problem: looking up the icon is not for start-up.
    if (problem.isEmpty()) return;
    slave_problem = slave_edit->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                          QLineEdit::TrailingPosition);
  }
  slave_problem->setVisible(!problem.isEmpty());
  slave_problem->setToolTip(problem);
  slave_edit->setAccessibleDescription(problem);
  const QString help = ToolTip(id::kSlaveEdit, slave_edit->accessibleName());
  // The problem heads the tooltip and the usual help follows on the next line; with no problem,
  // only the help remains.
  slave_edit->setToolTip(problem.isEmpty() ? help : problem + QLatin1Char('\n') + help);
}

QString RibbonBar::SlaveIdProblem() const {
  // Empty while no problem is shown, whether the action was never made or is hidden.
  return slave_problem && slave_problem->isVisible() ? slave_problem->toolTip() : QString();
}

QToolButton* RibbonBar::AddButton(int command_id, const QString& text, bool large,
                                  const QStringList& other_texts) {
  // The other texts and the current one together set the button's width.
  auto* button = new RibbonButton(QStringList(other_texts) << text, this);
  button->setObjectName(QString::number(command_id));
  button->setText(text);
  button->setAccessibleName(text);
  button->setToolTip(ToolTip(command_id, text));
  button->setAutoRaise(true);
  // Tab focus only: clicking a button never takes the focus from an edit.
  button->setFocusPolicy(Qt::TabFocus);
  using Size = RibbonPanel::Size;
  SetButtonSize(button, large ? Size::kLarge : Size::kSmallWithText);
  connect(button, &QToolButton::clicked, this, [this, button, command_id] {
    // A command chosen from a collapsed panel's pop-up closes it.
    if (RibbonPanel* panel = PanelOf(button)) panel->ClosePopup();
    emit commandTriggered(command_id);
  });
  // Keyed by command id; another button with the same id would replace this one in every lookup.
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
  // Searches every action of the group, the hidden current-look entry included; null for an id
  // none carries.
  for (QAction* action : look_group->actions())
    if (action->data().toUInt() == look_id) return action;
  return nullptr;
}

// One id may enable a list, its label and a button; the slave edit is reached by id.
void RibbonBar::SetCommandEnabled(int command_id, bool enabled) {
  if (QComboBox* combo = combos.value(command_id)) combo->setEnabled(enabled);
  if (QLabel* label = combo_labels.value(command_id)) label->setEnabled(enabled);
  if (QToolButton* button = buttons.value(command_id)) button->setEnabled(enabled);
  if (command_id == id::kSlaveEdit) slave_edit->setEnabled(enabled);
}

void RibbonBar::SetChecked(int command_id, bool checked) {
  if (QToolButton* button = buttons.value(command_id)) button->setChecked(checked);
}

void RibbonBar::SetButtonText(int command_id, const QString& text) {
  QToolButton* button = buttons.value(command_id);
  if (!button) return;
  button->setText(text);
  button->setAccessibleName(text);
  // The tooltip is rebuilt, so the toggle's description follows its new caption.
  button->setToolTip(ToolTip(command_id, text));
}

void RibbonBar::SetLargeImage(int command_id, int index) {
  QToolButton* button = buttons.value(command_id);
  if (!button) return;
  button->setIcon(RibbonLargeImage(index));
  // The index is remembered for LargeImage, which gives -1 for a button that was never set.
  large_images.insert(command_id, index);
}

void RibbonBar::SetSmallImage(int command_id, int index) {
  QToolButton* button = buttons.value(command_id);
  if (!button) return;
  button->setIcon(RibbonSmallImage(index));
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
  // Every mark is cleared first; the group allows none checked, so the right one can be checked
  // afresh.
  for (QAction* action : look_group->actions()) action->setChecked(false);
  const LookEntry* other = nullptr;
  for (const LookEntry& entry : kOtherLooks)
    if (entry.id == look_id) other = &entry;
  // The hidden entry shows only for a look from kOtherLooks; id 210, for instance, shows "Visual
  // Studio 200&8", checked.
  current_look->setVisible(other != nullptr);
  if (other) {
    current_look->setText(QString::fromUtf16(other->text));
    current_look->setData(look_id);
    current_look->setChecked(true);
    return;
  }
  // Its data is cleared, so LookAction never finds the hidden entry for a listed look.
  current_look->setData(QVariant());
  // An id in neither table, such as 0, leaves nothing checked.
  if (QAction* action = LookAction(look_id)) action->setChecked(true);
}

void RibbonBar::SetWindows7Look(bool on) {
  windows7_look = on;
  // Only the application button draws differently here; the flag is kept for Windows7Look callers.
  app_button->SetWindows7Look(on);
}

void RibbonBar::ShowStyleMenu() {
  // Alt+S does nothing while the style button is hidden or disabled.
  if (style_button->isEnabled() && style_button->isVisible()) style_button->showMenu();
}

}  // namespace qelmor::gui
