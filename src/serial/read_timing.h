// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read timing a port has before anyone sets it. The port, and
// qelmor-cli's options and their help, start from these same values.

namespace qelmor {

struct ReadTiming {
  int first_wait_ms = 200;        // after the write
  int poll_interval_ms = 18;      // after each look at the input queue
  int max_polls = 250;            // looks at most
  int response_timeout_ms = 100;  // fast read: how long a silent device is waited for
};

inline constexpr ReadTiming kDefaultReadTiming{};

}  // namespace qelmor
