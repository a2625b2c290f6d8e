// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/broken_down_time.h"

namespace qelmor {

std::tm UtcOf(std::time_t t) {
  std::tm utc{};
  // The reentrant POSIX calls fill the caller's own tm, so no static buffer is shared between
  // calls.
  gmtime_r(&t, &utc);
  return utc;
}

std::tm LocalOf(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace qelmor
