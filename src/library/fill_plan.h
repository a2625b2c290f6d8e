// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which records of a library the tree shows for a protocol, and where.

#include <vector>

#include "library/library_record.h"

namespace qelmor {

struct FillStep {
  int slot = 0;          // 0-based position of the record; its item goes into this slot
  int parent_slot = -1;  // slot of the parent item, -1 for the top level
  int image = 0;         // level - 1

  bool operator==(const FillStep&) const = default;
};

// In file order, the records whose protocol is `protocol` and whose level is
// 1, 2 or 3. A level-2 or level-3 record goes under the item of the record at
// position `parent` when that record already has an item at that moment;
// otherwise (parent later in the file, of the other protocol, without an item
// or out of range) at the top level.
std::vector<FillStep> PlanFill(const std::vector<LibraryRecord>& records, int protocol);

}  // namespace qelmor
