// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_command.h"

#include <charconv>
#include <optional>

namespace qelmor::sim {

// Printed under --help. Each entry names a command that ApplyFaultCommand below accepts.
const char* const kFaultCommandHelp =
    "  none                 no faults at all (also stops a flood and sequence mode)\n"
    "  delay=MS             replies leave MS milliseconds late\n"
    "  silent | silent=off  replies are lost / go out again\n"
    "  garbage=N            N random bytes before every reply (0: none)\n"
    "  garbage-only=N       N random bytes instead of every reply\n"
    "  partial=N | partial=off    only the first N bytes of every reply\n"
    "  wrong-slave | wrong-slave=off  replies name the next slave (CRC kept good)\n"
    "  bad-crc | bad-crc=off      the last byte of every reply inverted\n"
    "  flood=RATE | flood=off     random bytes without end, RATE bytes a second\n"
    "  sequence=MIN:MAX | sequence=off\n"
    "                       every device answers with its next sequence number\n"
    "                       after a random delay of MIN..MAX milliseconds\n"
    "  hangup               close the line now\n";

namespace {

// Limits that keep a typo from freezing the line for days or eating memory.
constexpr uint64_t kMaxDelayMs = 600'000;
constexpr uint64_t kMaxBytes = 65'536;

// The whole text must be a decimal number no greater than `max`. Empty text, a sign, trailing
// characters such as "10ms", or a value too large for uint64 all give nullopt.
std::optional<uint64_t> Number(std::string_view text, uint64_t max) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > max) {
    return std::nullopt;
  }
  return value;
}

bool Fail(std::string& error, std::string_view command, std::string_view why) {
  error = "bad fault '" + std::string(command) + "': " + std::string(why);
  return false;
}

}  // namespace

// Splits at the first '=' into a name and an optional value. "silent=" has a value, an empty one,
// and is refused, while "silent" has none.
bool ApplyFaultCommand(std::string_view command, SimulatedLine& line, std::string& error) {
  const auto eq = command.find('=');
  const std::string_view name = command.substr(0, eq);
  const bool has_value = eq != std::string_view::npos;
  const std::string_view value = has_value ? command.substr(eq + 1) : std::string_view();
  // Changes a copy of the line-wide faults and stores it only at the end. A refused value
  // therefore leaves the line as it was.
  Faults faults = line.faults();

  // Clears the line's faults and also every device's own faults and sequence mode. "none=x" does
  // not match here and ends as an unknown fault.
  if (name == "none" && !has_value) {
    line.set_faults(Faults{});
    line.StopFlood();
    for (SimulatedDevice* device : line.devices()) {
      device->set_faults(Faults{});
      device->set_sequence_mode(std::nullopt);
    }
    return true;
  }
  if (name == "hangup" && !has_value) {
    line.HangUp();
    return true;
  }
  if (name == "silent" || name == "wrong-slave" || name == "bad-crc") {
    if (has_value && value != "off" && value != "on")
      return Fail(error, command, "expected on or off");
    // With no value or with "on" the chosen flag is set; "off" clears it. The reference picks
    // which field of the copy changes.
    bool& flag = name == "silent"        ? faults.silent
                 : name == "wrong-slave" ? faults.wrong_slave
                                         : faults.bad_crc;
    flag = value != "off";
  } else if (name == "delay") {
    auto ms = Number(value, kMaxDelayMs);
    if (!ms) return Fail(error, command, "expected milliseconds, 0 to 600000");
    faults.delay = std::chrono::milliseconds(*ms);
  } else if (name == "garbage" || name == "garbage-only") {
    auto count = Number(value, kMaxBytes);
    if (!count) return Fail(error, command, "expected a byte count, 0 to 65536");
    faults.garbage = *count;
    // Both commands share one count, so each replaces the other. garbage=5 after garbage-only=3
    // puts 5 bytes in front of a reply that is still sent.
    faults.garbage_only = name == "garbage-only";
  } else if (name == "partial") {
    if (value == "off") {
      faults.partial.reset();
    } else {
      auto count = Number(value, kMaxBytes);
      if (!count) return Fail(error, command, "expected a byte count or off");
      faults.partial = *count;
    }
  } else if (name == "flood") {
    // Flood and sequence act on the line or its devices directly and return early, so the
    // line-wide faults stay untouched.
    if (value == "off") {
      line.StopFlood();
      return true;
    }
    auto rate = Number(value, SimulatedLine::kMaxFloodRate);
    if (!rate) return Fail(error, command, "expected bytes a second, 0 to 1000000, or off");
    line.StartFlood(static_cast<uint32_t>(*rate));
    return true;
  } else if (name == "sequence") {
    std::optional<SequenceMode> mode;
    if (value != "off") {
      const auto colon = value.find(':');
      auto lo = Number(value.substr(0, colon), kMaxDelayMs);
      // Without a colon MIN is also MAX, so sequence=50 always waits 50 ms. sequence=80:20 is
      // refused because MAX is below MIN.
      auto hi = colon == std::string_view::npos ? lo : Number(value.substr(colon + 1), kMaxDelayMs);
      if (!lo || !hi || *hi < *lo)
        return Fail(error, command, "expected MIN:MAX milliseconds or off");
      mode = SequenceMode{std::chrono::milliseconds(*lo), std::chrono::milliseconds(*hi)};
    }
    for (SimulatedDevice* device : line.devices()) device->set_sequence_mode(mode);
    return true;
  } else {
    return Fail(error, command, "unknown fault");
  }
  // Reached only by the flag, delay, garbage and partial branches, after their value was accepted.
  line.set_faults(faults);
  return true;
}

}  // namespace qelmor::sim
