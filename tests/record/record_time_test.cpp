// SPDX-License-Identifier: GPL-3.0-or-later
// A record line's time is one reading of the clock: its second, its
// milliseconds and its offset name the instant that was read, in any time
// zone, at any millisecond of the second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "consoles/character_console.h"
#include "record/exchange_record.h"
#include "record/record_file.h"
#include "fake_line.h"

namespace qelmor {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// The instant an ISO time "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM" names, in ms.
std::int64_t InstantOf(const std::string& iso) {
  const int y = std::stoi(iso.substr(0, 4)), mo = std::stoi(iso.substr(5, 2)),
            d = std::stoi(iso.substr(8, 2));
  const int h = std::stoi(iso.substr(11, 2)), mi = std::stoi(iso.substr(14, 2)),
            s = std::stoi(iso.substr(17, 2)), ms = std::stoi(iso.substr(20, 3));
  const int sign = iso[23] == '-' ? -1 : 1;
  const int offset = sign * (std::stoi(iso.substr(24, 2)) * 60 + std::stoi(iso.substr(27, 2)));
  const auto days = std::chrono::sys_days(std::chrono::year(y) / mo / d).time_since_epoch();
  const std::int64_t seconds =
      std::chrono::duration_cast<std::chrono::seconds>(days).count() + h * 3600 + mi * 60 + s;
  return (seconds - offset * 60) * 1000 + ms;
}

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* now = std::getenv("TZ")) before = now, had = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (had) {
      ::setenv("TZ", before.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string before;
  bool had = false;
};

TEST(RecordTime, TheStampNamesTheInstantRead) {
  // 2026-12-13T13:09:29Z and around it; 2026-03-08 07:00Z is when New York
  // moves its clocks on, 2026-11-01 06:00Z when it moves them back.
  const std::int64_t base = 1797167369000;
  const std::int64_t spring = 1772953200000, autumn = 1793512800000;
  const std::vector<std::int64_t> instants = {
      base,          base + 1,          base + 999,        base + 1000,     base - 1,
      spring - 1,    spring,            spring + 1,        autumn - 1,      autumn,
      autumn + 3599999, 0,              -1,                951782400123};
  for (const char* zone : {"UTC0", "CST-8", "IST-5:30", "EST5EDT,M3.2.0,M11.1.0", "NPT-5:45"}) {
    const TimeZone in_zone(zone);
    for (const std::int64_t ms : instants) {
      const RecordTime time = RecordTimeAt(system_clock::time_point(milliseconds(ms)));
      const RecordEntry entry = MakeRecordEntry(time, u"$01M", u"!01", ValueKind::kNone);
      EXPECT_EQ(entry.unix_ms, ms) << zone;
      const std::string iso = IsoTime(entry);
      EXPECT_EQ(InstantOf(iso), ms) << zone << " " << iso;
    }
  }
}

// A console stamps each line with one reading of its clock: lines made in
// the first milliseconds of a second carry that second, never the one
// before.
TEST(RecordTime, AConsoleStampsEachLineWithOneReading) {
  const TimeZone in_zone("CST-8");
  auto line = std::make_shared<testing::FakeLine>();
  line->answer = [](const std::string&) { return std::string("!01\r"); };
  auto port = testing::OpenFakePort(line);
  std::int64_t now = 1797167369000 - 3;
  CharacterConsole console(*port, [&] {
    return RecordTimeAt(system_clock::time_point(milliseconds(now)));
  });
  std::vector<std::string> stamps;
  const Listening listening = console.AddRecordListener(
      [&](const RecordEntry& entry) { stamps.push_back(IsoTime(entry)); });
  for (int i = 0; i < 6; ++i, ++now) ASSERT_EQ(console.Send(u"$01M").result, ExchangeResult::kReply);
  EXPECT_EQ(stamps, (std::vector<std::string>{
                        "2026-12-13T21:09:28.997+08:00", "2026-12-13T21:09:28.998+08:00",
                        "2026-12-13T21:09:28.999+08:00", "2026-12-13T21:09:29.000+08:00",
                        "2026-12-13T21:09:29.001+08:00", "2026-12-13T21:09:29.002+08:00"}));
  EXPECT_EQ(console.record().line(2).substr(0, 20), u"2026-12-13 21:09:29 ");
  EXPECT_EQ(console.record().line(3).substr(0, 20), u"2026-12-13 21:09:28 ");
}

}  // namespace
}  // namespace qelmor
