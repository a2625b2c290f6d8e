// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every exit code of qelmor-cli, so scripts and production lines can rely on
// them; the codes are part of its interface and never change meaning.

namespace qelmor::exit_code {

inline constexpr int kOk = 0;
// The exchange heard nothing, the search found no device, a command's own
// "no" (an unsupported function code, a library check that failed).
inline constexpr int kNothing = 1;
// A usage error, or input refused before anything is sent (an unreadable
// library, a request outside the protocol's limits).
inline constexpr int kUsage = 2;
// The hex frame cannot go out as written: its length leaves a group without
// its second digit, or it carries an RTU CRC for a Modbus TCP server.
inline constexpr int kMalformedLength = 3;
// An illegal character in a command, or a frame group that is not hex.
inline constexpr int kIllegalInput = 4;
// The line cannot go on: the write failed or the port has gone.
inline constexpr int kPortFailed = 5;
inline constexpr int kOpenFailed = 6;
// A Modbus exception reply.
inline constexpr int kException = 7;
// A Modbus reply that is wrong (slave, function, length, byte count, CRC, echo).
inline constexpr int kBadReply = 8;
// The log file cannot be opened or written.
inline constexpr int kLogFailed = 9;
// Stopped by SIGINT or SIGTERM before the run was through: 128 + SIGINT, as a
// shell reports an interrupted program.
inline constexpr int kInterrupted = 130;

}  // namespace qelmor::exit_code
