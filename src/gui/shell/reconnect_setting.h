// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a pulled port is reopened when its device returns, kept in the
// user's settings; off until chosen.

namespace qelmor::gui {

bool ReadReconnect();
void StoreReconnect(bool on);

}  // namespace qelmor::gui
