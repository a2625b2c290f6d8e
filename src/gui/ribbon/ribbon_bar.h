// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's ribbon: a round application button, an empty quick-access
// row, the tab row with the category "连接/Connection" and the "样式/Style"
// drop-down, and the category's six panels. It holds no rule of its own:
// every element reports its command id and the main window decides what happens.

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "gui/ribbon/ribbon_style.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace qelmor::gui {

class RibbonApplicationButton;
class RibbonCategory;

class RibbonBar : public QWidget {
  Q_OBJECT

 public:
  explicit RibbonBar(QWidget* parent = nullptr);
  ~RibbonBar() override;

  // The combo box 32774 to 32778, or null for another id.
  QComboBox* Combo(int id) const;
  // The edit 32796.
  QLineEdit* SlaveEdit() const;
  // Shows beside the edit what is wrong with its text (a warning sign with
  // the text as its tooltip); an empty text takes the sign away.
  void SetSlaveIdProblem(const QString& problem);
  QString SlaveIdProblem() const;
  // The panels' row, which shrinks them when the ribbon is narrow.
  RibbonCategory* Category() const { return category; }
  // Under the search button; shown while a search runs.
  QProgressBar* SearchProgress() const { return search_progress; }
  // The buttons 32771, 32812, 32813, 32797, 32791, 32793, 32780, 32781 and
  // the Data panel's 32820 to 32822, or null.
  QAbstractButton* Button(int id) const;
  RibbonApplicationButton* ApplicationButton() const { return app_button; }
  QToolButton* StyleButton() const { return style_button; }
  // The "样式/Style" entry of a look id 215 to 219, or null.
  QAction* LookAction(unsigned look_id) const;

  // Enables a combo box (with its label), a button or the edit by command id.
  void SetCommandEnabled(int id, bool enabled);
  void SetButtonText(int id, const QString& text);
  // The check mark of a checkable button (32813 "自动重连/Reconnect", 32821
  // and 32822).
  void SetChecked(int id, bool checked);
  // Large images 0 to 8 (32x32), small images 0 to 3 (16x16); another index
  // leaves the button without a picture.
  void SetLargeImage(int id, int index);
  void SetSmallImage(int id, int index);
  // The index last set, -1 for an id without one.
  int LargeImage(int id) const;
  int SmallImage(int id) const;

  // Radio mark on the drop-down entry whose id equals `look_id`; a look of
  // 205 to 210 is named and marked at the top of the drop-down; no entry is
  // marked for any other value.
  void SetCheckedLook(unsigned look_id);
  unsigned CheckedLook() const { return checked_look; }
  // The look's colours; until the first, the ribbon draws as plain Fusion.
  void SetColours(const RibbonColours& colours);
  const RibbonColours& Colours() const { return paint_style->Colours(); }
  void SetWindows7Look(bool on);
  bool Windows7Look() const { return windows7_look; }

  // While Alt is held, each element shows its key tip's letter in a badge.
  bool KeyTipsShown() const { return key_tips_shown; }
  // The badge of the element with `id` (the style drop-down: 0), or null.
  QLabel* KeyTipBadge(int id) const { return key_tip_badges.value(id); }

 signals:
  void commandTriggered(int id);
  void slaveIdReturnPressed();
  void slaveIdEdited();
  void applicationButtonActivated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowKeyTips(bool show);
  QWidget* BuildTabRow();
  QWidget* BuildPanels();
  // `other_texts` are texts the button shows later; it is as wide as the widest.
  QToolButton* AddButton(int id, const QString& text, bool large,
                         const QStringList& other_texts = {});
  // Alt+letter for every element: a button is pressed, a list or the edit
  // takes the focus (its collapsed panel opens first).
  void AddKeyTips();
  // Tab goes through the elements in panel order; run again whenever a
  // panel's elements move between the ribbon and its pop-up.
  void ChainTabOrder();
  void UseKeyTip(int id);
  void ShowStyleMenu();

  // Draws the category, panels, captions, tabs and buttons; the widgets it
  // is given to are deleted before it.
  std::unique_ptr<RibbonStyle> paint_style;
  RibbonApplicationButton* app_button = nullptr;
  QToolButton* style_button = nullptr;
  QActionGroup* look_group = nullptr;
  QAction* current_look = nullptr;  // a look the drop-down does not offer, when in force
  QLineEdit* slave_edit = nullptr;
  QAction* slave_problem = nullptr;
  RibbonCategory* category = nullptr;
  QProgressBar* search_progress = nullptr;
  QHash<int, QComboBox*> combos;
  QHash<int, QLabel*> combo_labels;
  QHash<int, QToolButton*> buttons;
  QHash<int, int> large_images;  // command id -> index shown
  QHash<int, int> small_images;
  unsigned checked_look = 0;
  bool windows7_look = false;
  QHash<int, QLabel*> key_tip_badges;  // made when Alt is first held
  bool key_tips_shown = false;
};

}  // namespace qelmor::gui
