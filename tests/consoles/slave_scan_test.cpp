// SPDX-License-Identifier: GPL-3.0-or-later
// The slave scan over scripted devices on a clock of its own: who is found
// on which setting, what they say of themselves, that a probe takes what the
// wire needs and no more, and that noise, lies, a cancel and a pulled
// adapter end as they should.

#include "consoles/slave_scan.h"

#include <gtest/gtest.h>

#include "codec/mbap.h"
#include "scan_wire.h"
#include "serial/probe_exchange.h"

namespace qelmor::testing {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A ScanFormat holds the parity and the stop bits; the format lists allow only 8 data bits.
const ScanFormat k8N1{Parity::None, StopBits::One};
const ScanFormat k8E1{Parity::Even, StopBits::One};

// A holding register read answered with register value 0x1234.
std::optional<Bytes> Register(const Bytes& request) {
  // Answers a function 3 or 4 read by echoing the id and function, with byte count 2 and the
  // register value. Any other function gets no reply, which the wire treats as silence.
  if (request[1] != 3 && request[1] != 4) return std::nullopt;
  return Crc({request[0], request[1], 2, 0x12, 0x34});
}

std::optional<Bytes> Exception(uint8_t function, uint8_t code, const Bytes& request) {
  // Replies only to the given function, with its high bit set and the given exception code.
  if (request[1] != function) return std::nullopt;
  return Crc({request[0], static_cast<uint8_t>(function | 0x80), code});
}

Bytes DeviceId(uint8_t id, std::initializer_list<std::pair<uint8_t, std::string>> objects,
               bool more = false, uint8_t next = 0) {
  // Builds a function 0x2B, MEI type 0x0E reply. More-follows is 0xFF when `more` is set, `next`
  // is the object id to ask for next, then the object count, then each object as id, length and
  // text.
  Bytes frame{id, 0x2B, 0x0E, 0x01, 0x01, static_cast<uint8_t>(more ? 0xFF : 0), next,
              static_cast<uint8_t>(objects.size())};
  for (const auto& [object, text] : objects) {
    frame.push_back(object);
    frame.push_back(static_cast<uint8_t>(text.size()));
    frame.insert(frame.end(), text.begin(), text.end());
  }
  return Crc(frame);
}

// All devices share one WireClock, which advances only while the scan waits. `took` is therefore
// wire time, not run time.
class Scan : public ::testing::Test {
 protected:
  ScanPlan Plan(const char* ids, const char* bauds, const char* formats, int timeout_ms = 20) {
    ScanPlan plan;
    // Each list goes through the real parsers and the test fails if any is refused. The time-out
    // defaults to 20 ms.
    EXPECT_TRUE(ParseIdList(ids, plan.ids).ok());
    EXPECT_TRUE(ParseBaudList(bauds, plan.bauds).ok());
    EXPECT_TRUE(ParseFormatList(formats, plan.formats).ok());
    plan.timeout = milliseconds(timeout_ms);
    return plan;
  }
  void Add(uint8_t id, uint32_t baud, ScanFormat format,
           std::function<std::optional<Bytes>(const Bytes&)> answer,
           microseconds delay = microseconds(2000)) {
    // ScanLine builds the device's line from the rate and format. ScanWire answers only while the
    // configured line matches it in every field.
    wire.devices.push_back({id, ScanLine(baud, format), std::move(answer), delay});
  }
  ScanResult Run(SlaveScan& scan) {
    ScanListener listener;
    listener.found = [this](const FoundDevice& device) { found.push_back(device); };
    listener.progress = [this](const ScanProgress& step) { progress.push_back(step); };
    const auto start = clock.now;
    const ScanResult result = scan.Run(wire, clock, listener);
    took = std::chrono::duration_cast<microseconds>(clock.now - start);
    return result;
  }

