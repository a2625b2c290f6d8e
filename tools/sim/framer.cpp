// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/framer.h"

#include "sim/crc16.h"

namespace qelmor::sim {
namespace {

constexpr uint8_t kCr = 0x0D;

bool Printable(uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

// Length of a request of this function code, 0 when it is not known from the
// first bytes (yet). Function codes are below 0x20, so never printable.
std::size_t RequestLength(const std::vector<uint8_t>& b) {
  switch (b[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      return 8;
    case 15:
    case 16:
      return b.size() >= 7 ? 9u + b[6] : 0u;
    case 17:  // report server id: no data
      return 4;
    case 43:  // read device identification: MEI type 14, read code, object
      return b.size() >= 3 && b[2] == 14 ? 7u : 0u;
    default:
      return 0;
  }
}

bool KnownFunction(uint8_t code) {
  return (code >= 1 && code <= 6) || code == 15 || code == 16 || code == 17 || code == 43;
}

}  // namespace

void Framer::Push(const uint8_t* data, std::size_t count) {
  if (buffer_.size() + count > kMaxBuffered) {
    dropped_ += buffer_.size();
    buffer_.clear();
  }
  buffer_.insert(buffer_.end(), data, data + count);
}

std::optional<Frame> Framer::Next() {
  if (buffer_.empty()) return std::nullopt;
  if (Printable(buffer_[0]) && (buffer_.size() == 1 || Printable(buffer_[1]))) return NextText();
  if (buffer_.size() >= 2 && KnownFunction(buffer_[1])) return NextRtu();
  return std::nullopt;
}

std::optional<Frame> Framer::NextText() {
  for (std::size_t i = 0; i < buffer_.size(); ++i) {
    if (buffer_[i] == kCr) return Take(Frame::Kind::kText, i, i + 1);
    // Not a command after all: left for Flush to judge.
    if (!Printable(buffer_[i])) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Frame> Framer::NextRtu() {
  const std::size_t length = RequestLength(buffer_);
  if (length == 0 || buffer_.size() < length) return std::nullopt;
  if (!HasValidModbusCrc(buffer_.data(), length)) return std::nullopt;
  return Take(Frame::Kind::kRtu, length, length);
}

std::optional<Frame> Framer::Flush() {
  if (buffer_.empty()) return std::nullopt;
  if (HasValidModbusCrc(buffer_.data(), buffer_.size())) {
    return Take(Frame::Kind::kRtu, buffer_.size(), buffer_.size());
  }
  dropped_ += buffer_.size();
  buffer_.clear();
  return std::nullopt;
}

Frame Framer::Take(Frame::Kind kind, std::size_t length, std::size_t consumed) {
  Frame frame{kind, std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + length)};
  buffer_.erase(buffer_.begin(), buffer_.begin() + consumed);
  return frame;
}

}  // namespace qelmor::sim
