// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sim/character_time.h"

namespace qelmor::sim {
namespace {

using std::chrono::milliseconds;

// Never wait less than this for the end of a frame: the scheduler may hold the
// client between two writes of one frame for a few milliseconds.
constexpr milliseconds kMinFrameGap{5};
// An unexpected read error on the master (no client side at all) is retried
// after this pause rather than in a tight loop.
constexpr milliseconds kErrorPause{20};
constexpr milliseconds kFloodTick{10};
// Flood bytes are not queued beyond this while the client does not read.
constexpr std::size_t kMaxQueuedFlood = 4096;

long BaudOf(speed_t code) {
  struct Entry {
    speed_t code;
    long baud;
  };
  static constexpr Entry kRates[] = {
      {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
      {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
  };
  for (const auto& entry : kRates) {
    if (entry.code == code) return entry.baud;
  }
  return 0;
}

}  // namespace

SimulatedLine::SimulatedLine() : random_(std::random_device{}()) {
  if (!pty_.is_open()) {
    error_ = pty_.error();
    return;
  }
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    error_ = std::error_code(errno, std::generic_category());
    pty_.HangUp();
    return;
  }
  // The thread must never block in read() or write(): it also keeps time.
  const int flags = fcntl(pty_.master_fd(), F_GETFL);
  fcntl(pty_.master_fd(), F_SETFL, flags | O_NONBLOCK);
  opened_ = true;
}

SimulatedLine::~SimulatedLine() {
  Stop();
  if (wake_fd_ >= 0) close(wake_fd_);
}

std::error_code SimulatedLine::error() const {
  return error_;
}

CharacterDevice& SimulatedLine::AddCharacterDevice(uint8_t address, std::string module_name) {
  auto device = std::make_unique<CharacterDevice>(address, std::move(module_name));
  CharacterDevice& added = *device;
  std::lock_guard lock(mutex_);
  devices_.push_back(std::move(device));
  return added;
}

ModbusDevice& SimulatedLine::AddModbusDevice(uint8_t slave_id) {
  auto device = std::make_unique<ModbusDevice>(slave_id);
  ModbusDevice& added = *device;
  std::lock_guard lock(mutex_);
  devices_.push_back(std::move(device));
  return added;
}

std::vector<SimulatedDevice*> SimulatedLine::devices() const {
  std::lock_guard lock(mutex_);
  std::vector<SimulatedDevice*> all;
  for (const auto& device : devices_) all.push_back(device.get());
  return all;
}

bool SimulatedLine::Start() {
  std::lock_guard lock(mutex_);
  if (!opened_ || hung_up_) return false;
  if (thread_.joinable()) return true;
  stop_requested_ = false;
  try {
    thread_ = std::thread(&SimulatedLine::Serve, this);
  } catch (const std::system_error& e) {
    error_ = e.code();
    return false;
  }
  serving_ = true;
  return true;
}

void SimulatedLine::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stop_requested_ = true;
  }
  Wake();
  thread_.join();
}

bool SimulatedLine::running() const {
  std::lock_guard lock(mutex_);
  return serving_ && !stop_requested_;
}

void SimulatedLine::set_faults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

Faults SimulatedLine::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void SimulatedLine::StartFlood(uint32_t bytes_per_second) {
  {
    std::lock_guard lock(mutex_);
    flood_rate_ = std::min(bytes_per_second, kMaxFloodRate);
  }
  Wake();
}

void SimulatedLine::StopFlood() {
  StartFlood(0);
}

void SimulatedLine::set_pace(bool on) {
  {
    std::lock_guard lock(mutex_);
    pace_ = on;
  }
  Wake();
}

void SimulatedLine::set_line(std::optional<DeviceLine> line) {
  std::lock_guard lock(mutex_);
  line_ = line;
}

bool SimulatedLine::pace() const {
  std::lock_guard lock(mutex_);
  return pace_;
}

bool SimulatedLine::flooding() const {
  std::lock_guard lock(mutex_);
  return flood_rate_ > 0;
}

void SimulatedLine::HangUp() {
  std::unique_lock lock(mutex_);
  if (hung_up_ || !opened_) return;
  if (serving_) {
    // The serving thread may be inside poll() on the master: it closes it itself.
    hang_up_requested_ = true;
    lock.unlock();
    Wake();
    lock.lock();
    changed_.wait(lock, [this] { return !serving_; });
  }
  if (!hung_up_) {
    pty_.HangUp();
    hung_up_ = true;
  }
}