  WireClock clock;
  ScanWire wire{clock};
  std::vector<FoundDevice> found;
  std::vector<ScanProgress> progress;
  microseconds took{0};
};

// Four settings times 247 ids gives 988 probes. Device 17 answers with an exception and is still
// found. Device 9 refuses identification, so its server id (function 0x11) is asked and shown as
// lowercase hex bytes. Device 200's tab is escaped as \x09, and its objects are joined by "; ".
TEST_F(Scan, FindsEachDeviceOnItsOwnSettingWithWhatItSaysOfItself) {
  Add(5, 9600, k8N1, Register);
  Add(9, 9600, k8N1, [](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] == 0x11) return Crc({9, 0x11, 3, 0x0A, 0xFF, 'Q'});
    if (request[1] == 0x2B) return Exception(0x2B, 1, request);
    return Register(request);
  });
  Add(17, 19200, k8E1, [](const Bytes& request) { return Exception(3, 2, request); });
  Add(200, 19200, k8N1, [](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] == 0x2B) {
      return DeviceId(200, {{0, "Acme"}, {1, "PM\t10"}, {2, "v1.2"}});
    }
    return Register(request);
  });
  SlaveScan scan(Plan("1-247", "9600,19200", "8N1,8E1"));
  const ScanResult result = Run(scan);

  EXPECT_EQ(result.end, ScanEnd::kFinished);
  EXPECT_EQ(result.probes, 4u * 247u);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].id, 5);
  EXPECT_EQ(found[0].baud, 9600u);
  EXPECT_EQ(found[0].reply.verdict, ReplyVerdict::kGood);
  // No identity at all: both questions went unanswered.
  EXPECT_EQ(IdentityText(found[0]), "");
  EXPECT_EQ(found[1].id, 9);
  EXPECT_EQ(IdentityText(found[1]), "server id: 0a ff 51 ");
  EXPECT_EQ(found[2].id, 200);
  EXPECT_EQ(found[2].baud, 19200u);
  EXPECT_EQ(found[2].format, k8N1);
  EXPECT_EQ(IdentityText(found[2]), "Acme; PM\\x0910; v1.2");
  EXPECT_EQ(found[3].id, 17);
  EXPECT_EQ(found[3].format, k8E1);
  EXPECT_EQ(found[3].reply.verdict, ReplyVerdict::kException);
  EXPECT_EQ(found[3].reply.exception_code, 2);
  // The reply's time: the device's 2 ms, then 7 characters at 9600 8N1.
  EXPECT_EQ(found[0].reply_time.count() / 100, (2000 + 7 * 1042) / 100);
  // Progress counts every probe and ends with nothing left.
  ASSERT_EQ(progress.size(), result.probes);
  EXPECT_EQ(progress.back().done, progress.back().total);
  EXPECT_EQ(progress.back().left, milliseconds(0));
}

// request[4] is the object id asked for. Device 3 says more follows from object 1, so a second
// question joins "Meter" and "2.0". Device 4 keeps pointing back to object 0, so its model and
// revision stay empty, and the whole run must stay within eight requests.
TEST_F(Scan, AsksForTheRestOfTheIdentityWhileTheDeviceHasMore) {
  Add(3, 9600, k8N1, [](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] != 0x2B) return Register(request);
    if (request[4] == 0) return DeviceId(3, {{0, "Acme"}}, true, 1);
    if (request[4] == 1) return DeviceId(3, {{1, "Meter"}, {2, "2.0"}});
    return std::nullopt;
  });
  // One that keeps pointing back at object 0 is asked a bounded number of times.
  Add(4, 9600, k8N1, [](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] != 0x2B) return Register(request);
    return DeviceId(4, {{0, "Loop"}}, true, 0);
  });
  SlaveScan scan(Plan("3,4", "9600", "8N1"));
  Run(scan);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(IdentityText(found[0]), "Acme; Meter; 2.0");
  EXPECT_EQ(IdentityText(found[1]), "Loop; ; ");
  EXPECT_LE(wire.requests.size(), 2u + 2u + 4u);
}

// An identity whose three objects are all empty counts as none. device_id stays unset and the
// server id is asked instead.
TEST_F(Scan, EmptyIdentityObjectsSayNothingSoTheServerIdIsAsked) {
  Add(6, 9600, k8N1, [](const Bytes& request) -> std::optional<Bytes> {
    if (request[1] == 0x2B) return DeviceId(6, {{0, ""}, {1, ""}, {2, ""}});
    if (request[1] == 0x11) return Crc({6, 0x11, 2, 0x06, 0xFF});
    return Register(request);
  });
  SlaveScan scan(Plan("6", "9600", "8N1"));
  Run(scan);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].device_id);
  EXPECT_EQ(IdentityText(found[0]), "server id: 06 ff ");
}

