// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/address_search.h"

#include "codec/number_text.h"
#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

std::optional<std::u16string> AddressNamedInReply(std::u16string_view reply) {
  const auto hex = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  };
  // The reply must start with '!' followed by two hex digits: "!3fXX" names "3F".
  if (reply.size() < 3 || reply[0] != u'!' || !hex(reply[1]) || !hex(reply[2])) {
    return std::nullopt;
  }
  std::u16string address(reply.substr(1, 2));
  for (char16_t& c : address) {
    if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return address;
}

void AddressSearch::Start() {
  search_counter = 0;
  search_idle = false;
}

AddressSearch::TickResult AddressSearch::Finish(Outcome outcome, std::u16string_view message) {
  search_counter = 0;
  search_idle = true;
  TickResult result;
  result.outcome = outcome;
  result.message = message;
  return result;
}

std::optional<AddressSearch::TickResult> AddressSearch::Check(bool port_open) {
  // A counter past 255 means all 256 addresses have been probed, and the search ends before
  // sending another probe.
  if (search_counter > 255) return Finish(Outcome::kNoneFound, kNoConnection);
  // No exchange on a closed port: the search ends rather than skipping probes.
  if (!port_open) return Finish(Outcome::kPortClosed, kPortNotOpen);
  return std::nullopt;
}

std::u16string AddressSearch::ProbeCommand() const {
  return u"$" + ByteToHex2(search_counter) + u"M";
}

AddressSearch::TickResult AddressSearch::Probed(const LineResult& line) {
  TickResult result;
  // Unless the reply names another address, the candidate is the address just probed.
  result.candidate = ByteToHex2(search_counter);
  // Cut short by a Close: the address was not probed; the next tick ends.
  if (line.cancelled) return result;
  if (line.result == ExchangeResult::kReply) {
    result.reply = line.reply;
    result.polls = line.polls;
    // A late reply to an earlier probe names its own module, not this one.
    if (auto named = AddressNamedInReply(result.reply)) result.candidate = *named;
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::kAnswered;
  }
  // A probe that got nothing back, or whose write failed, moves the counter to the next address
  // for the next tick.
  ++search_counter;
  return result;
}

AddressSearch::TickResult AddressSearch::Cancel() {
  return Finish(Outcome::kCancelled, kSearchCancelled);
}

AddressSearch::TickResult AddressSearch::Tick(SerialPort& port) {
  // Check and the probe run together on the calling thread, so the exchange blocks the tick.
  if (std::optional<TickResult> end = Check(port.opened)) return *end;
  return Probed(SendTextOnLine(port, ProbeCommand()));
}

std::u16string AddressSearch::ProgressText() const {
  // After Probed the counter holds the next address, so the progress text names the probe still to
  // come.
  return kSearchProgress + ByteToHex2(search_counter) + u"/FF";
}

}  // namespace qelmor
