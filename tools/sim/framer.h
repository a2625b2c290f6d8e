// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts the byte stream a client writes into requests. Character commands end
// at CR; an RTU frame of a known function code ends where its length says;
// anything else waits for the line to go quiet and is then taken as one RTU
// frame if its CRC holds, or dropped as garbage.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::sim {

struct Frame {
  enum class Kind { kText, kRtu };
  Kind kind = Kind::kText;
  // Text: the command without its CR. RTU: the whole frame with its CRC.
  std::vector<uint8_t> bytes;
};

class Framer {
 public:
  // More than this many bytes without a frame is garbage; the buffer is dropped.
  static constexpr std::size_t kMaxBuffered = 4096;

  void Push(const uint8_t* data, std::size_t count);
  // The next frame complete at the head of the buffer, if any.
  std::optional<Frame> Next();
  // The line went quiet: the rest is one RTU frame if its CRC holds; otherwise
  // it is dropped. The buffer is empty afterwards.
  std::optional<Frame> Flush();
  bool empty() const { return buffer_.empty(); }
  // Bytes thrown away as garbage so far.
  std::size_t dropped() const { return dropped_; }

 private:
  std::optional<Frame> NextText();
  std::optional<Frame> NextRtu();
  Frame Take(Frame::Kind kind, std::size_t length, std::size_t consumed);

  std::vector<uint8_t> buffer_;
  std::size_t dropped_ = 0;
};

}  // namespace qelmor::sim