TEST_F(Scan, AReplyFasterThanTheWireTakesNoNegativeTime) {
  // A pseudo-terminal's peer answers before the request could have crossed
  // a real line at its rate.
  Add(2, 9600, k8N1, Register, microseconds(-8000));
  SlaveScan scan(Plan("2", "9600", "8N1"));
  Run(scan);
  ASSERT_EQ(found.size(), 1u);
  // The reported reply time must not go below zero.
  EXPECT_GE(found[0].reply_time.count(), 0);
}

// No device answers, so each run must take at least ScanWireBudget. Waits are whole milliseconds,
// so each of the 247 probes may add at most one more. A single setting means the line is
// configured once per run.
TEST_F(Scan, ASilentLineTakesWhatTheWireNeeds) {
  for (const char* baud : {"9600", "1200", "115200"}) {
    SlaveScan scan(Plan("1-247", baud, "8E1"));
    ASSERT_EQ(Run(scan).end, ScanEnd::kFinished);
    const microseconds budget = ScanWireBudget(scan.plan());
    EXPECT_GE(took, budget) << baud;
    // Waits are whole milliseconds: at most one more each probe.
    EXPECT_LE(took, budget + milliseconds(247)) << baud;
    EXPECT_EQ(wire.configures, 1) << baud;
    // The same wire is reused across rates, so the counter is reset after each run.
    wire.configures = 0;
  }
}

// Device 1 corrupts its CRC. Device 2 names id 7. Device 3 sends four data bytes for a
// one-register read. Device 4 answers after the 20 ms time-out plus 3.7 ms. Device 5 answers at 19
// ms, inside the time-out, and is the only one found.
TEST_F(Scan, OnlyAWellFormedReplyFromTheProbedIdCounts) {
  Add(1, 9600, k8N1, [](const Bytes& request) -> std::optional<Bytes> {
    Bytes bad = *Register(request);
    bad.at(bad.size() - 1) ^= 0xFF;
    return bad;
  });
  Add(2, 9600, k8N1, [](const Bytes&) { return Crc({7, 3, 2, 0, 0}); });  // names another id
  Add(3, 9600, k8N1, [](const Bytes&) { return Crc({3, 3, 4, 0, 0, 0, 0}); });  // too long
  // Answers only after the time-out and the frame-end silence.
  Add(4, 9600, k8N1, Register, microseconds(20000 + 3700));
  // Answers within it, slowly.
  Add(5, 9600, k8N1, Register, microseconds(19000));
  SlaveScan scan(Plan("1-6", "9600", "8N1"));
  Run(scan);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, 5);
}

TEST_F(Scan, NoiseIsNoDeviceAndIsWaitedOutBoundedly) {
  // Two noise bytes arrive 5 ms after the end of every request.
  wire.noise_after = microseconds(5000);
  SlaveScan scan(Plan("1-20", "9600", "8N1"));
  EXPECT_EQ(Run(scan).end, ScanEnd::kFinished);
  EXPECT_TRUE(found.empty());
  // Noise that never forms a frame is given the time-out after its last byte.
  EXPECT_LE(took, ScanWireBudget(scan.plan()) + 20 * milliseconds(25));
}

TEST_F(Scan, CancelEndsTheRunningProbe) {
  Add(100, 9600, k8N1, Register);
  SlaveScan scan(Plan("1-247", "9600", "8N1,8E1"));
  wire.on_wait = [&] {
    // Cancel is called from inside the 500th wait, while a probe is running.
    if (wire.waits == 500) scan.Cancel();
  };
  const ScanResult result = Run(scan);
  EXPECT_EQ(result.end, ScanEnd::kCancelled);
  EXPECT_LT(result.probes, 247u);
  // Within one device wait of the cancel.
  const int waits = wire.waits;
  // At most one more wait after the cancel shows the running probe stopped at its next wait.
  EXPECT_LE(waits, 501);
}

TEST_F(Scan, APulledAdapterEndsTheScan) {
  SlaveScan scan(Plan("1-247", "9600", "8N1"));
  wire.on_wait = [&] {
    // From the 50th wait the adapter is gone, so waits fail and the scan ends kDeviceLost.
    if (wire.waits == 50) wire.gone = true;
  };
  EXPECT_EQ(Run(scan).end, ScanEnd::kDeviceLost);
  wire.on_wait = nullptr;
  SlaveScan again(Plan("1-247", "9600", "8N1"));
  // On a second scan the wire is still gone, so the first Write fails and the scan ends
  // kWriteFailed.
  EXPECT_EQ(Run(again).end, ScanEnd::kWriteFailed);
}

