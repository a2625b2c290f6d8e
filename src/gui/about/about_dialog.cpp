// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/about/about_dialog.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "gui/common/dialog_units.h"
#include "gui/ribbon/ribbon_images.h"

namespace qelmor::gui {

namespace {

// Positions and sizes in dialog units.
struct Item {
  int x, y, width, height;
  const char16_t* text;
};

constexpr Item kShortcuts[] = {
    {25, 24, 69, 8, u"打开/关闭串口："},      {122, 24, 48, 8, u"Ctrl +  O"},
    {25, 33, 69, 8, u"隐藏/打开左视图："},    {122, 33, 45, 8, u"Ctrl +  H"},
    {25, 42, 69, 8, u"加载指令库文件："},     {122, 42, 48, 8, u"Ctrl +  L"},
    {25, 51, 88, 8, u"关闭加载的库文件："},   {122, 51, 56, 8, u"Ctrl +  P"},
    {25, 60, 79, 8, u"进入字符协议界面："},   {122, 59, 39, 8, u"Ctrl +  A"},
    {25, 69, 93, 8, u"进入modbus协议界面："}, {122, 69, 49, 8, u"Ctrl +  M"},
    {25, 78, 93, 8, u"搜索地址："},           {122, 78, 47, 8, u"Ctrl +  S"},
    {25, 88, 93, 8, u"串口高级设置："},       {122, 88, 47, 8, u"Ctrl +  Y"},
};

// Our own product information: no telephone number or web address exists,
// so those lines say so with a dash rather than inventing one.
constexpr Item kAboutUs[] = {
    {29, 118, 137, 8, u"软件制作：qelmor 开发组/qelmor developers"},
    {29, 131, 76, 8, u"电话：-"},
    {29, 144, 77, 8, u"网址：-"},
    {29, 157, 62, 8, u"软件版本：V" QELMOR_VERSION},
    {29, 170, 52, 8, u"时间：2023.09"},
};

struct Picture {
  int x, y, width, height;  // the picture
  int caption_x, caption_y, caption_width, caption_height;
  const char* file;
  const char16_t* caption;
};

constexpr Picture kPictures[] = {
    {213, 14, 69, 64, 213, 80, 65, 8, ":/about/emblem.svg", u"qelmor"},
    {215, 110, 69, 64, 215, 176, 65, 8, ":/about/serial_bus.svg", u"串口总线"},
};

// Draws the SVG square in the middle of `size`, sharp at the screen's scale.
QPixmap RenderPicture(const QString& file, QSize size, qreal scale) {
  const int side = std::min(size.width(), size.height());
  QPixmap pixmap(qRound(size.width() * scale), qRound(size.height() * scale));
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(file);
  QPainter painter(&pixmap);
  renderer.render(&painter,
                  QRectF((size.width() - side) / 2.0 * scale, (size.height() - side) / 2.0 * scale,
                         side * scale, side * scale));
  painter.end();
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

QLabel* AddLabel(QWidget* dialog, const DialogUnits& units, const Item& item) {
  auto* label = new QLabel(QString::fromUtf16(item.text), dialog);
  label->setAccessibleName(label->text());
  units.Place(label, item.x, item.y, item.width, item.height);
  // A font wider than the one the form was drawn for must not cut a text.
  label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  return label;
}

// Adds the labels of one frame and widens the main window, if a label came out
// wider than the form allows (the bilingual maker's name does), so the
// frame still holds it; the pictures' column keeps clear of it.
template <std::size_t N>
void GrowAround(QGroupBox* frame, const DialogUnits& units, const Item (&items)[N]) {
  int right = frame->geometry().right();
  for (const Item& item : items) {
    const QLabel* label = AddLabel(frame->parentWidget(), units, item);
    right = std::max(right, label->geometry().right() + units.X(6));
  }
  frame->resize(right - frame->x() + 1, frame->height());
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  EnsureRibbonResources();
  setWindowTitle(QStringLiteral("关于软件"));
  setAccessibleName(QStringLiteral("关于软件"));
  setObjectName(QStringLiteral("AboutDialog"));
  const DialogUnits units(font());
  setFixedSize(units.Size(317, 194));

  // The frames first, so the labels stack above them.
  auto* keys = new QGroupBox(QStringLiteral("快捷键"), this);
  keys->setAccessibleName(keys->title());
  units.Place(keys, 16, 11, 167, 91);
  auto* about = new QGroupBox(QStringLiteral("关于我们"), this);
  about->setAccessibleName(about->title());
  units.Place(about, 16, 106, 165, 77);

  GrowAround(keys, units, kShortcuts);
  GrowAround(about, units, kAboutUs);
  // Where the corresponding source is, under the frame.
  auto* source = new QLabel(
      QStringLiteral("源代码/Source: qelmor-%1-source.tar.xz").arg(QStringLiteral(QELMOR_VERSION)),
      this);
  source->setAccessibleName(source->text());
  units.Place(source, 16, 185, 290, 8);

  for (const Picture& picture : kPictures) {
    const QString caption = QString::fromUtf16(picture.caption);
    auto* image = new QLabel(this);
    units.Place(image, picture.x, picture.y, picture.width, picture.height);
    image->setPixmap(
        RenderPicture(QString::fromLatin1(picture.file), image->size(), devicePixelRatioF()));
    image->setAccessibleName(caption);
    auto* text = new QLabel(caption, this);
    text->setAccessibleName(caption);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    units.Place(text, picture.caption_x, picture.caption_y, picture.caption_width,
                picture.caption_height);
  }
}

// Without a push button nothing would take Enter; it closes the dialog as
// the default OK does.
void AboutDialog::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void ShowAbout(QWidget* owner) {
  AboutDialog dialog(owner);
  dialog.exec();
}

}  // namespace qelmor::gui
