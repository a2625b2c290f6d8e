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

AddressSearch::TickResult AddressSearch::Tick(SerialPort& port) {
  if (search_counter > 255) return Finish(Outcome::NoneFound, kNoConnection);
  // No exchange on a closed port: the search ends rather than skipping probes.
  if (!port.opened) return Finish(Outcome::PortClosed, kPortNotOpen);
  TickResult result;
  result.candidate = ByteToHex2(search_counter);
  if (port.SendText(u"$" + result.candidate + u"M", result.reply) == 1) {
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::Hit;
  }
  ++search_counter;
  return result;
}

}  // namespace qelmor