TEST_F(Scan, TheEstimateFollowsTheWire) {
  SlaveScan scan(Plan("1-100", "1200,9600", "8N1"));
  Run(scan);
  // 100 ids on each of two rates gives 200 steps.
  ASSERT_EQ(progress.size(), 200u);
  // Half way, what is left is the 9600 setting's wire, within the rounding.
  const microseconds at_9600 = ProbeWireBudget(ScanLine(9600, k8N1), 8, milliseconds(20)) * 100;
  // After the 100th probe the estimate left must lie between the floor of the 9600 setting's
  // budget for 100 probes and the ceiling of 1.1 times that budget.
  EXPECT_GE(progress[99].left, std::chrono::floor<milliseconds>(at_9600));
  EXPECT_LE(progress[99].left, std::chrono::ceil<milliseconds>(at_9600 * 1.1));
}

TEST_F(Scan, AnInputRegisterProbeAtAnAddress) {
  Add(8, 9600, k8N1, Register);
  ScanPlan plan = Plan("8", "9600", "8N1");
  plan.function = 4;
  plan.address = 0x0102;
  plan.identify = false;
  SlaveScan scan(plan);
  Run(scan);
  ASSERT_EQ(wire.requests.size(), 1u);
  // The probe carries id 8, function 4, address 0x0102 high byte first, and quantity 1. With
  // identify off it is the only request sent.
  EXPECT_EQ(wire.requests[0], Crc({8, 4, 1, 2, 0, 1}));
  ASSERT_EQ(found.size(), 1u);
}

// A Modbus TCP server on the scan's clock: each request's unit id and PDU go
// to the devices of ScanWire's rules (a CRC added, then taken off their
// reply); `frames` turns the reply (MBAP and all) into what the server sends.
class MbapServer final : public TimedInput {
 public:
  using Frames = std::function<std::vector<Bytes>(uint16_t transaction, const Bytes& reply)>;
  // A Modbus TCP server has no line, so Configure only counts its calls.
  MbapServer(WireClock& clock, Frames frames) : TimedInput(clock), frames(std::move(frames)) {}

  void Configure(const LineSettings&) override { ++configures; }
  // The MBAP header is checked for soundness and for a size equal to the bytes written. The prefix
  // is then stripped and a CRC added, so the same serial rules answer. A unit with no rule gets
  // exception 0x0B.
  bool Write(const uint8_t* data, size_t count) override {
    const Bytes frame(data, data + count);
    const auto header = ReadMbapHeader(frame);
    EXPECT_TRUE(header && header->sound() && header->frame_size() == count);
    requests.push_back(frame);
    const Bytes request = WithCrc(std::span(frame).subspan(kMbapPrefix));
    std::optional<Bytes> answer;
    if (const auto it = units.find(request[0]); it != units.end()) {
      answer = it->second(request);
    } else {
      answer = Crc({request[0], static_cast<uint8_t>(request[1] | 0x80), 0x0B});
    }
    // With no answer nothing is queued, and the scan's wait runs out its time-out.
    if (!answer) return true;
    const Bytes unit_pdu = WithoutCrc(*answer);
    // The unit's reply loses its CRC and is wrapped in MBAP under the request's transaction id.
    const Bytes reply = *MbapFrame(header->transaction, unit_pdu);
    auto at = clock.now + delay;
    for (const Bytes& piece : frames(header->transaction, reply)) {
      // All bytes of a piece arrive together. Pieces come 100 µs apart, starting `delay` after the
      // write.
      for (uint8_t byte : piece) incoming.emplace(at, byte);
      at += std::chrono::microseconds(100);
    }
    return true;
  }
  std::map<uint8_t, std::function<std::optional<Bytes>(const Bytes&)>> units;
  std::vector<Bytes> requests;
  int configures = 0;
  microseconds delay{1000};

 private:
  Frames frames;
};

Bytes WithTransaction(Bytes frame, uint16_t transaction) {
  // The transaction id fills the first two bytes, high byte first.
  frame[0] = static_cast<uint8_t>(transaction >> 8);
  frame[1] = static_cast<uint8_t>(transaction);
  return frame;
}

