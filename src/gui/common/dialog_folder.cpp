// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/dialog_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace qelmor::gui {

QString DialogStartPath(const QString& chosen_before) {
  if (!chosen_before.isEmpty()) return chosen_before;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // An empty location, or one that does not exist on disk, falls through to the home folder.
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

}  // namespace qelmor::gui