bool SimulatedLine::hung_up() const {
  std::lock_guard lock(mutex_);
  return hung_up_;
}

void SimulatedLine::set_recording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
  if (!on) received_.clear();
}

std::vector<uint8_t> SimulatedLine::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t SimulatedLine::received_count() const {
  std::lock_guard lock(mutex_);
  return received_count_;
}

void SimulatedLine::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
  received_count_ = 0;
}

bool SimulatedLine::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return received_count_ >= count; });
}

void SimulatedLine::Wake() {
  const uint64_t one = 1;
  // A full counter already means "wake up"; nothing is lost if this fails.
  [[maybe_unused]] ssize_t ignored = write(wake_fd_, &one, sizeof one);
}

std::chrono::milliseconds SimulatedLine::FrameGap() const {
  // 3.5 characters of 11 bits at the rate the client set; a pty ignores the
  // rate, but a client that waits that long between bytes means a new frame.
  termios tio{};
  if (tcgetattr(pty_.master_fd(), &tio) != 0) return kMinFrameGap;
  const long baud = BaudOf(cfgetospeed(&tio));
  if (baud <= 0) return kMinFrameGap;
  return std::max(kMinFrameGap, milliseconds(38500 / baud + 1));
}

void SimulatedLine::Dispatch(const Frame& frame, Clock::time_point now,
                             std::multimap<Clock::time_point, std::vector<uint8_t>>& pending,
                             std::optional<std::chrono::nanoseconds> character_time) {
  // Paced, a device has the request only once all of it has crossed the line
  // (a text command's CR included).
  Clock::time_point heard = now;
  if (character_time) {
    const std::size_t length = frame.bytes.size() + (frame.kind == Frame::Kind::kText ? 1 : 0);
    heard += std::chrono::duration_cast<Clock::duration>(*character_time * length);
  }
  std::lock_guard lock(mutex_);
  // Read as the request is heard: the client may change its line between
  // requests.
  const std::optional<ClientLine> client = ReadClientLine(pty_.master_fd());
  for (auto& device : devices_) {
    const std::optional<DeviceLine> line = device->line() ? device->line() : line_;
    if (line && (!client || !Hears(*line, *client))) continue;
    auto reply = device->Respond(frame, random_);
    if (reply) reply = ApplyFaults(faults_, std::move(*reply), random_);
    if (reply) pending.emplace(heard + reply->delay, std::move(reply->bytes));
  }
}

