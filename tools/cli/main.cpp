#include "command_registry.h"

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
  app.set_version_flag("--version", std::string("qelmor-cli 1.0.6"));
  app.require_subcommand(1);
  std::vector<qelmor::cli::Command> commands;
  qelmor::cli::AddAllCommands(app, commands);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Usage errors exit 2 so they never look like a device's "no reply" (1).
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  for (const auto& command : commands) {
    if (command.sub->parsed()) return command.run();
  }
  return 2;
}
