// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Commands of the main window that no ribbon element carries; only their
// accelerators reach them.

namespace qelmor::gui::window_id {

inline constexpr int kTreeToggle = 32779;  // Ctrl+H: hide or show the library tree
inline constexpr int kReadTiming = 32809;  // Ctrl+Y: advanced serial settings

}  // namespace qelmor::gui::window_id
