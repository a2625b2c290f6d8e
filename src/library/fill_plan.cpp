// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/fill_plan.h"

namespace qelmor {

std::vector<FillStep> PlanFill(const std::vector<LibraryRecord>& records, int protocol) {
  std::vector<FillStep> plan;
  // Marks the records already given an item, so only a parent that is earlier in the file and
  // shown counts.
  std::vector<bool> has_item(records.size(), false);
  const int count = static_cast<int>(records.size());
  for (int i = 0; i < count; ++i) {
    const LibraryRecord& r = records[i];
    if (r.protocol != protocol || r.level < 1 || r.level > 3) continue;
    FillStep step{i, -1, r.level - 1};
    // `parent` is 1-based; a record that names itself finds no item yet and goes to the top level.
    // Level-1 records ignore `parent`.
    if (r.level > 1 && r.parent >= 1 && r.parent <= count && has_item[r.parent - 1]) {
      step.parent_slot = r.parent - 1;
    }
    has_item[i] = true;
    plan.push_back(step);
  }
  return plan;
}

}  // namespace qelmor
