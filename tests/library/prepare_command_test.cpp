// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/prepare_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/utf8.h"
#include "library/library_reader.h"
#include "library/option_list.h"

namespace qelmor {
namespace {

// Char builds a level-3 record of protocol 1, the character protocol as these tests use it, with
// id 1. Kind is the dialog kind. The tests below pair 0 with no dialog, 1 with the address and
// baud dialog, 2 with the value dialog and 3 with the choice dialog.
LibraryRecord Char(const std::u16string& command, int kind, const std::u16string& params = u"") {
  LibraryRecord r;
  r.id = 1;
  r.protocol = 1;
  r.level = 3;
  r.command = command;
  r.dialog_kind = kind;
  r.params = params;
  return r;
}

// Modbus builds a level-3 protocol-2 record. The first digit of params picks the data type and the
// last digit picks the reply format (see ParamsDigitsPickDataTypeAndReplyFormat). Radix says how
// value is read.
LibraryRecord Modbus(int function, int address, int quantity, const std::u16string& value,
                     const std::u16string& radix, const std::u16string& params, int kind = 0) {
  LibraryRecord r;
  r.id = 1;
  r.protocol = 2;
  r.level = 3;
  r.function_code = function;
  r.start_address = address;
  r.quantity = quantity;
  r.value = value;
  r.radix = radix;
  r.params = params;
  r.dialog_kind = kind;
  return r;
}

// Show turns UTF-16 into UTF-8, so a failing EXPECT prints readable text.
std::string Show(const std::u16string& text) {
  return ToUtf8(text);
}

TEST(PrepareCommand, WorkedExampleFillsSlaveAndValueAndRemembersTheValue) {
  // In the command "**" takes the slave address and "*E" takes the value. In params the
  // parenthesised text is the dialog label and the bracketed text is the value the dialog offers.
  const LibraryRecord record = Char(u"R**V*E", 2, u"(数值)[7]");
  const DialogPlan plan = PlanDialog(record);
  EXPECT_TRUE(plan.prepares);
  EXPECT_EQ(plan.dialog, LibraryDialog::kValue);
  EXPECT_EQ(plan.label, u"数值");
  EXPECT_EQ(plan.value, u"7");

  DialogAnswer answer;
  answer.value = u"12";
  // Slave 5 becomes "05" and the answer "12" replaces "*E". The params come back with "[7]"
  // replaced by "[12]", so the next dialog offers the last value sent.
  const PreparedCommand prepared = PrepareCommand(record, 5, answer);
  EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Character);
  EXPECT_EQ(Show(prepared.command), "R05V12");
  ASSERT_TRUE(prepared.params);
  EXPECT_EQ(Show(*prepared.params), "(数值)[12]");
}

TEST(PrepareCommand, SlaveAddressIsTwoUpperCaseHexDigits) {
  const LibraryRecord record = Char(u"$**M#**", 0);
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "$01M#01"}, {0x1F, "$1FM#1F"}, {0, "$00M#00"}, {0xFF, "$FFM#FF"}};
  for (const auto& [slave, expected] : cases) {
    EXPECT_EQ(Show(PrepareCommand(record, slave, {}).command), expected) << slave;
  }
}

TEST(PrepareCommand, ASlaveAddressOutsideAByteIsRefusedNeverCut) {
  const std::string refusal =
      "从机地址无效：有效范围是 00–FF/Slave ID not valid: valid range 00–FF";
  const LibraryRecord char_record = Char(u"$**M", 0);
  const LibraryRecord modbus_record = Modbus(6, 1, 1, u"3", u"10进制", u"00");
  // 0x100 is one past a byte, and -1 and 0x7FFFFFFF test both signs. None of them may be reduced
  // to its low byte, which for 0x123 would give "23".
  for (int slave : {0x100, 0x123, -1, 0x7FFFFFFF}) {
    // Character and Modbus records share the same slave check and refusal text.
    for (const LibraryRecord& record : {char_record, modbus_record}) {
      const PreparedCommand prepared = PrepareCommand(record, slave, {});
      EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Nothing) << slave;
      EXPECT_FALSE(prepared.request) << slave;
      EXPECT_EQ(Show(prepared.refusal), refusal) << slave;
    }
  }
  // A command that does not carry the address does not need one.
  const PreparedCommand plain = PrepareCommand(Char(u"#ALL", 0), -1, {});
  // The command has no "**", so the slave -1 is never looked at and the command goes out
  // unchanged.
  EXPECT_EQ(Show(plain.command), "#ALL");
  EXPECT_TRUE(plain.refusal.empty());
}

