// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fast read is remembered between runs; it starts off.

#include "consoles/port_session.h"

namespace qelmor::gui {

// Sets the session's fast read and response time-out from the settings; a
// missing or out-of-range value keeps the session's default.
void LoadFastRead(PortSession& session);
void StoreFastRead(const PortSession::Timing& timing);

}  // namespace qelmor::gui
