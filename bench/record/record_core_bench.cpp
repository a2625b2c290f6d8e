// One more line in the core exchange record, at 1,000 and at 200,000 lines.

#include "consoles/exchange_record.h"
#include "record_timing.h"

int main() {
  qelmor::ExchangeRecord record;
  const std::tm now = qelmor::LocalNow();
  qelmor::bench::CompareSizes(
      "core record", {}, [&] { record.Clear(); }, [&] { record.Add(now, u"$01M", u"!017017\r"); });
  return 0;
}
