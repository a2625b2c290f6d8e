// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-sim: simulated devices behind a pseudo-terminal, for trying the
// console, qelmor-cli or any serial program without hardware.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/fault_command.h"
#include "sim/simulated_line.h"

namespace {

using qelmor::sim::SimulatedLine;

// One --char module after parsing: its address and the module name that goes into its replies.
struct CharOption {
  uint8_t address;
  std::string name;
};

// "ADDR[:NAME]", ADDR one or two hex digits.
std::optional<CharOption> ParseCharOption(const std::string& text) {
  const auto colon = text.find(':');
  const std::string addr = text.substr(0, colon);
  // Only one or two hex digits are accepted, so the address is always 00 to FF. "" and "123" are
  // refused.
  if (addr.empty() || addr.size() > 2) return std::nullopt;
  for (char c : addr) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // The name defaults to the module default and is replaced only when a colon follows. "0A:"
  // therefore gives an empty name.
  CharOption option{static_cast<uint8_t>(std::stoul(addr, nullptr, 16)),
                    qelmor::sim::CharacterDevice::kDefaultModuleName};
  if (colon != std::string::npos) option.name = text.substr(colon + 1);
  // The name goes into replies verbatim; a CR in it would end them early.
  for (char c : option.name) {
    // Any byte outside 0x20..0x7E is refused, whether char is signed or unsigned. This includes
    // bytes above 0x7F, which are negative as signed char.
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  }
  return option;
}

// Points `link` at `target`; an existing symlink is replaced, anything else is
// left alone and reported.
bool MakeLink(const std::string& link, const std::string& target) {
  struct stat st {};
  // lstat looks at the link itself rather than its target, so an existing symlink is recognised
  // even when it dangles.
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::cerr << "qelmor-sim: " << link << " exists and is not a symbolic link\n";
      return false;
    }
    // The old symlink is removed before the new one is made, because symlink fails on an existing
    // path.
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    std::cerr << "qelmor-sim: cannot create " << link << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

// Removes `link` only if it still points at `target`.
void RemoveLink(const std::string& link, const std::string& target) {
  char buffer[4096];
  // readlink does not add a terminator, so the length it returns builds the string. A link that
  // cannot be read, or that points elsewhere, is kept.
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target) unlink(link.c_str());
}

