// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/port_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

#include "consoles/port_gap.h"
#include "fake_line.h"

namespace qelmor::testing {
namespace {

using std::chrono::milliseconds;

// A clock the test moves; sleeps take no time.
class StepClock : public Clock {
 public:
  void Sleep(int) override {}
  std::chrono::steady_clock::time_point Now() override {
    return std::chrono::steady_clock::time_point(milliseconds(now_ms.load()));
  }
  std::atomic<int64_t> now_ms{1'000'000};
};

// The owner's side: what the session delivers is run here, on the test's
// thread, one task at a time as the test asks for it.
class PortSessionTest : public ::testing::Test {
 protected:
  PortSessionTest() {
    auto owned_clock = std::make_unique<StepClock>();
    clock = owned_clock.get();
    session = std::make_unique<PortSession>(
        std::make_unique<FakeDevice>(line), std::move(owned_clock),
        [this](std::function<void()> task) { Push(std::move(task)); },
        PortSession::Listener{[this](bool ok) { opens.push_back(ok); },
                              [this](const std::u16string& note) { notes.push_back(note); },
                              [this](const std::string& detail) {
                                ++closed;
                                closed_details.push_back(detail);
                              },
                              [this](const PortSession::Scanned& names) {
                                rescans.push_back(names.value_or(std::vector<std::u16string>{}));
                              }});
  }
  ~PortSessionTest() override {
    // The worker stops before the delivered tasks it may still hand over.
    session.reset();
  }

  void Push(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      delivered.push_back(std::move(task));
    }
    arrived.notify_one();
  }
  // Runs the next task the session hands back; false when none comes.
  bool RunDelivered() {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex);
      if (!arrived.wait_for(lock, std::chrono::seconds(30), [this] { return !delivered.empty(); }))
        return false;
      task = std::move(delivered.front());
      delivered.pop_front();
    }
    task();
    return true;
  }
  // Waits until the worker has done everything posted so far, running what
  // it handed back meanwhile.
  void Settle() {
    bool done = false;
    session->Run([this, &done] { Push([&done] { done = true; }); });
    while (!done) ASSERT_TRUE(RunDelivered());
  }

  void OpenIt() {
    session->Open(u"/dev/ttyUSB0");
    EXPECT_TRUE(session->opening());
    ASSERT_TRUE(RunDelivered());
    EXPECT_FALSE(session->opening());
    ASSERT_TRUE(session->open());
  }

  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  StepClock* clock = nullptr;
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> delivered;
  std::vector<bool> opens;
  std::vector<std::u16string> notes;
  int closed = 0;
  std::vector<std::string> closed_details;
  std::vector<std::vector<std::u16string>> rescans;
  std::unique_ptr<PortSession> session;
};

// The machine's ports as the test sets them; counts its listings.
class ListedPorts : public PortEnumerator {
 public:
  std::optional<std::vector<std::u16string>> FriendlyNames() override {
    ++listings;
    std::lock_guard lock(mutex);
    return names;
  }
  void Set(std::vector<std::u16string> now) {
    std::lock_guard lock(mutex);
    names = std::move(now);
  }
  std::atomic<int> listings{0};

 private:
  std::mutex mutex;
  std::vector<std::u16string> names;
};

TEST_F(PortSessionTest, OpensOnTheWorkerWithItsLineSettings) {
  session->set_line(LineSettings{19200, Parity::Even, 7, StopBits::Two});
  OpenIt();
  EXPECT_EQ(opens, std::vector<bool>{true});
  EXPECT_EQ(line->opens, 1);

  session->Close();
  EXPECT_FALSE(session->open());
  line->gone = true;
  session->Open(u"/dev/ttyUSB0");
  ASSERT_TRUE(RunDelivered());
  EXPECT_EQ(opens, (std::vector<bool>{true, false}));
  EXPECT_FALSE(session->open());
  EXPECT_EQ(session->port().last_open_error(), OpenError::kNotFound);
}

