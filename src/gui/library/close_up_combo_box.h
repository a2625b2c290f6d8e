// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drop-down list that reports when its list closes. The custom-data
// dialogs take the selection only then: arrow keys or the wheel on the
// closed list change what it shows but not what the dialog hands back.

#include <QComboBox>

namespace qelmor::gui {

class CloseUpComboBox : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void hidePopup() override;

 signals:
  // After the list closed, with the entry picked in it (if any) selected.
  void closedUp();
};

}  // namespace qelmor::gui
