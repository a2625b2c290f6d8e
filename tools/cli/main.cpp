// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_registry.h"
#include "consoles/exit_codes.h"
#include "utf8_command_line.h"

#include <iostream>

namespace qelmor::cli {
namespace {
std::vector<AddCommands>& Registry() {
  static std::vector<AddCommands> adders;
  return adders;
}
}  // namespace

Registration::Registration(AddCommands add) { Registry().push_back(add); }

void AddAllCommands(CLI::App& app, std::vector<Command>& commands) {
  for (AddCommands add : Registry()) add(app, commands);
}

}  // namespace qelmor::cli

int main(int argc, char** argv) {
  CLI::App app{"qelmor-cli: the qelmor serial test console for scripts and test lines"};
  app.set_version_flag("--version", std::string("qelmor-cli " QELMOR_VERSION));
  app.require_subcommand(1);
  // Options are --name on every platform; on Windows a command or frame
  // starting with '/' (a legal command character) must stay a positional.
  app.allow_windows_style_options(false);
  std::vector<qelmor::cli::Command> commands;
  qelmor::cli::AddAllCommands(app, commands);
  try {
    const std::vector<std::string> arguments = qelmor::cli::Utf8CommandLine(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::ParseError& e) {
    // Usage errors never look like a device's "no reply".
    int code = app.exit(e);
    return code == 0 ? qelmor::exit_code::kOk : qelmor::exit_code::kUsage;
  }
  for (const auto& command : commands) {
    if (command.sub->parsed()) return command.run();
  }
  return qelmor::exit_code::kUsage;
}
