// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workspace file: the port, its line settings and the register table's
// polls with their rows, as versioned JSON (docs/workspace-file.md). Reading
// checks everything a run relies on and names the first thing wrong: which
// field, in which poll and row.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "consoles/poll.h"

namespace qelmor {

inline constexpr int kWorkspaceVersion = 1;

struct WorkspaceLine {
  std::string port;  // UTF-8; empty when the file names none
  unsigned baud = 9600;
  char parity = 'N';  // E, O or N
  int data_bits = 8;
  int stop_bits = 1;
  int response_timeout_ms = 100;  // the polls' fast read gives a silent device up after it
};

struct Workspace {
  WorkspaceLine line;
  // Show register numbers one-based (40001-style) rather than protocol addresses.
  bool one_based_addresses = false;
  std::vector<Poll> polls;
};

struct WorkspaceProblem {
  std::string where;  // "polls[2] (Boiler).rows[0].type"; empty for the file as a whole
  std::string what;   // "\"int17\" is not one of int16, ..."
};

struct WorkspaceRead {
  Workspace workspace;
  std::optional<WorkspaceProblem> problem;
};

// Reads a workspace from the file's text (UTF-8 JSON).
WorkspaceRead ReadWorkspace(std::string_view text);
// The file's text, which ReadWorkspace reads back to the same workspace.
std::string WriteWorkspace(const Workspace& workspace);
// "polls[2] (Boiler).rows[0].type: ..." for messages.
std::string WorkspaceProblemText(const WorkspaceProblem& problem);

}  // namespace qelmor
