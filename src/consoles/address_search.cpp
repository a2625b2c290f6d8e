#include "consoles/address_search.h"

#include "codec/number_text.h"
#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

std::optional<std::u16string> AddressNamedInReply(std::u16string_view reply) {
  const auto hex = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  };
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

AddressSearch::TickResult AddressSearch::Tick(SerialPort& port) {
  if (search_counter > 255) return Finish(Outcome::NoneFound, kNoConnection);
  // No exchange on a closed port: the search ends rather than skipping probes.
  if (!port.opened) return Finish(Outcome::PortClosed, kPortNotOpen);
  TickResult result;
  result.candidate = ByteToHex2(search_counter);
  if (port.SendText(u"$" + result.candidate + u"M", result.reply) == 1) {
    // A late reply to an earlier probe names its own module, not this one.
    if (auto named = AddressNamedInReply(result.reply)) result.candidate = *named;
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::Hit;
  }
  ++search_counter;
  return result;
}

}  // namespace qelmor