TEST_F(PortSessionTest, APulledPortIsClosedOnceWithoutReconnect) {
  OpenIt();
  // A notice about another port changes nothing.
  session->PortsChanged();
  Settle();
  EXPECT_TRUE(session->open());
  EXPECT_EQ(closed, 0);

  line->gone = true;
  line->gone_detail = "the server sent more than any reply can be";
  session->PortsChanged();
  ASSERT_TRUE(RunDelivered());
  EXPECT_FALSE(session->open());
  EXPECT_EQ(closed, 1);
  // The user is told what the device said of its going.
  EXPECT_EQ(closed_details, std::vector<std::string>{line->gone_detail});
  // However many notices and exchanges find it, the user is told once.
  session->DeviceGone();
  session->PortsChanged();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(notes.empty());
}

TEST_F(PortSessionTest, ReconnectWaitsNotesTheGapAndReopens) {
  session->set_reconnect(true);
  OpenIt();
  line->gone = true;
  // An exchange found it gone (no notice came).
  session->DeviceGone();
  EXPECT_TRUE(session->open());
  EXPECT_TRUE(session->waiting());
  EXPECT_EQ(notes, std::vector<std::u16string>{PortGoneNote()});
  session->DeviceGone();  // found again: once
  EXPECT_EQ(notes.size(), 1u);

  // Tried every second while away: still waiting, nothing said.
  const int opens_before = line->opens;
  session->TryReopen();
  session->TryReopen();  // one try at a time
  ASSERT_TRUE(RunDelivered());
  EXPECT_TRUE(session->waiting());
  EXPECT_EQ(line->opens, opens_before + 1);
  EXPECT_EQ(notes.size(), 1u);

  // Back 5.3 s after it went, found at a hot-plug notice.
  clock->now_ms += 5300;
  line->gone = false;
  session->PortsChanged();
  ASSERT_TRUE(RunDelivered());
  EXPECT_FALSE(session->waiting());
  EXPECT_TRUE(session->open());
  EXPECT_EQ(notes, (std::vector<std::u16string>{PortGoneNote(), PortBackNote(milliseconds(5300))}));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(opens.size(), 1u);
}

TEST_F(PortSessionTest, ClosedByHandWhileWaitingNothingReopensIt) {
  session->set_reconnect(true);
  OpenIt();
  line->gone = true;
  session->PortsChanged();
  ASSERT_TRUE(RunDelivered());
  ASSERT_TRUE(session->waiting());
  session->Close();
  EXPECT_FALSE(session->open());
  EXPECT_FALSE(session->waiting());

  line->gone = false;
  const int opens_before = line->opens;
  session->PortsChanged();
  session->TryReopen();
  Settle();
  EXPECT_FALSE(session->open());
  EXPECT_EQ(line->opens, opens_before);
  EXPECT_EQ(notes, std::vector<std::u16string>{PortGoneNote()});
}

// Closed while a try is on the worker: the try, when it opens the device,
// lets go of it again, and the port stays closed.
TEST_F(PortSessionTest, ACloseWinsOverATryUnderWay) {
  session->set_reconnect(true);
  OpenIt();
  line->gone = true;
  session->DeviceGone();
  line->gone = false;
  // The try waits on the worker behind a job the test holds until the Close
  // is in: otherwise the try might finish first.
  std::promise<void> hold;
  session->Run([held = hold.get_future().share()] { held.wait(); });
  session->TryReopen();
  session->Close();
  hold.set_value();
  ASSERT_TRUE(RunDelivered());
  EXPECT_FALSE(session->open());
  EXPECT_FALSE(session->waiting());
  EXPECT_EQ(notes.size(), 1u);
}