void SimulatedLine::Serve() {
  const int master = pty_.master_fd();
  Framer framer;
  std::multimap<Clock::time_point, std::vector<uint8_t>> pending;  // replies not yet due
  std::vector<uint8_t> out;                                        // replies due, not yet written
  // Flood bytes not yet written: dropped when the flood stops, as a device
  // that falls silent sends nothing more.
  std::vector<uint8_t> flood_out;
  Clock::time_point last_rx{};
  Clock::time_point last_flood = Clock::now();
  Clock::time_point master_pause_until{};
  milliseconds gap = kMinFrameGap;
  uint8_t buffer[4096];
  // Paced: when the next reply byte starts to cross the line.
  Clock::time_point next_paced_byte{};

  for (;;) {
    uint32_t flood_rate;
    bool pace;
    {
      std::lock_guard lock(mutex_);
      if (hang_up_requested_) {
        pty_.HangUp();
        hung_up_ = true;
        hang_up_requested_ = false;
      }
      if (stop_requested_ || hung_up_) {
        serving_ = false;
        changed_.notify_all();
        return;
      }
      flood_rate = flood_rate_;
      pace = pace_;
    }
    // Read anew each round: the client may change its line at any time.
    std::optional<std::chrono::nanoseconds> character_time =
        pace ? LineCharacterTime(master) : std::nullopt;

    Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> wake_at;
    auto wake_by = [&](Clock::time_point t) {
      if (!wake_at || t < *wake_at) wake_at = t;
    };
    if (!framer.empty()) wake_by(last_rx + gap);
    if (!pending.empty()) wake_by(pending.begin()->first);
    if (flood_rate > 0) wake_by(last_flood + kFloodTick);
    const bool watch_master = now >= master_pause_until;
    if (!watch_master) wake_by(master_pause_until);
    if (character_time && !out.empty()) wake_by(next_paced_byte + *character_time);
    // Nanoseconds: paced bytes at a high rate are well under a millisecond apart.
    timespec timeout{1, 0};
    const timespec* timeout_pointer = nullptr;
    if (wake_at) {
      const auto wait = std::clamp<Clock::duration>(*wake_at - now, Clock::duration::zero(),
                                                    std::chrono::seconds(1));
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
      timeout = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
      timeout_pointer = &timeout;
    }

    pollfd fds[2] = {
        {wake_fd_, POLLIN, 0},
        {master, static_cast<short>(POLLIN | (out.empty() && flood_out.empty() ? 0 : POLLOUT)), 0}};
    if (ppoll(fds, watch_master ? 2 : 1, timeout_pointer, nullptr) < 0 && errno != EINTR) {
      master_pause_until = Clock::now() + kErrorPause;
      continue;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      [[maybe_unused]] ssize_t ignored = read(wake_fd_, &count, sizeof count);
    }
    now = Clock::now();
    // Pacing turned on or off while this thread waited applies to what the
    // wait brought, not only from the next round.
    {
      std::lock_guard lock(mutex_);
      if (pace_ != pace) {
        pace = pace_;
        character_time = pace ? LineCharacterTime(master) : std::nullopt;
      }
    }

    if (watch_master && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        // Bytes after a gap start a new frame, however late this thread got to them.
        if (!framer.empty() && now - last_rx >= gap) {
          if (auto frame = framer.Flush()) Dispatch(*frame, now, pending, character_time);
        }
        framer.Push(buffer, static_cast<std::size_t>(n));
        last_rx = now;
        gap = FrameGap();
        while (auto frame = framer.Next()) Dispatch(*frame, now, pending, character_time);
        // Counted only now, so a waiter knows the complete requests were handled.
        {
          std::lock_guard lock(mutex_);
          if (recording_) received_.insert(received_.end(), buffer, buffer + n);
          received_count_ += static_cast<std::size_t>(n);
        }
        changed_.notify_all();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        master_pause_until = now + kErrorPause;
      }
    }

    if (!framer.empty() && now - last_rx >= gap) {
      if (auto frame = framer.Flush()) Dispatch(*frame, now, pending, character_time);
    }

    // A paced reply starts crossing the line when it is due (or when the one
    // before it has crossed).
    if (out.empty() && !pending.empty() && pending.begin()->first <= now) {
      next_paced_byte = std::max(next_paced_byte, pending.begin()->first);
    }
    while (!pending.empty() && pending.begin()->first <= now) {
      auto& bytes = pending.begin()->second;
      out.insert(out.end(), bytes.begin(), bytes.end());
      pending.erase(pending.begin());
    }

    if (flood_rate == 0) {
      last_flood = now;
      flood_out.clear();
    } else if (now - last_flood >= kFloodTick) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last_flood);
      last_flood = now;
      // Replies still go out; only the flood stops growing while the client does not read.
      if (flood_out.size() < kMaxQueuedFlood) {
        const auto due = std::max<int64_t>(1, int64_t{flood_rate} * elapsed.count() / 1'000'000);
        const std::size_t count =
            std::min(static_cast<std::size_t>(due), kMaxQueuedFlood - flood_out.size());
        std::uniform_int_distribution<int> byte(0, 255);
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < count; ++i) {
          flood_out.push_back(static_cast<uint8_t>(byte(random_)));
        }
      }
    }

    // Replies first, then the flood. Paced, only the reply bytes that have
    // crossed the line by now go out.
    std::vector<uint8_t>& next = out.empty() ? flood_out : out;
    std::size_t count = next.size();
    if (character_time && !out.empty()) {
      const auto crossed = now < next_paced_byte ? 0 : (now - next_paced_byte) / *character_time;
      count = std::min<std::size_t>(out.size(), static_cast<std::size_t>(crossed));
    }
    if (count > 0 && watch_master) {
      const ssize_t n = write(master, next.data(), count);
      if (n > 0) {
        next.erase(next.begin(), next.begin() + n);
        if (character_time && &next == &out) {
          next_paced_byte += *character_time * n;
        }
      }
    }
  }
}

}  // namespace qelmor::sim