TEST(PrepareCommand, AddressDialogPadsTheAddressAndCodesTheBaudRate) {
  // In this template "**" is the slave, "*E" the new address and "*C" the baud-rate code.
  const LibraryRecord record = Char(u"%**<*E>0*C00", 1);
  EXPECT_EQ(PlanDialog(record).dialog, LibraryDialog::kAddressAndBaud);
  struct Case {
    std::u16string address;
    int baud_index;
    std::string expected;
  };
  // Each address is padded or cut to two digits: "7" gives "07" and "0001" gives "01". The baud
  // index maps through BaudRateCode, so 2 gives "06". Indexes 7 and -1 have no code, so "0*C00"
  // shrinks to "000".
  const std::vector<Case> cases = {
      {u"01", 2, "%05<01>00600"}, {u"7", 0, "%05<07>00400"}, {u"ab", 3, "%05<ab>00700"},
      {u"1F", 7, "%05<1F>000"},   {u"2", -1, "%05<02>000"},  {u"0001", 1, "%05<01>00500"},
      {u"0", 1, "%05<00>00500"},
  };
  for (const Case& c : cases) {
    DialogAnswer answer;
    answer.new_address = c.address;
    answer.baud_index = c.baud_index;
    const PreparedCommand prepared = PrepareCommand(record, 5, answer);
    EXPECT_EQ(Show(prepared.command), c.expected) << c.expected;
    EXPECT_TRUE(prepared.refusal.empty()) << c.expected;
  }
  // A default DialogAnswer gives the same command as address "01" with baud index 2.
  EXPECT_EQ(Show(PrepareCommand(record, 5, DialogAnswer{}).command), "%05<01>00600");
}

TEST(PrepareCommand, AddressDialogRefusesAnAddressOutside00ToFF) {
  const LibraryRecord record = Char(u"%**<*E>0*C00", 1);
  struct Case {
    std::u16string address;
    std::string refusal;
  };
  // "100" was sent as 00, "abc" as bc, "GG" and "**" as typed.
  const std::vector<Case> cases = {
      {u"100", "数据超出范围：有效范围是 00–FF/Out of range: valid range 00–FF"},
      {u"abc", "数据超出范围：有效范围是 00–FF/Out of range: valid range 00–FF"},
      {u"GG", "数据非法：有效范围是 00–FF/Invalid data: valid range 00–FF"},
      {u"**", "数据非法：有效范围是 00–FF/Invalid data: valid range 00–FF"},
      {u"", "没有输入数据：有效范围是 00–FF/Nothing entered: valid range 00–FF"},
  };
  for (const Case& c : cases) {
    DialogAnswer answer;
    answer.new_address = c.address;
    const PreparedCommand prepared = PrepareCommand(record, 5, answer);
    EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Nothing) << c.refusal;
    EXPECT_EQ(Show(prepared.refusal), c.refusal);
    // NewAddressProblem returns the same text as the refusal, so the dialog can reject an entry
    // before it closes.
    EXPECT_EQ(Show(NewAddressProblem(c.address)), c.refusal);
  }
  // Lower-case hex is accepted.
  EXPECT_TRUE(NewAddressProblem(u"ff").empty());
}

