// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/value_highlight.h"

namespace qelmor {

bool ValueHighlight::Show(const std::u16string& value, TimePoint now) {
  // A row without a value yet (no reply so far) has nothing to compare with.
  const bool differs = shown && !shown->empty() && !value.empty() && *shown != value;
  if (differs) changed = now;
  if (!value.empty() || !shown) shown = value;
  return differs;
}

std::optional<ValueHighlight::TimePoint> ValueHighlight::GoesOutAt(TimePoint now) const {
  if (!Lit(now)) return std::nullopt;
  return *changed + kHighlightTime;
}

}  // namespace qelmor