// Serves until a signal, or until stdin ends when `read_stdin` is set; stdin
// lines are faults. Returns the exit code.
int Serve(SimulatedLine& line, int signal_fd, bool read_stdin) {
  // Holds stdin bytes up to the next newline. A command can arrive split across several reads.
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{signal_fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // Stdin is polled only with --stdin. Otherwise only the signal descriptor wakes the loop. A
    // poll interrupted by a signal is retried.
    if (poll(fds, read_stdin ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      std::cerr << "qelmor-sim: poll: " << std::strerror(errno) << "\n";
      return 1;
    }
    // Any SIGINT or SIGTERM queued on the signal descriptor ends serving with exit code 0. Its
    // siginfo is never read.
    if (fds[0].revents & POLLIN) return 0;
    // POLLHUP and POLLERR are also handled, so a closed stdin reaches read, which returns 0 and
    // ends serving.
    if (!read_stdin || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 0;
    pending.append(buffer, static_cast<std::size_t>(n));
    // Handles every complete line in this read. Bytes after the last newline stay in `pending` for
    // the next read.
    for (auto eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n')) {
      std::string command = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      // Trailing CR and spaces are stripped, so CRLF input works. Blank lines are skipped.
      while (!command.empty() && (command.back() == '\r' || command.back() == ' '))
        command.pop_back();
      if (command.empty()) continue;
      std::string error;
      // A bad command is reported and serving goes on.
      if (!qelmor::sim::ApplyFaultCommand(command, line, error))
        std::cerr << "qelmor-sim: " << error << "\n";
      // A hangup command closes the line, so serving ends at once.
      if (line.hung_up()) return 0;
    }
    // A line longer than 4096 bytes with no newline is thrown away rather than kept growing.
    if (pending.size() > 4096) pending.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "qelmor-sim: simulated serial devices behind a pseudo-terminal.\n"
      "Prints the device path to open (e.g. /dev/pts/5) on its own line, then serves\n"
      "until SIGINT or SIGTERM (or the end of stdin with --stdin). Without --char and\n"
      "--modbus it simulates a character-protocol module at address 01 (\"7017\") and\n"
      "Modbus slave 1 on the same line.\n\n"
      "Character module: $AAM -> !AA+name, #AA -> >readings, $AA2 -> !AATTCCFF,\n"
      "%AANNTTCCFF -> !NN (takes the new address), other commands for AA -> ?AA,\n"
      "other addresses -> silence; replies end with CR.\n"
      "Modbus slave: functions 1, 2, 3, 4, 5, 6, 15, 16 on 10000 coils, inputs,\n"
      "holding registers (register i holds i) and input registers (0x8000 + i);\n"
      "bad CRC or another slave -> silence; exceptions 01, 02, 03."};
  // QELMOR_VERSION is not defined in this file, so it must be supplied when the program is built.
  app.set_version_flag("--version", std::string("qelmor-sim " QELMOR_VERSION));
  app.footer(std::string("FAULT commands (--fault, or one per line on stdin with --stdin):\n") +
             qelmor::sim::kFaultCommandHelp);

  std::vector<std::string> char_options;
  std::vector<std::string> modbus_options;
  int delay_ms = 0;
  std::vector<std::string> fault_commands;
  std::string link;
  bool read_stdin = false;
  bool pace = false;
  std::string line_text;
  app.add_option("--char", char_options,
                 "A character-protocol module: address as 1 or 2 hex digits, optional module "
                 "name (default 7017), e.g. 05 or 0A:7060. Repeatable.")
      ->type_name("ADDR[:NAME]");
  app.add_option("--modbus", modbus_options,
                 "A Modbus RTU slave with this id (1-247), on the line of --line or on its own "
                 "(ID@BAUD,FORMAT, e.g. 7@19200,8E1). Repeatable.")
      ->type_name("ID[@BAUD,FORMAT]");
  app.add_option("--delay", delay_ms, "Every reply leaves this many milliseconds late.")
      ->type_name("MS")
      ->check(CLI::Range(0, 600000));
  app.add_option("--fault", fault_commands, "A fault from the list below. Repeatable.")
      ->type_name("FAULT");
  app.add_option("--link", link, "Also make this symbolic link to the device path.")
      ->type_name("PATH");
  app.add_flag("--pace", pace,
               "Replies leave at the line's real character time (start, data, parity and stop "
               "bits at the rate the client set), and a request is answered once it has crossed "
               "the line.");
  app.add_option("--line", line_text,
                 "The devices are set to this rate and frame (8 data bits, parity N, E or O, 1 "
                 "or 2 stop bits) and answer only a client set the same; any other client they "
                 "do not hear. A pseudo-terminal keeps the rate, the stop bits and odd parity "
                 "but not whether parity is on: even parity is told from none only by a client "
                 "that checks input parity (INPCK, as libmodbus does).")
      ->type_name("BAUD,FORMAT");
  app.add_flag("--stdin", read_stdin, "Read faults from stdin, one per line, and stop at its end.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or error text. Help and version give 0; every parse error
    // becomes exit code 2.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  // Without --line the optional stays empty and is passed on as nullopt.
  std::optional<qelmor::sim::DeviceLine> device_line;
  if (!line_text.empty()) {
    std::string error;
    device_line = qelmor::sim::ParseDeviceLine(line_text, error);
    if (!device_line) {
      std::cerr << "qelmor-sim: bad --line " << error << "\n";
      return 2;
    }
  }

  std::vector<CharOption> chars;
  for (const auto& text : char_options) {
    auto option = ParseCharOption(text);
    if (!option) {
      std::cerr << "qelmor-sim: bad --char '" << text
                << "': expected ADDR[:NAME], ADDR hex 00-FF, NAME printable ASCII\n";
      return 2;
    }
    chars.push_back(*option);
  }
  struct ModbusOption {
    uint8_t id;
    std::optional<qelmor::sim::DeviceLine> line;
  };
  std::vector<ModbusOption> modbus;
  for (const auto& text : modbus_options) {
    const auto at = text.find('@');
    const std::string id_text = text.substr(0, at);
    ModbusOption option{0, std::nullopt};
    // Refuses an empty id, more than three characters, non-digits, and values outside 1..247.
    // Three digits keep std::stoi far from overflow, and "0" is excluded.
    if (id_text.empty() || id_text.size() > 3 ||
        id_text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(id_text) < 1 || std::stoi(id_text) > 247) {
      std::cerr << "qelmor-sim: bad --modbus '" << text << "': the id must be 1-247\n";
      return 2;
    }
    option.id = static_cast<uint8_t>(std::stoi(id_text));
    // Only an id written with '@' gets a line of its own. The others keep nullopt.
    if (at != std::string::npos) {
      std::string error;
      option.line = qelmor::sim::ParseDeviceLine(text.substr(at + 1), error);
      if (!option.line) {
        std::cerr << "qelmor-sim: bad --modbus '" << text << "': " << error << "\n";
        return 2;
      }
    }
    modbus.push_back(option);
  }
  // With neither --char nor --modbus, the default pair is added: module 01 with the default name,
  // and slave 1.
  if (chars.empty() && modbus.empty()) {
    chars.push_back({0x01, qelmor::sim::CharacterDevice::kDefaultModuleName});
    modbus.push_back({1, std::nullopt});
  }

  // Signals are taken through a descriptor; the line's thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The signals are blocked before the line's thread starts, since a new thread inherits the mask.
  // SIGINT and SIGTERM then reach only signal_fd instead of killing the process or landing in the
  // thread.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  // Writes to a descriptor whose other end is closed then fail with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signal_fd < 0) {
    std::cerr << "qelmor-sim: signalfd: " << std::strerror(errno) << "\n";
    return 1;
  }

  SimulatedLine line;
  if (!line.is_open()) {
    std::cerr << "qelmor-sim: cannot open a pseudo-terminal: " << line.error().message() << "\n";
    return 1;
  }
  // The settings and devices are all in place before Start.
  line.set_recording(false);
  line.set_pace(pace);
  line.set_line(device_line);
  for (const auto& command : chars) line.AddCharacterDevice(command.address, command.name);
  // AddModbusDevice returns a reference to the new device, so the device's own line is set on it
  // directly.
  for (const auto& option : modbus) line.AddModbusDevice(option.id).set_line(option.line);
  std::string error;
  // --delay becomes the same delay= command used at run time. Fault commands applied after it can
  // replace it, and a value of 0 applies nothing.
  if (delay_ms > 0 && !ApplyFaultCommand("delay=" + std::to_string(delay_ms), line, error)) {
    std::cerr << "qelmor-sim: " << error << "\n";
    return 2;
  }
  for (const auto& command : fault_commands) {
    // hangup is refused before it reaches ApplyFaultCommand, so the line is not closed before it
    // serves. Any refused fault ends with exit code 2.
    if (command == "hangup" || !ApplyFaultCommand(command, line, error)) {
      std::cerr << "qelmor-sim: " << (command == "hangup" ? "hangup is a run-time command" : error)
                << "\n";
      return 2;
    }
  }
  if (!line.Start()) {
    std::cerr << "qelmor-sim: cannot start serving: " << line.error().message() << "\n";
    return 1;
  }
  const std::string path = line.device_path();
  // The link is made only after Start succeeded, so it never points at a path that is not being
  // served.
  if (!link.empty() && !MakeLink(link, path)) return 1;

  // std::endl flushes, so a process reading stdout gets the path at once while serving goes on.
  std::cout << path << std::endl;
  const int code = Serve(line, signal_fd, read_stdin);
  // Only a link that still points at this run's path is removed.
  if (!link.empty()) RemoveLink(link, path);
  close(signal_fd);
  return code;
}
