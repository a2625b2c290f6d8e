#include "consoles/address_search.h"

#include "serial/com_port.h"

namespace qelmor {

namespace {

// The counter as two upper-case hex digits, "00" to "FF".
std::u16string CandidateText(int counter) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return {kDigits[(counter >> 4) & 0xF], kDigits[counter & 0xF]};
}

}  // namespace

void AddressSearch::Start() {
  search_counter = 0;
  search_idle = false;
}

AddressSearch::TickResult AddressSearch::Tick(CComPort& port) {
  TickResult result;
  if (search_counter > 255) {
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::NoneFound;
    return result;
  }
  // No exchange on a closed port: the search ends rather than skipping probes.
  if (!port.opened) {
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::PortClosed;
    return result;
  }
  candidate_text = CandidateText(search_counter);
  result.candidate = candidate_text;
  std::u16string probe = u"$" + candidate_text + u"M";
  if (port.SendText(probe, result.reply) == 1) {
    search_counter = 0;
    search_idle = true;
    result.outcome = Outcome::Hit;
  }
  ++search_counter;
  return result;
}

}  // namespace qelmor
