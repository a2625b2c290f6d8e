#include "consoles/address_search.h"

#include "codec/number_text.h"
#include "consoles/console_messages.h"
#include "serial/serial_port.h"

namespace qelmor {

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
  if (search_counter > 255) return Finish(Outcome::NoneFound, kNoConnection);
  // No exchange on a closed port: the search ends rather than skipping probes.
  if (!port_open) return Finish(Outcome::PortClosed, kPortNotOpen);
  return std::nullopt;
}

std::u16string AddressSearch::ProbeCommand() const {
  return u"$" + ByteToHex2(search_counter) + u"M";
}

AddressSearch::TickResult AddressSearch::Probed(const LineResult& line) {
  TickResult result;
  result.candidate = ByteToHex2(search_counter);
  // Cut short by a Close: the address was not probed; the next tick ends.
  if (line.cancelled) return result;
  if (line.code == 1) {
    result.reply = line.reply;
    result.polls = line.polls;
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::Hit;
  }
  ++search_counter;
  return result;
}

AddressSearch::TickResult AddressSearch::Cancel() {
  return Finish(Outcome::Cancelled, kSearchCancelled);
}

AddressSearch::TickResult AddressSearch::Tick(SerialPort& port) {
  if (std::optional<TickResult> end = Check(port.opened)) return *end;
  return Probed(SendTextOnLine(port, ProbeCommand()));
}

std::u16string AddressSearch::ProgressText() const {
  return kSearchProgress + ByteToHex2(search_counter) + u"/FF";
}

}  // namespace qelmor
