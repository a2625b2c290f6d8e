// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row whose value changed is lit for a moment. The first value a row shows
// is no change; a row that keeps changing stays lit.

#include <chrono>
#include <optional>
#include <string>

namespace qelmor {

inline constexpr std::chrono::milliseconds kHighlightTime{1500};

class ValueHighlight {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // The row now shows `value`; true when that differs from what it showed.
  bool Show(const std::u16string& value, TimePoint now);
  bool Lit(TimePoint now) const { return changed && now < *changed + kHighlightTime; }
  // When the light goes out, while it is lit.
  std::optional<TimePoint> GoesOutAt(TimePoint now) const;

 private:
  std::optional<std::u16string> shown;
  std::optional<TimePoint> changed;
};

}  // namespace qelmor
