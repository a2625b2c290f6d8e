#pragma once
// The address search: one probe "$AAM" a tick, 00 to FF in order, until a
// device answers.

#include <string>

namespace qelmor {

class CComPort;

class AddressSearch {
 public:
  enum class Outcome {
    Miss,       // nothing received (or the write failed): probe the next address next tick
    Hit,        // a device answered: `candidate` and `reply` hold what to show
    NoneFound,  // all 256 probed: show "没有可用的连接/There is no available connection"
    PortClosed,  // the port was closed under the search: show "串口没有打开/Serial port not open"
  };
  struct TickResult {
    Outcome outcome = Outcome::Miss;
    std::u16string candidate;  // two upper-case hex digits of the probed address
    std::u16string reply;
  };

  // Counter to 0, no longer idle. The caller checks the port is open first
  // and starts its 150 ms timer.
  void Start();
  // One tick of timer 14. Every outcome but Miss ends the search (idle again);
  // the caller then stops its timer.
  TickResult Tick(CComPort& port);

  bool idle() const { return search_idle; }
  int counter() const { return search_counter; }

 private:
  int search_counter = 0;
  std::u16string candidate_text;
  bool search_idle = true;
};

}  // namespace qelmor
