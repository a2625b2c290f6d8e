// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults given as text, for qelmor-sim's --fault option and the commands it
// reads from stdin. One command changes one thing and keeps the rest:
//   none                 no faults at all (also stops a flood and sequence mode)
//   delay=MS             replies leave MS milliseconds late
//   silent | silent=off  replies are lost / go out again
//   garbage=N            N random bytes before every reply (0: none)
//   garbage-only=N       N random bytes instead of every reply
//   partial=N | partial=off   only the first N bytes of every reply
//   flood=RATE | flood=off    random bytes without end, RATE bytes a second
//   sequence=MIN:MAX | sequence=off   every device answers with its next
//                        sequence number after MIN..MAX milliseconds
//   hangup               close the line now

#include <string>
#include <string_view>

#include "sim/simulated_line.h"

namespace qelmor::sim {

// False, with a message in `error`, when the command is not one of the above.
bool ApplyFaultCommand(std::string_view command, SimulatedLine& line, std::string& error);

// The list above, for --help.
extern const char* const kFaultCommandHelp;

}  // namespace qelmor::sim