// A hot-plug notice rescans only a scanned list, and only while the port is
// closed; a notice during a scan gets one more scan after it, as that scan
// may have listed the ports before the change.
TEST_F(PortSessionTest, ANoticeRescansAShownScannedListOnce) {
  auto owned = std::make_unique<ListedPorts>();
  ListedPorts& machine = *owned;
  session->SetEnumerator(std::move(owned));
  machine.Set({u"USB adapter (ttyUSB0)"});

  // The standard list is shown: nothing to scan.
  session->PortsChanged();
  EXPECT_FALSE(session->scanning());

  bool shown = false;
  session->Scan([&](const PortSession::Scanned& names) {
    session->port().ports.ScanPorts(names);
    shown = true;
  });
  EXPECT_TRUE(session->scanning());
  ASSERT_TRUE(RunDelivered());
  EXPECT_TRUE(shown);
  EXPECT_FALSE(session->scanning());
  EXPECT_TRUE(rescans.empty());

  // Two notices while the first rescan is on its way: one more scan after it.
  machine.Set({u"USB adapter (ttyUSB0)", u"USB adapter (ttyUSB1)"});
  session->PortsChanged();
  session->PortsChanged();
  session->PortsChanged();
  ASSERT_TRUE(RunDelivered());
  EXPECT_TRUE(session->scanning());
  ASSERT_TRUE(RunDelivered());
  EXPECT_FALSE(session->scanning());
  EXPECT_EQ(machine.listings, 3);
  ASSERT_EQ(rescans.size(), 2u);
  EXPECT_EQ(rescans[1].size(), 2u);

  // With the port open the list stays as it is.
  OpenIt();
  session->PortsChanged();
  EXPECT_FALSE(session->scanning());
  Settle();
  EXPECT_EQ(machine.listings, 3);
}

// The selected port stays listed, under its device path, while its device
// is away; the others follow the machine's list.
TEST_F(PortSessionTest, ARescanKeepsTheSelectedPortListed) {
  PortList& ports = session->port().ports;
  ports.ScanPorts(PortSession::Scanned{{u"USB adapter (ttyUSB0)", u"Modem (ttyACM0)"}});
  const std::u16string selected = u"USB adapter (ttyUSB0)";
  const std::u16string path = ports.GetDevicePath(selected);
  ASSERT_FALSE(path.empty());

  session->TakeRescan(PortSession::Scanned{std::vector<std::u16string>{}}, selected);
  EXPECT_EQ(ports.GetDevicePath(selected), path);
  EXPECT_TRUE(ports.GetDevicePath(u"Modem (ttyACM0)").empty());

  // Nothing selected: nothing kept.
  session->TakeRescan(PortSession::Scanned{std::vector<std::u16string>{}}, u"");
  EXPECT_TRUE(ports.GetDevicePath(selected).empty());
}

// What the port box offers: the recent ports first, each once, a recent one
// the list lacks listed as typed; the owner's own names listed again after
// a scan dropped them; a failed scan changes nothing.
TEST_F(PortSessionTest, PortChoicesPutRecentPortsFirstAndKeepTheOwnersNames) {
  using Names = std::vector<std::u16string>;
  auto names_of = [](const std::vector<PortSession::PortChoice>& choices) {
    Names names;
    for (const auto& choice : choices) names.push_back(choice.name);
    return names;
  };
  session->ListScanned(PortSession::Scanned{{u"USB adapter (ttyUSB0)", u"Modem (ttyACM0)"}});
  ASSERT_TRUE(session->scan_listed());
  const Names recent{u"tcp://box:4001", u"Modem (ttyACM0)"};
  const Names kept{u"Simulator (pts/9)"};

  auto choices = session->PortChoices(recent, kept);
  EXPECT_EQ(names_of(choices), (Names{u"tcp://box:4001", u"Modem (ttyACM0)",
                                      u"USB adapter (ttyUSB0)", u"Simulator (pts/9)"}));
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].path, u"tcp://box:4001");  // typed: opens as written
  EXPECT_TRUE(choices[0].recent && choices[1].recent);
  EXPECT_FALSE(choices[2].recent || choices[3].recent);
  for (const auto& choice : choices) EXPECT_EQ(session->DevicePath(choice.name), choice.path);

  session->ListScanned(PortSession::Scanned{{u"USB adapter (ttyUSB0)"}});
  EXPECT_EQ(names_of(session->PortChoices({}, kept)),
            (Names{u"USB adapter (ttyUSB0)", u"Simulator (pts/9)"}));
  session->ListScanned(std::nullopt);
  EXPECT_TRUE(session->scan_listed());
  EXPECT_EQ(names_of(session->PortChoices({}, {})),
            (Names{u"USB adapter (ttyUSB0)", u"Simulator (pts/9)"}));

  session->ListStandardPorts();
  EXPECT_FALSE(session->scan_listed());
  EXPECT_EQ(names_of(session->PortChoices({u"COM3"}, {})).front(), u"COM3");
  EXPECT_EQ(names_of(session->PortChoices({u"COM3"}, {})).at(1), u"COM1");
}

}  // namespace
}  // namespace qelmor::testing
