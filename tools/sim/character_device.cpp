// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/character_device.h"

#include <optional>
#include <string_view>

namespace qelmor::sim {
namespace {

// Both letter cases are digits, which is why an address matches in either case.
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// Two hex digits at `at`, nullopt when either is not one.
std::optional<uint8_t> HexByte(const std::string& text, std::size_t at) {
  // Both characters must be present: with `at` + 2 past the end this gives nullopt.
  if (text.size() < at + 2) return std::nullopt;
  auto hi = HexDigit(text[at]);
  auto lo = HexDigit(text[at + 1]);
  if (!hi || !lo) return std::nullopt;
  return static_cast<uint8_t>(*hi * 16 + *lo);
}

// Always two upper-case digits, e.g. 0x0A gives "0A".
std::string Hex2(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

struct NewSettings {
  uint8_t address;
  ModuleConfiguration configuration;
};

// The NNTTCCFF of %AANNTTCCFF.
std::optional<NewSettings> ParseNewSettings(const std::string& command) {
  // Exactly 11 characters: the lead, AA, then hex pairs at 3, 5, 7 and 9. E.g. "%0102080600" gives
  // address 0x02, type 0x08, baud code 0x06, format 0x00.
  if (command.size() != 11) return std::nullopt;
  auto nn = HexByte(command, 3);
  auto tt = HexByte(command, 5);
  auto cc = HexByte(command, 7);
  auto ff = HexByte(command, 9);
  if (!nn || !tt || !cc || !ff) return std::nullopt;
  return NewSettings{*nn, {*tt, *cc, *ff}};
}

}  // namespace

CharacterDevice::CharacterDevice(uint8_t address, std::string module_name)
    : address_(address), module_name_(std::move(module_name)) {}

uint8_t CharacterDevice::address() const {
  std::lock_guard lock(mutex_);
  return address_;
}

void CharacterDevice::set_address(uint8_t address) {
  std::lock_guard lock(mutex_);
  address_ = address;
}

std::string CharacterDevice::module_name() const {
  std::lock_guard lock(mutex_);
  return module_name_;
}

void CharacterDevice::set_module_name(std::string name) {
  std::lock_guard lock(mutex_);
  module_name_ = std::move(name);
}

std::string CharacterDevice::readings() const {
  std::lock_guard lock(mutex_);
  return readings_;
}

void CharacterDevice::set_readings(std::string readings) {
  std::lock_guard lock(mutex_);
  readings_ = std::move(readings);
}

ModuleConfiguration CharacterDevice::configuration() const {
  std::lock_guard lock(mutex_);
  return configuration_;
}

void CharacterDevice::set_configuration(const ModuleConfiguration& configuration) {
  std::lock_guard lock(mutex_);
  configuration_ = configuration;
}

std::optional<std::vector<uint8_t>> CharacterDevice::Answer(const Frame& frame,
                                                            std::optional<uint32_t> sequence) {
  if (frame.kind != Frame::Kind::kText) return std::nullopt;
  const std::string command(frame.bytes.begin(), frame.bytes.end());
  // Replies start with !, > or ?, so a line that echoes them back is not answered.
  if (command.empty() || std::string_view("$#%@~").find(command[0]) == std::string_view::npos) {
    return std::nullopt;
  }
  // An address that is not two hex digits gives nullopt, which never equals address_, so such a
  // command gets silence.
  if (HexByte(command, 1) != address_) return std::nullopt;

  const std::string aa = Hex2(address_);
  const char lead = command[0];
  // The text after the lead and the two address digits, e.g. "M" from "$01M" and empty from "#01".
  const std::string rest = command.substr(3);
  std::string reply;
  // With a sequence the reply is !AA and the sequence in decimal, whatever the command.
  if (sequence) {
    reply = "!" + aa + std::to_string(*sequence);
  } else if (lead == '$' && rest == "M") {
    reply = "!" + aa + module_name_;
  } else if (lead == '#' && rest.empty()) {
    reply = ">" + readings_;
  } else if (lead == '$' && rest == "2") {
    reply = "!" + aa + Hex2(configuration_.type) + Hex2(configuration_.baud_code) +
            Hex2(configuration_.format);
  } else if (auto settings = lead == '%' ? ParseNewSettings(command) : std::nullopt) {
    address_ = settings->address;
    configuration_ = settings->configuration;
    // The reply carries the new address, already stored.
    reply = "!" + Hex2(address_);
  } else {
    reply = "?" + aa;
  }
  // Every reply, ?AA included, ends with CR.
  reply += '\r';
  return std::vector<uint8_t>(reply.begin(), reply.end());
}

}  // namespace qelmor::sim