TEST(PrepareCommand, BaudRateCodes) {
  const std::vector<std::u16string> codes = {u"04", u"05", u"06", u"07", u"08", u"09", u"0A"};
  // Indexes 0 to 6 map to "04" through "0A", upper case. Any other index yields an empty code.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(BaudRateCode(i), codes[static_cast<size_t>(i)]);
  EXPECT_EQ(BaudRateCode(7), u"");
  EXPECT_EQ(BaudRateCode(-1), u"");
}

TEST(PrepareCommand, ChoiceDialogPutsTheCodeAndLeavesOtherPlaceholders) {
  // In params the text between braces is the option list, and each entry's code sits inside angle
  // brackets.
  const LibraryRecord record = Char(u"$**B*C*E", 3, u"(波特率){9600<06>;19200<07>;}");
  const DialogPlan plan = PlanDialog(record);
  EXPECT_EQ(plan.dialog, LibraryDialog::kChoice);
  EXPECT_EQ(plan.label, u"波特率");
  EXPECT_EQ(plan.options, u"9600<06>;19200<07>;");
  DialogAnswer answer;
  answer.choice = u"07";
  // The chosen code fills "*C" while "*E" stays as typed. A choice rewrites no params, so params
  // is empty.
  const PreparedCommand prepared = PrepareCommand(record, 2, answer);
  EXPECT_EQ(Show(prepared.command), "$02B07*E");
  EXPECT_FALSE(prepared.params);
}

TEST(PrepareCommand, ValueDialogReplacesEveryBracketedOldValue) {
  // The bracketed value is "5". Each "[5]" is replaced with the answer, but "[55]" is a different
  // value and stays.
  const LibraryRecord record = Char(u"*E", 2, u"[5](x[5])[55]");
  DialogAnswer answer;
  answer.value = u"9";
  EXPECT_EQ(Show(*PrepareCommand(record, 1, answer).params), "[9](x[9])[55]");

  const LibraryRecord no_default = Char(u"*E", 2, u"(label only)");
  // With no bracketed value the plan offers an empty value, and the params come back unchanged.
  EXPECT_EQ(PlanDialog(no_default).value, u"");
  EXPECT_EQ(Show(*PrepareCommand(no_default, 1, answer).params), "(label only)");
}

TEST(PrepareCommand, OnlyLevelThreeRecordsOfAKnownProtocolAndKindPrepare) {
  LibraryRecord record = Char(u"$**M", 0);
  // A record prepares only when it is level 3, of protocol 1 or 2, and has a dialog kind from 0 to
  // 3.
  record.level = 2;
  EXPECT_FALSE(PlanDialog(record).prepares);
  EXPECT_EQ(PrepareCommand(record, 1, {}).kind, PreparedCommand::Kind::Nothing);
  record.level = 3;
  record.protocol = 3;
  EXPECT_EQ(PrepareCommand(record, 1, {}).kind, PreparedCommand::Kind::Nothing);
  record.protocol = 1;
  record.dialog_kind = 4;
  EXPECT_FALSE(PlanDialog(record).prepares);
  // The address dialog exists for character records only.
  const LibraryRecord modbus = Modbus(6, 1, 1, u"1", u"10进制", u"00", 1);
  // A Modbus record with dialog kind 1 neither plans nor prepares.
  EXPECT_FALSE(PlanDialog(modbus).prepares);
  EXPECT_EQ(PrepareCommand(modbus, 1, {}).kind, PreparedCommand::Kind::Nothing);
}

TEST(PrepareCommand, FindRecordNeverReadsOutsideTheRecords) {
  const std::vector<LibraryRecord> records = {Char(u"a", 0), Char(u"b", 0)};
  // Both records have id 1, so FindRecord looks up by 1-based position, not by id. Position 0,
  // positions past the end, negative positions and an empty list all give nullptr.
  EXPECT_EQ(FindRecord(records, 1), &records[0]);
  EXPECT_EQ(FindRecord(records, 2), &records[1]);
  EXPECT_EQ(FindRecord(records, 0), nullptr);
  EXPECT_EQ(FindRecord(records, 3), nullptr);
  EXPECT_EQ(FindRecord(records, -1), nullptr);
  EXPECT_EQ(FindRecord({}, 1), nullptr);
}

