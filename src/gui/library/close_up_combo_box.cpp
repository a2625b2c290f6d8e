// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/close_up_combo_box.h"

#include <QAbstractItemView>

namespace qelmor::gui {

void CloseUpComboBox::hidePopup() {
  // Qt also calls this when the box itself is hidden or destroyed; only a
  // list that was open closes up.
  const bool was_open = view()->isVisible();
  QComboBox::hidePopup();
  // Qt closes the list before it sets the entry picked in it; report once
  // the event that closed it is fully handled.
  if (was_open) QMetaObject::invokeMethod(this, &CloseUpComboBox::closedUp, Qt::QueuedConnection);
}

}  // namespace qelmor::gui
