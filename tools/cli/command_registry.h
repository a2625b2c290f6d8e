// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each subcommand of qelmor-cli lives in its own file and registers itself
// here at start-up, so adding a subcommand touches no other file.

#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

namespace qelmor::cli {

struct Command {
  CLI::App* sub = nullptr;
  std::function<int()> run;  // the process exit code
};

using AddCommands = void (*)(CLI::App& app, std::vector<Command>& commands);

// Define one static instance per subcommand file.
struct Registration {
  explicit Registration(AddCommands add);
};

void AddAllCommands(CLI::App& app, std::vector<Command>& commands);

}  // namespace qelmor::cli
