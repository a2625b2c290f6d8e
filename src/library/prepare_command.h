// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a library record into a console command: what to ask the user
// first, then the character command text or the Modbus request.

#include <optional>
#include <string>
#include <vector>

#include "library/library_record.h"

namespace qelmor {

// The record at 1-based position `id`, or null when there is none.
const LibraryRecord* FindRecord(const std::vector<LibraryRecord>& records, int id);

enum class LibraryDialog {
  kNone,            // prepared without asking
  kAddressAndBaud,  // new address and baud rate (character records only)
  kValue,           // one value
  kChoice,          // one entry of an option list
};

struct DialogPlan {
  bool prepares = false;  // false: the record prepares nothing (not level 3, unknown kind)
  LibraryDialog dialog = LibraryDialog::kNone;
  std::u16string label;    // "()" section of params
  std::u16string value;    // "[]" section: the value dialog's initial value
  std::u16string options;  // "{}" section: the option list
};

DialogPlan PlanDialog(const LibraryRecord& record);

// True when the dialog shows the whole "()" section of params as its label:
// the section runs to the first ')', so a bracket of its own inside the
// label cuts it ("寄存器值(10进制" of "(寄存器值(10进制)：)").
bool LabelShowsWhole(const std::u16string& params);

// What the user answered; only the part of the record's dialog is read. The
// defaults are what each dialog hands back when OK is pressed at once.
struct DialogAnswer {
  std::u16string new_address = u"01";
  int baud_index = 2;
  std::u16string value;
  std::u16string choice;  // the chosen entry's code
};

struct ModbusRequest {
  int slave = 0;
  int function = 0;
  int address = 0;
  int quantity = 0;
  std::u16string data;               // the value as register text
  std::u16string radix = u"16进制";  // always hexadecimal: the data is register text
  std::u16string frame;              // the request built from the above (empty for unbuilt codes)
};

struct PreparedCommand {
  enum class Kind { Nothing, Character, Modbus };
  Kind kind = Kind::Nothing;
  std::u16string command;                // Character: the text for the command edit
  std::optional<ModbusRequest> request;  // Modbus: none when the data type converts nothing
  int reply_format = 0;                  // Modbus: entry of the reply-format list to select
  std::optional<std::u16string> params;  // the record's params after a value dialog
  // Not empty: the slave address or an answer is outside what the command
  // takes; nothing was prepared (kind Nothing). Names the valid range.
  std::u16string refusal;
};

// `answer` must come from the dialog that PlanDialog named (OK pressed). A
// slave address outside 00..FF is refused whenever the command carries it.
PreparedCommand PrepareCommand(const LibraryRecord& record, int slave_address,
                               const DialogAnswer& answer);

// Why PrepareCommand would refuse a dialog's answer, for the dialog to say
// before it closes; empty when the answer is taken. The address dialog's new
// address is 00 to FF; a Modbus value (typed, or an option's code) must fit
// the record's data type in its radix.
std::u16string NewAddressProblem(const std::u16string& new_address);
std::u16string ModbusValueProblem(const LibraryRecord& record, const std::u16string& value);

// Pieces of the preparation, each a rule of its own.

// Every occurrence of `from`, left to right, without overlap.
std::u16string ReplaceAll(std::u16string text, const std::u16string& from,
                          const std::u16string& to);
// "04" .. "0A" for indices 0..6 of the baud-rate list, else empty.
std::u16string BaudRateCode(int index);
// The new address as two hex digits: a single digit gets a leading 0, the
// letters keep their case; an address outside 00..FF gives none.
std::optional<std::u16string> PadAddress(const std::u16string& address);
// The first (data type) and last (reply format) characters of params as
// digits; anything else counts as 0.
int DataTypeDigit(const std::u16string& params);
int ReplyFormatDigit(const std::u16string& params);
struct DataText {
  std::optional<std::u16string> data;  // none: the type converts nothing, or the value is refused
  std::u16string refusal;              // why the value is refused, naming the valid range
};
// The value as register text for data types 0-4 and 9; none for the others.
// The value is read whole and must fit the type: 16, 24 or 32 bits (decimal
// signed, or unsigned up to the type's width for 16 and 24 bits), a finite
// single-precision number, 64 bits; never wrapped or clamped.
DataText ModbusDataText(int data_type, const std::u16string& value, const std::u16string& radix);

}  // namespace qelmor
