#pragma once
// One panel of a ribbon category: its elements above, its caption centred
// under them, a separator line on its right.

#include <QFrame>

class QGridLayout;
class QLabel;

namespace qelmor::gui {

class RibbonPanel : public QFrame {
  Q_OBJECT

 public:
  explicit RibbonPanel(const QString& caption, QWidget* parent = nullptr);

  // The grid the elements go into.
  QGridLayout* Content() const { return content; }
  QString Caption() const;

 private:
  QGridLayout* content;
  QLabel* caption_label;
};

}  // namespace qelmor::gui
