// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The address search: one probe "$AAM" a tick, 00 to FF in order, until a
// device answers.

#include <optional>
#include <string>
#include <string_view>

#include "consoles/line_result.h"

namespace qelmor {

class SerialPort;

// The address a module's reply names ("!AA..." with two hex digits) in upper
// case; nullopt when it names none.
std::optional<std::u16string> AddressNamedInReply(std::u16string_view reply);

class AddressSearch {
 public:
  enum class Outcome {
    kNoAnswer,    // nothing received (or the write failed): probe the next address next tick
    kAnswered,    // a device answered: `candidate` (the address its reply names, else the one
                  // probed) and `reply` hold what to show
    kNoneFound,   // all 256 probed: `message` says no device answered
    kPortClosed,  // the port was closed under the search: `message` says so
    kCancelled,   // the user cancelled it: `message` says so
  };
  struct TickResult {
    Outcome outcome = Outcome::kNoAnswer;
    std::u16string candidate;  // two upper-case hex digits of the probed address
    std::u16string reply;
    int polls = -1;               // the poll count to show before a hit, or -1
    std::u16string_view message;  // what to show for the ends other than a hit
  };

  // Counter to 0, no longer idle. The caller checks the port is open first
  // and starts its 150 ms timer.
  void Start();
  // One tick of timer 14. Every outcome but kNoAnswer ends the search (idle again);
  // the caller then stops its timer.
  TickResult Tick(SerialPort& port);

  // The same tick in two steps, for a probe that runs on the exchange worker:
  // Check ends the search before a probe (all probed, or the port closed);
  // otherwise ProbeCommand goes on the line and Probed takes what came back.
  std::optional<TickResult> Check(bool port_open);
  std::u16string ProbeCommand() const;
  TickResult Probed(const LineResult& line);
  // Ends a running search at the user's request.
  TickResult Cancel();

  bool idle() const { return search_idle; }
  int counter() const { return search_counter; }
  // "搜索/Search 3F/FF": the address being probed.
  std::u16string ProgressText() const;

 private:
  TickResult Finish(Outcome outcome, std::u16string_view message);

  int search_counter = 0;
  bool search_idle = true;
};

}  // namespace qelmor