TEST(ScanOverModbusTcp, UnitIdsAloneAndOnlyTheRightTransaction) {
  struct Case {
    const char* name;
    MbapServer::Frames frames;
    std::vector<uint8_t> found;
  };
  const Case cases[] = {
      {"honest", [](uint16_t, const Bytes& reply) { return std::vector<Bytes>{reply}; }, {3, 9}},
      {"a late reply of the probe before, then its own",
       [](uint16_t tid, const Bytes& reply) {
         // A stale reply under the previous transaction id must be skipped, and the probe's own
         // reply that follows must still be taken.
         return std::vector<Bytes>{WithTransaction(reply, static_cast<uint16_t>(tid - 1)), reply};
       },
       {3, 9}},
      {"its own, cut in two pieces",
       [](uint16_t, const Bytes& reply) {
         return std::vector<Bytes>{Bytes(reply.begin(), reply.begin() + 5),
                                   Bytes(reply.begin() + 5, reply.end())};
       },
       {3, 9}},
      {"another transaction only",
       [](uint16_t tid, const Bytes& reply) {
         return std::vector<Bytes>{WithTransaction(reply, static_cast<uint16_t>(tid + 1000))};
       },
       {}},
      {"stale frames without end",
       [](uint16_t tid, const Bytes& reply) {
         // 2000 frames under the wrong transaction id. The probe must still end at its time-out
         // rather than read them all.
         return std::vector<Bytes>(2000, WithTransaction(reply, static_cast<uint16_t>(tid + 1)));
       },
       {}},
      {"a header that is not Modbus TCP",
       [](uint16_t, const Bytes& reply) {
         Bytes broken = reply;
         // Byte 3 is the protocol id's low byte; setting it to 1 makes the header something other
         // than Modbus TCP.
         broken[3] = 1;  // protocol 1
         return std::vector<Bytes>{broken};
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireClock clock;
    MbapServer server(clock, c.frames);
    server.units[3] = Register;
    server.units[9] = [](const Bytes& request) -> std::optional<Bytes> {
      if (request[1] == 0x2B) return DeviceId(9, {{0, "Gate"}, {1, "GW"}, {2, "7"}});
      return Exception(3, 2, request);
    };
    ScanPlan plan;
    ASSERT_TRUE(ParseIdList("1-10", plan.ids).ok());
    plan.timeout = milliseconds(20);
    plan.modbus_tcp = true;
    // Ignored on a server: no line is set.
    ASSERT_TRUE(ParseBaudList("9600,19200", plan.bauds).ok());
    ASSERT_TRUE(ParseFormatList("8N1,8E1", plan.formats).ok());
    // Rates and formats do not multiply the probes over TCP, so ten ids give ten probes.
    EXPECT_EQ(ProbeCount(plan), 10u);
    std::vector<FoundDevice> found;
    ScanListener listener;
    listener.found = [&](const FoundDevice& device) { found.push_back(device); };
    SlaveScan scan(plan);
    const auto start = clock.now;
    const ScanResult result = scan.Run(server, clock, listener);
    EXPECT_EQ(result.end, ScanEnd::kFinished);
    EXPECT_EQ(result.probes, 10u);
    // No line is ever configured on the server.
    EXPECT_EQ(server.configures, 0);
    std::vector<uint8_t> ids;
    for (const FoundDevice& device : found) ids.push_back(device.id);
    EXPECT_EQ(ids, c.found);
    // Each probe waits the time-out at most, whatever the server sends.
    EXPECT_LE(clock.now - start, milliseconds(20 * (10 + 4 * 2 + 2) + 10));
    if (found.size() == 2) {
      // A device found over TCP reports rate 0. Unit 3 gives no identity. Unit 9 answers the read
      // with exception 2 and still gives its identity.
      EXPECT_EQ(found[0].baud, 0u);
      EXPECT_EQ(IdentityText(found[0]), "");
      EXPECT_EQ(found[1].reply.exception_code, 2);
      EXPECT_EQ(IdentityText(found[1]), "Gate; GW; 7");
    }
    // Unit id and PDU under counting transaction ids, from 1.
    ASSERT_GE(server.requests.size(), 10u);
    // Transaction 1, protocol 0, length 6, then unit 1, function 3, address 0 and quantity 1.
    EXPECT_EQ(server.requests[0], (Bytes{0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1}));
    // The second request carries transaction id 2.
    EXPECT_EQ(server.requests[1][1], 2);
  }
}

}  // namespace
}  // namespace qelmor::testing
