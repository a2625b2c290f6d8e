// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/slave_scan.h"

#include <algorithm>

#include "codec/frame_text.h"
#include "codec/modbus_frame.h"
#include "codec/utf8.h"
#include "serial/probe_exchange.h"

namespace qelmor {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A device with more objects than this many replies is not asked further.
constexpr int kMostIdentityReplies = 4;
// The probe and the identity requests are this long or shorter.
constexpr size_t kProbeLength = 8;

struct Line {
  SerialDevice& device;
  Clock& clock;
  LineSettings settings;
  milliseconds timeout;
  StopCheck stop;
};

ProbeAnswer Ask(const Line& line, const std::vector<uint8_t>& request,
                const ReplyLengthRule& length) {
  return ProbeExchange(line.device, line.clock, line.settings, request, line.timeout, length,
                       line.stop);
}

std::optional<DeviceIdObjects> AskDeviceId(const Line& line, uint8_t id) {
  std::optional<DeviceIdObjects> all;
  uint8_t next = 0;
  for (int i = 0; i < kMostIdentityReplies; ++i) {
    const ProbeAnswer answer =
        Ask(line, ReadDeviceIdRequest(id, next), [id](std::span<const uint8_t> got) {
          return IdentityReplyLength(id, kReadDeviceIdFunction, got);
        });
    const auto objects = ParseDeviceIdReply(id, answer.bytes);
    if (!objects) break;
    if (!all) all.emplace();
    if (!objects->vendor.empty()) all->vendor = objects->vendor;
    if (!objects->product.empty()) all->product = objects->product;
    if (!objects->version.empty()) all->version = objects->version;
    // A device that points back at what it sent would keep us asking.
    if (!objects->more || objects->next_object <= next) break;
    next = objects->next_object;
  }
  return all;
}

void Identify(const Line& line, FoundDevice& found) {
  found.device_id = AskDeviceId(line, found.id);
  if (found.device_id || (line.stop && line.stop())) return;
  const ProbeAnswer answer =
      Ask(line, ReportServerIdRequest(found.id), [id = found.id](std::span<const uint8_t> got) {
        return IdentityReplyLength(id, kReportServerIdFunction, got);
      });
  found.server_id = ParseServerIdReply(found.id, answer.bytes);
}

microseconds SettingBudget(const ScanPlan& plan, uint32_t baud, const ScanFormat& format) {
  return ProbeWireBudget(ScanLine(baud, format), kProbeLength, plan.timeout);
}

}  // namespace

std::string IdentityText(const FoundDevice& device) {
  if (device.device_id) {
    const auto& id = *device.device_id;
    return OneLineText(id.vendor) + "; " + OneLineText(id.product) + "; " +
           OneLineText(id.version);
  }
  if (device.server_id) {
    return "server id: " +
           ToUtf8(FrameText(device.server_id->data(), device.server_id->size()));
  }
  return {};
}

microseconds ScanWireBudget(const ScanPlan& plan) {
  microseconds sum{0};
  for (uint32_t baud : plan.bauds) {
    for (const ScanFormat& format : plan.formats) {
      sum += SettingBudget(plan, baud, format) * static_cast<int64_t>(plan.ids.size());
    }
  }
  return sum;
}

SlaveScan::SlaveScan(ScanPlan plan) : scan_plan(std::move(plan)) {}

ScanResult SlaveScan::Run(SerialDevice& device, Clock& clock, const ScanListener& listener,
                          const StopCheck& stop) {
  ScanResult result;
  const StopCheck stopped = [this, &stop] { return cancelled || (stop && stop()); };
  ScanProgress progress;
  progress.total = ProbeCount(scan_plan);
  // The estimate: what the wire still needs, stretched by how much longer
  // than the wire the probes so far took.
  microseconds budget_left = ScanWireBudget(scan_plan);
  microseconds budget_spent{0};
  const auto started = clock.Now();
  for (uint32_t baud : scan_plan.bauds) {
    for (const ScanFormat& format : scan_plan.formats) {
      Line line{device, clock, ScanLine(baud, format), scan_plan.timeout, stopped};
      device.Configure(line.settings);
      progress.baud = baud;
      progress.format = format;
      const microseconds each = SettingBudget(scan_plan, baud, format);
      for (uint8_t id : scan_plan.ids) {
        if (stopped()) {
          result.end = ScanEnd::kCancelled;
          return result;
        }
        const ModbusRequestHead head{id, scan_plan.function, 1, scan_plan.address};
        const ProbeAnswer answer = Ask(
            line, ReadRequestBytes(id, scan_plan.function, scan_plan.address, 1),
            [&head](std::span<const uint8_t> got) { return ExpectedReplyLength(head, got); });
        ++result.probes;
        if (answer.write_failed || answer.lost) {
          result.end = answer.write_failed ? ScanEnd::kWriteFailed : ScanEnd::kDeviceLost;
          return result;
        }
        if (answer.stopped) {
          result.end = ScanEnd::kCancelled;
          return result;
        }
        const ReplyCheck check = CheckReply(head, answer.bytes);
        if (check.verdict == ReplyVerdict::kGood || check.verdict == ReplyVerdict::kException) {
          FoundDevice found{id, baud, format, check, answer.reply_time.value_or(microseconds(0)),
                            std::nullopt, std::nullopt};
          if (scan_plan.identify) Identify(line, found);
          ++result.found;
          if (listener.found) listener.found(found);
        }
        ++progress.done;
        budget_left -= each;
        budget_spent += each;
        const auto elapsed = clock.Now() - started;
        const double stretch =
            std::max(1.0, std::chrono::duration<double>(elapsed).count() /
                              std::chrono::duration<double>(budget_spent).count());
        progress.left = std::chrono::ceil<milliseconds>(
            std::chrono::duration<double, std::micro>(budget_left.count() * stretch));
        if (listener.progress) listener.progress(progress);
      }
    }
  }
  return result;
}

}  // namespace qelmor