struct DataCase {
  int data_type;
  std::u16string value;
  std::u16string radix;
  // The expected text is the converted data, or "-" for none. In the refusal test it is the
  // Chinese half of the refusal.
  std::string expected;  // "-" for no conversion, else the refusal's range
};

TEST(PrepareCommand, DataTypesConvertTheValue) {
  const std::u16string dec = u"10进制";
  const std::u16string hex = u"16进制";
  const std::vector<DataCase> cases = {
      {0, u"-1", dec, "ffff"},
      {0, u"65535", dec, "ffff"},
      {0, u"-32768", dec, "8000"},
      {0, u"1A", hex, "001a"},
      {0, u"FFFF", hex, "ffff"},
      {1, u"1193046", dec, "345612"},
      {1, u"123456", hex, "345612"},
      {1, u"-1", dec, "ffffff"},
      {1, u"16777215", dec, "ffffff"},
      {2, u"305419896", dec, "56781234"},
      {2, u"-2147483648", dec, "00008000"},
      {2, u"12345678", hex, "56781234"},
      {2, u"FFFFFFFF", hex, "ffffffff"},
      {3, u"1.5", dec, "00003fc0"},
      {3, u"-2.5", hex, "0000c020"},  // the radix is ignored
      {3, u" 3.14 ", dec, "f5c34048"},
      {3, u"3.4028235E38", dec, "ffff7f7f"},
      {4, u"1234605616436508552", dec, "7788556633441122"},
      {4, u"-1", dec, "ffffffffffffffff"},
      {4, u"+42", dec, "002a000000000000"},
      {4, u"-9223372036854775808", dec, "0000000000008000"},
      {4, u"1122334455667788", hex, "7788556633441122"},
      {4, u"ffffffffffffffff", hex, "ffffffffffffffff"},
      {9, u"00010002", dec, "00010002"},
      {5, u"1", dec, "-"},
      {8, u"1", hex, "-"},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.data_type) + " " + Show(c.value) + " " + Show(c.radix));
    const DataText data = ModbusDataText(c.data_type, c.value, c.radix);
    EXPECT_EQ(data.data ? Show(*data.data) : "-", c.expected);
    EXPECT_TRUE(data.refusal.empty());
  }
}

