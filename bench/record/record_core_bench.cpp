// SPDX-License-Identifier: GPL-3.0-or-later
// One more line in the core exchange record, at 1,000 and at 200,000 lines.

#include "record/exchange_record.h"
#include "record_timing.h"

int main() {
  qelmor::ExchangeRecord record;
  const qelmor::RecordTime now = qelmor::LocalNow();
  const auto add = [&] { record.Add(now, u"$01M", u"!017017\r"); };
  qelmor::bench::CompareSizes(
      "core record", {},
      [&](int lines) {
        record.Clear();
        for (int n = 0; n < lines; ++n) add();
      },
      add);
  return 0;
}
