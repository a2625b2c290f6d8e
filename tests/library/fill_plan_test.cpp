// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/fill_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace qelmor {

void PrintTo(const FillStep& s, std::ostream* os) {
  *os << "{slot " << s.slot << ", parent " << s.parent_slot << ", image " << s.image << "}";
}

namespace {

LibraryRecord R(int protocol, int level, int parent) {
  LibraryRecord r;
  r.protocol = protocol;
  r.level = level;
  r.parent = parent;
  return r;
}

TEST(FillPlan, PlacesEachProtocolsRecordsUnderTheirParents) {
  const std::vector<LibraryRecord> records = {
      R(1, 1, 0),  // 0: top
      R(2, 1, 0),  // 1: Modbus top
      R(1, 2, 1),  // 2: under 0
      R(1, 3, 3),  // 3: under 2
      R(2, 3, 2),  // 4: level 3 directly under the level-1 Modbus record
      R(1, 3, 1),  // 5: level 3 directly under level 1
      R(1, 4, 1),  // 6: no such level
      R(1, 0, 0),  // 7: no such level
      R(2, 2, 1),  // 8: parent of the other protocol: top level
  };
  EXPECT_EQ(PlanFill(records, 1),
            (std::vector<FillStep>{{0, -1, 0}, {2, 0, 1}, {3, 2, 2}, {5, 0, 2}}));
  EXPECT_EQ(PlanFill(records, 2), (std::vector<FillStep>{{1, -1, 0}, {4, 1, 2}, {8, -1, 1}}));
  EXPECT_TRUE(PlanFill(records, 3).empty());
}

TEST(FillPlan, AParentWithoutAnItemYetPutsTheRecordAtTheTop) {
  const std::vector<LibraryRecord> records = {
      R(1, 3, 2),           // parent comes later
      R(1, 2, 2),           // its own parent: no item yet
      R(1, 3, 0),           // parent 0: out of range
      R(1, 3, 10),          // parent past the end
      R(1, 3, -7),          // negative parent
      R(1, 2, 0x7FFFFFFF),  // huge parent
      R(1, 4, 0),           // no item
      R(1, 3, 7),           // its parent is the record without an item
      R(1, 2, 2),           // parent 2 has an item by now
  };
  EXPECT_EQ(PlanFill(records, 1), (std::vector<FillStep>{{0, -1, 2},
                                                         {1, -1, 1},
                                                         {2, -1, 2},
                                                         {3, -1, 2},
                                                         {4, -1, 2},
                                                         {5, -1, 1},
                                                         {7, -1, 2},
                                                         {8, 1, 1}}));
}

TEST(FillPlan, LevelOneIgnoresItsParentField) {
  const std::vector<LibraryRecord> records = {R(1, 1, 0), R(1, 1, 1)};
  EXPECT_EQ(PlanFill(records, 1), (std::vector<FillStep>{{0, -1, 0}, {1, -1, 0}}));
}

}  // namespace
}  // namespace qelmor