TEST(PrepareCommand, AValueOutsideItsTypeIsRefusedNeverWrapped) {
  const std::u16string dec = u"10进制";
  const std::u16string hex = u"16进制";
  // Each was wrapped, cut, clamped or read as far as it went.
  const std::vector<DataCase> cases = {
      {0, u"65536", dec, "数据超出范围：有效范围是 -32768–65535"},  // was 0000
      {0, u"70000", dec, "数据超出范围：有效范围是 -32768–65535"},  // was 1170
      {0, u"-32769", dec, "数据超出范围：有效范围是 -32768–65535"},
      {0, u"abc", dec, "数据非法：有效范围是 -32768–65535"},  // was 0000
      {0, u"3.5", dec, "数据非法：有效范围是 -32768–65535"},  // was 0000
      {0, u"1A", dec, "数据非法：有效范围是 -32768–65535"},
      {0, u"", dec, "没有输入数据：有效范围是 -32768–65535"},
      {0, u"1A2B3C", hex, "数据超出范围：有效范围是 0000–FFFF"},  // was 2b3c
      {0, u"-1", hex, "数据非法：有效范围是 0000–FFFF"},
      {1, u"16777216", dec, "数据超出范围：有效范围是 -8388608–16777215"},
      {1, u"1000000", hex, "数据超出范围：有效范围是 000000–FFFFFF"},
      {2, u"2147483648", dec, "数据超出范围：有效范围是 -2147483648–2147483647"},  // was negative
      {2, u"100000000", hex, "数据超出范围：有效范围是 00000000–FFFFFFFF"},
      {3, u"3,14", dec, "数据非法：有效范围是 -3.4028235E38–3.4028235E38"},      // was 3.0
      {3, u"abc", dec, "数据非法：有效范围是 -3.4028235E38–3.4028235E38"},       // was 0.0
      {3, u"1e39", dec, "数据超出范围：有效范围是 -3.4028235E38–3.4028235E38"},  // was inf
      {3, u"-1e39", dec, "数据超出范围：有效范围是 -3.4028235E38–3.4028235E38"},
      {3, u"inf", dec, "数据非法：有效范围是 -3.4028235E38–3.4028235E38"},
      {3, u"nan", dec, "数据非法：有效范围是 -3.4028235E38–3.4028235E38"},
      {4, u"99999999999999999999", dec,
       "数据超出范围：有效范围是 -9223372036854775808–9223372036854775807"},  // was clamped
      {4, u" +42x", dec, "数据非法：有效范围是 -9223372036854775808–9223372036854775807"},
      {4, u"10000000000000000", hex, "数据超出范围：有效范围是 0000000000000000–FFFFFFFFFFFFFFFF"},
      {4, u"12G4", hex, "数据非法：有效范围是 0000000000000000–FFFFFFFFFFFFFFFF"},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.data_type) + " " + Show(c.value) + " " + Show(c.radix));
    const DataText data = ModbusDataText(c.data_type, c.value, c.radix);
    EXPECT_FALSE(data.data);
    // The Chinese half; the English half names the same range.
    EXPECT_EQ(Show(data.refusal.substr(0, data.refusal.find(u'/'))), c.expected);
    // The value dialog is told the same before it closes.
    const std::u16string params{static_cast<char16_t>(u'0' + c.data_type), u'0'};
    EXPECT_EQ(ModbusValueProblem(Modbus(16, 0, 4, u"", c.radix, params), c.value), data.refusal);
  }
}

TEST(PrepareCommand, ARefusedValueTouchesNothing) {
  DialogAnswer answer;
  answer.value = u"65536";
  // The value 65536 is out of range for type 0 in decimal, so nothing is built and the params keep
  // "[300]".
  const LibraryRecord record = Modbus(6, 1, 1, u"", u"10进制", u"0(寄存器值)[300]0", 2);
  const PreparedCommand prepared = PrepareCommand(record, 1, answer);
  EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Nothing);
  EXPECT_FALSE(prepared.request);
  EXPECT_FALSE(prepared.params);  // the record keeps offering its last good value
  EXPECT_FALSE(prepared.refusal.empty());
  // An option code is checked the same way.
  answer.choice = u"10000";
  // The option code "10000" read as hex is above FFFF, so the choice is refused too.
  const LibraryRecord choice = Modbus(6, 3, 1, u"", u"16进制", u"0{big<10000>;}0", 3);
  EXPECT_FALSE(PrepareCommand(choice, 1, answer).refusal.empty());
}

TEST(PrepareCommand, ARecordWithoutAValueReadsWithData0) {
  for (const char16_t* params : {u"00", u"30", u"40"}) {
    // For types 0, 3 and 4 an empty value still builds the read. The frame is slave 01, function
    // 03, address 0000 and quantity 0001, then CRC bytes "84 0a". It is written in lower-case hex
    // with a space after each byte.
    const PreparedCommand prepared = PrepareCommand(Modbus(3, 0, 1, u"", u"16进制", params), 1, {});
    ASSERT_TRUE(prepared.request);
    EXPECT_EQ(Show(prepared.request->frame), "01 03 00 00 00 01 84 0a ");
  }
}

