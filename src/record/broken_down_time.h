// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A moment as calendar fields, safe to call from any thread.

#include <ctime>

namespace qelmor {

std::tm UtcOf(std::time_t t);
std::tm LocalOf(std::time_t t);

}  // namespace qelmor
