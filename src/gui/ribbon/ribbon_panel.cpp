#include "gui/ribbon/ribbon_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qelmor::gui {

RibbonPanel::RibbonPanel(const QString& caption, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ribbonPanel"));
  setAttribute(Qt::WA_StyledBackground);
  setAccessibleName(caption);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 3, 4, 1);
  column->setSpacing(2);
  content = new QGridLayout;
  content->setContentsMargins(0, 0, 0, 0);
  content->setHorizontalSpacing(4);
  content->setVerticalSpacing(2);
  column->addLayout(content, 1);
  caption_label = new QLabel(caption, this);
  caption_label->setObjectName(QStringLiteral("ribbonPanelCaption"));
  caption_label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  column->addWidget(caption_label);
}

QString RibbonPanel::Caption() const {
  return caption_label->text();
}

}  // namespace qelmor::gui