TEST(PrepareCommand, ParamsDigitsPickDataTypeAndReplyFormat) {
  // The data type comes from the first character and the reply format from the last, each only if
  // it is a digit. Otherwise the result is 0, so "2)" gives no reply format.
  EXPECT_EQ(DataTypeDigit(u"3(x)[1]4"), 3);
  EXPECT_EQ(ReplyFormatDigit(u"3(x)[1]4"), 4);
  EXPECT_EQ(DataTypeDigit(u""), 0);
  EXPECT_EQ(ReplyFormatDigit(u""), 0);
  EXPECT_EQ(DataTypeDigit(u"(x)"), 0);
  EXPECT_EQ(ReplyFormatDigit(u"2)"), 0);
  EXPECT_EQ(ReplyFormatDigit(u"9"), 9);
}

TEST(PrepareCommand, ModbusRecordBuildsTheRequestAndNamesTheReplyFormat) {
  // The decimal value "3" becomes "0003", and the request's radix then says hex. Params "07" give
  // data type 0 and reply format 7, and since no dialog ran no params are returned.
  const PreparedCommand prepared = PrepareCommand(Modbus(6, 1, 1, u"3", u"10进制", u"07"), 1, {});
  EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Modbus);
  ASSERT_TRUE(prepared.request);
  EXPECT_EQ(prepared.request->slave, 1);
  EXPECT_EQ(prepared.request->function, 6);
  EXPECT_EQ(prepared.request->address, 1);
  EXPECT_EQ(prepared.request->quantity, 1);
  EXPECT_EQ(prepared.request->data, u"0003");
  EXPECT_EQ(prepared.request->radix, u"16进制");
  EXPECT_EQ(Show(prepared.request->frame), "01 06 00 01 00 03 98 0b ");
  EXPECT_EQ(prepared.reply_format, 7);
  EXPECT_FALSE(prepared.params);
}

TEST(PrepareCommand, EmptyParamsMeanDataTypeZeroAndRawReplies) {
  const PreparedCommand prepared = PrepareCommand(Modbus(3, 0, 1, u"", u"", u""), 1, {});
  ASSERT_TRUE(prepared.request);
  EXPECT_EQ(Show(prepared.request->frame), "01 03 00 00 00 01 84 0a ");
  EXPECT_EQ(prepared.reply_format, 0);
}

TEST(PrepareCommand, UnconvertedDataTypeBuildsNothingButKeepsTheReplyFormat) {
  // Data type 6 has no conversion, so no request is built, but the reply format 3 is still
  // reported.
  const PreparedCommand prepared = PrepareCommand(Modbus(6, 1, 1, u"3", u"10进制", u"63"), 1, {});
  EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Modbus);
  EXPECT_FALSE(prepared.request);
  EXPECT_EQ(prepared.reply_format, 3);
}

TEST(PrepareCommand, ModbusDialogsUseTheAnswerAsTheValue) {
  DialogAnswer answer;
  answer.value = u"-2";
  const LibraryRecord value_record = Modbus(16, 10, 2, u"0", u"10进制", u"2(设定值)[0]4", 2);
  PreparedCommand prepared = PrepareCommand(value_record, 0x11, answer);
  ASSERT_TRUE(prepared.request);
  // -2 as 32 bits is 0xFFFFFFFE, which gives "fffe" then "ffff". The first 33 characters cover the
  // 11 bytes before the CRC: slave, function, address, quantity, byte count 04 and the data.
  EXPECT_EQ(prepared.request->data, u"fffeffff");
  EXPECT_EQ(prepared.request->slave, 0x11);
  EXPECT_EQ(Show(prepared.request->frame).substr(0, 33), "11 10 00 0a 00 02 04 ff fe ff ff ");
  EXPECT_EQ(prepared.reply_format, 4);
  // The params keep the answer as typed, "-2", not its hex form.
  EXPECT_EQ(Show(*prepared.params), "2(设定值)[-2]4");

  answer.choice = u"ff00";
  const LibraryRecord choice_record = Modbus(6, 3, 1, u"", u"16进制", u"0{开<ff00>;关<0000>;}0", 3);
  prepared = PrepareCommand(choice_record, 1, answer);
  ASSERT_TRUE(prepared.request);
  // The chosen code is used directly as hex data, and a choice rewrites no params.
  EXPECT_EQ(prepared.request->data, u"ff00");
  EXPECT_FALSE(prepared.params);
}

