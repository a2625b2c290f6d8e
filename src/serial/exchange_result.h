// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each of the port's two exchanges came to.

namespace qelmor {

// The character exchange (SerialPort::SendText).
enum class TextResult {
  Reply,             // a reply was read
  NothingReceived,   // written; nothing came (or the wait was cancelled)
  WriteFailed,       // the device refused the write
  IllegalCharacter,  // the command holds a character the protocol does not allow; nothing written
};

// The hex-frame exchange (SerialPort::SendHex). Written covers a reply and
// none alike: what came back is for the Modbus reply check to judge.
enum class HexResult {
  Written,
  WriteFailed,
  MalformedLength,  // the frame text's length leaves a group without its second digit
  IllegalGroup,     // a group of the frame text is not a hex number
};

}  // namespace qelmor
