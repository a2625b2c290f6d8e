#pragma once
// The program's ribbon: a round application button, an empty quick-access
// row, the tab row with the category "连接/Connection" and the "样式/Style"
// drop-down, and the category's five panels. It holds no rule of its own:
// every element reports its command id and the main window decides what happens.

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class RibbonApplicationButton;

class RibbonBar : public QWidget {
  Q_OBJECT

 public:
  explicit RibbonBar(QWidget* parent = nullptr);

  // The combo box 32774 to 32778, or null for another id.
  QComboBox* Combo(int id) const;
  // The edit 32796.
  QLineEdit* SlaveEdit() const;
  // Under the search button; shown while a search runs.
  QProgressBar* SearchProgress() const { return search_progress; }
  // The buttons 32771, 32812, 32797, 32791, 32793, 32780 and 32781, or null.
  QAbstractButton* Button(int id) const;
  RibbonApplicationButton* ApplicationButton() const { return app_button; }
  QToolButton* StyleButton() const { return style_button; }
  // The "样式/Style" entry of a look id 215 to 219, or null.
  QAction* LookAction(unsigned look_id) const;

  // Enables a combo box (with its label), a button or the edit by command id.
  void SetCommandEnabled(int id, bool enabled);
  void SetButtonText(int id, const QString& text);
  // Large images 0 to 8 (32x32), small images 0 to 3 (16x16); another index
  // leaves the button without a picture.
  void SetLargeImage(int id, int index);
  void SetSmallImage(int id, int index);
  // The index last set, -1 for an id without one.
  int LargeImage(int id) const;
  int SmallImage(int id) const;

  // Radio mark on the drop-down entry whose id equals `look_id`; no entry is
  // marked for any other value.
  void SetCheckedLook(unsigned look_id);
  unsigned CheckedLook() const { return checked_look; }
  void SetWindows7Look(bool on);
  bool Windows7Look() const { return windows7_look; }

 signals:
  void commandTriggered(int id);
  void slaveIdReturnPressed();
  void slaveIdEdited();
  void applicationButtonActivated();

 private:
  QWidget* BuildTabRow();
  QWidget* BuildPanels();
  QToolButton* AddButton(int id, const QString& text, bool large);
  void ShowStyleMenu();

  RibbonApplicationButton* app_button = nullptr;
  QToolButton* style_button = nullptr;
  QActionGroup* look_group = nullptr;
  QLineEdit* slave_edit = nullptr;
  QProgressBar* search_progress = nullptr;
  QHash<int, QComboBox*> combos;
  QHash<int, QLabel*> combo_labels;
  QHash<int, QToolButton*> buttons;
  QHash<int, int> large_images;  // command id -> index shown
  QHash<int, int> small_images;
  unsigned checked_look = 0;
  bool windows7_look = false;
};
