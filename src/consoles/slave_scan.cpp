// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/slave_scan.h"

#include <algorithm>

#include "codec/frame_text.h"
#include "codec/mbap.h"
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

// A gateway's own exceptions: its path to the unit is unavailable, or the
// unit did not answer. They say no device is there.
constexpr uint8_t kGatewayPathUnavailable = 0x0A;
constexpr uint8_t kGatewayTargetSilent = 0x0B;

bool IsDevice(const ReplyCheck& check) {
  if (check.verdict == ReplyVerdict::kGood) return true;
  return check.verdict == ReplyVerdict::kException &&
         check.exception_code != kGatewayPathUnavailable &&
         check.exception_code != kGatewayTargetSilent;
}

struct Line {
  SerialDevice& device;
  Clock& clock;
  LineSettings settings;
  milliseconds timeout;
  StopCheck stop;
  // Set on a Modbus TCP server: the next probe's transaction id.
  uint16_t* transaction = nullptr;
};

// `request` is an RTU frame; on a Modbus TCP server its unit id and PDU go
// under an MBAP header and the reply comes back with a CRC, so the RTU rules
// judge both alike.
ProbeAnswer Ask(const Line& line, const std::vector<uint8_t>& request,
                const ReplyLengthRule& length) {
  if (!line.transaction) {
    return ProbeExchange(line.device, line.clock, line.settings, request, line.timeout, length,
                         line.stop);
  }
  ProbeAnswer answer = MbapProbeExchange(line.device, line.clock, WithoutCrc(request),
                                         (*line.transaction)++, line.timeout, line.stop);
  if (!answer.bytes.empty()) answer.bytes = WithCrc(answer.bytes);
  return answer;
}

// One setting of the scan: a rate and a frame, or on a Modbus TCP server the
// one pass there is (rate 0).
struct Setting {
  uint32_t baud = 0;
  ScanFormat format;
};

std::vector<Setting> Settings(const ScanPlan& plan) {
  if (plan.modbus_tcp) return {Setting{}};
  std::vector<Setting> settings;
  for (uint32_t baud : plan.bauds) {
    for (const ScanFormat& format : plan.formats) settings.push_back({baud, format});
  }
  return settings;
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
  // Objects with nothing in them say nothing: report server id may.
  if (all && all->vendor.empty() && all->product.empty() && all->version.empty()) return {};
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

// A probe that hears nothing: on a server, the time-out alone.
microseconds SettingBudget(const ScanPlan& plan, const Setting& setting) {
  if (plan.modbus_tcp) return plan.timeout;
  return ProbeWireBudget(ScanLine(setting.baud, setting.format), kProbeLength, plan.timeout);
}

}  // namespace

std::string IdentityText(const FoundDevice& device) {
  if (device.device_id) {
    const auto& id = *device.device_id;
    return OneLineText(id.vendor) + "; " + OneLineText(id.product) + "; " + OneLineText(id.version);
  }
  if (device.server_id) {
    return "server id: " + ToUtf8(FrameText(device.server_id->data(), device.server_id->size()));
  }
  return {};
}

microseconds ScanWireBudget(const ScanPlan& plan) {
  microseconds sum{0};
  for (const Setting& setting : Settings(plan)) {
    sum += SettingBudget(plan, setting) * static_cast<int64_t>(plan.ids.size());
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
  uint16_t transaction = 1;
  for (const Setting& setting : Settings(scan_plan)) {
    const uint32_t baud = setting.baud;
    const ScanFormat& format = setting.format;
    Line line{device, clock, ScanLine(baud, format), scan_plan.timeout, stopped};
    if (scan_plan.modbus_tcp) {
      line.transaction = &transaction;
    } else {
      device.Configure(line.settings);
    }
    progress.baud = baud;
    progress.format = format;
    const microseconds each = SettingBudget(scan_plan, setting);
    for (uint8_t id : scan_plan.ids) {
      if (stopped()) {
        result.end = ScanEnd::kCancelled;
        return result;
      }
      const ModbusRequestHead head{id, scan_plan.function, 1, scan_plan.address};
      const ProbeAnswer answer =
          Ask(line, ReadRequestBytes(id, scan_plan.function, scan_plan.address, 1),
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
      if (IsDevice(check)) {
        FoundDevice found{
            id,           baud,        format, check, answer.reply_time.value_or(microseconds(0)),
            std::nullopt, std::nullopt};
        if (scan_plan.identify) Identify(line, found);
        ++result.found;
        if (listener.found) listener.found(found);
      }
      ++progress.done;
      budget_left -= each;
      budget_spent += each;
      const auto elapsed = clock.Now() - started;
      const double stretch = std::max(1.0, std::chrono::duration<double>(elapsed).count() /
                                               std::chrono::duration<double>(budget_spent).count());
      progress.left = std::chrono::ceil<milliseconds>(
          std::chrono::duration<double, std::micro>(budget_left.count() * stretch));
      if (listener.progress) listener.progress(progress);
    }
  }
  return result;
}

}  // namespace qelmor