TEST(OptionList, SplitsEntriesEndedBySemicolons) {
  // Each entry must end with ";". Text after the last ";" is dropped, while empty entries between
  // semicolons are kept.
  EXPECT_EQ(SplitOptionList(u"9600<06>;19200<07>;"),
            (std::vector<std::u16string>{u"9600<06>", u"19200<07>"}));
  EXPECT_EQ(SplitOptionList(u"a<1>;b<2>"), (std::vector<std::u16string>{u"a<1>"}));
  EXPECT_EQ(SplitOptionList(u";;"), (std::vector<std::u16string>{u"", u""}));
  EXPECT_TRUE(SplitOptionList(u"no entry").empty());
  EXPECT_TRUE(SplitOptionList(u"").empty());
}

TEST(OptionList, CodeFollowsTheTextBetweenRule) {
  // The code is the text between "<" and the following ">". With no "<" it is the text up to ">".
  // A ">" before the "<", or no closing ">", gives an empty code.
  EXPECT_EQ(OptionCode(u"19200<07>"), u"07");
  EXPECT_EQ(OptionCode(u"plain"), u"");
  EXPECT_EQ(OptionCode(u"no close<07"), u"");
  EXPECT_EQ(OptionCode(u"07>x"), u"07");  // no "<": the text up to ">"
  EXPECT_EQ(OptionCode(u"a>b<c>"), u"");  // ">" before "<"
  const std::vector<std::u16string> entries = SplitOptionList(u"a<1>;b<2>;");
  // OptionCodeAt counts from 0, and any index out of range gives an empty code.
  EXPECT_EQ(OptionCodeAt(entries, 1), u"2");
  EXPECT_EQ(OptionCodeAt(entries, 2), u"");
  EXPECT_EQ(OptionCodeAt({}, 0), u"");
}

TEST(LabelShowsWhole, ABracketInsideTheLabelCutsIt) {
  struct Case {
    std::u16string params;
    bool whole;
  };
  // A label is whole when it has no parenthesis or bracket of its own inside it and its
  // parentheses close. Params with no label count as whole.
  for (const Case& c :
       {Case{u"(新地址/New address：)[01]", true},
        Case{u"0(运行模式/Operating mode：){停止/Stop<0000>;}0", true}, Case{u"2[5]0", true},
        Case{u"", true}, Case{u"0(寄存器值(10进制)/Register value：)[300]0", false},
        Case{u"(Data format (2 hex digits)：)[00]", false}, Case{u"(a)b)[1]", false},
        Case{u"(label[1]", false}, Case{u")(label[1]", false}}) {
    EXPECT_EQ(LabelShowsWhole(c.params), c.whole) << ToUtf8(c.params);
  }
}

// Every dialog of the demo library shows its label whole.
TEST(LabelShowsWhole, EveryLabelOfTheDemoLibrary) {
  // QELMOR_DEMO_CFL is the path of the demo library file.
  const LibraryReadResult read = ReadLibraryFile(QELMOR_DEMO_CFL);
  ASSERT_TRUE(read) << QELMOR_DEMO_CFL;
  int dialogs = 0;
  for (const LibraryRecord& record : read.library->records) {
    // Only records whose dialog shows a label are checked.
    if (PlanDialog(record).label.empty()) continue;
    ++dialogs;
    EXPECT_TRUE(LabelShowsWhole(record.params))
        << ToUtf8(record.label) << ": " << ToUtf8(record.params);
  }
  // At least one dialog must be found, so an empty library cannot pass without checking anything.
  EXPECT_GT(dialogs, 0);
}

}  // namespace
}  // namespace qelmor
