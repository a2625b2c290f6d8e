// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The visual looks, by their command ids 205 to 219, and the one setting the
// program keeps between runs: the id of the last look applied.

#include <QString>

namespace qelmor::gui {

class RibbonBar;

// The stored "Workspace/ApplicationLook"; 210 when there is none (or it is
// not a number). Any other number comes back as stored, even one that names
// no look.
unsigned ReadStoredLook();
void WriteStoredLook(unsigned look_id);

// Draws the whole application in the look: the Qt style, the palette and the
// ribbon's colours. 215 to 219 are the "样式/Style" entries, 205 to 210
// the looks reachable only as the stored value; any other id gets the Office
// 2007 look in the colour applied last (blue until another was chosen). Only
// 219 turns the ribbon's Windows 7 look on. Shows the wait cursor meanwhile.
void ApplyLookVisuals(unsigned look_id, RibbonBar& ribbon);

}  // namespace qelmor::gui
