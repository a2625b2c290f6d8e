// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each of the port's two exchanges came to.

namespace qelmor {

// The character exchange (SerialPort::SendText).
enum class TextResult {
  kReply,             // a reply was read
  kNothingReceived,   // written; nothing came (or the wait was cancelled)
  kWriteFailed,       // the device refused the write
  kIllegalCharacter,  // the command holds a character the protocol does not allow; nothing written
};

// The hex-frame exchange (SerialPort::SendHex). kWritten covers a reply and
// none alike: what came back is for the Modbus reply check to judge.
enum class HexResult {
  kWritten,
  kWriteFailed,
  // The frame text's length leaves a group without its second digit (or, for
  // a Modbus TCP server, the frame is too short or too long for an MBAP frame).
  kMalformedLength,
  kIllegalGroup,     // a group of the frame text is not a hex number
};

}  // namespace qelmor
