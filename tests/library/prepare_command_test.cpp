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

std::string Show(const std::u16string& text) {
  return ToUtf8(text);
}

TEST(PrepareCommand, WorkedExampleFillsSlaveAndValueAndRemembersTheValue) {
  const LibraryRecord record = Char(u"R**V*E", 2, u"(数值)[7]");
  const DialogPlan plan = PlanDialog(record);
  EXPECT_TRUE(plan.prepares);
  EXPECT_EQ(plan.dialog, LibraryDialog::Value);
  EXPECT_EQ(plan.label, u"数值");
  EXPECT_EQ(plan.value, u"7");

  DialogAnswer answer;
  answer.value = u"12";
  const PreparedCommand prepared = PrepareCommand(record, 5, answer);
  EXPECT_EQ(prepared.kind, PreparedCommand::Kind::Character);
  EXPECT_EQ(Show(prepared.command), "R05V12");
  ASSERT_TRUE(prepared.params);
  EXPECT_EQ(Show(*prepared.params), "(数值)[12]");
}

TEST(PrepareCommand, SlaveAddressIsTheLastTwoUpperCaseHexDigits) {
  const LibraryRecord record = Char(u"$**M#**", 0);
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "$01M#01"}, {0x1F, "$1FM#1F"}, {0x123, "$23M#23"}, {-1, "$FFM#FF"}};
  for (const auto& [slave, expected] : cases) {
    EXPECT_EQ(Show(PrepareCommand(record, slave, {}).command), expected) << slave;
  }
}

TEST(PrepareCommand, AddressDialogPadsTheAddressAndCodesTheBaudRate) {
  const LibraryRecord record = Char(u"%**<*E>0*C00", 1);
  EXPECT_EQ(PlanDialog(record).dialog, LibraryDialog::AddressAndBaud);
  struct Case {
    std::u16string address;
    int baud_index;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {u"01", 2, "%05<01>00600"},  {u"7", 0, "%05<07>00400"}, {u"", 6, "%05<00>00A00"},
      {u"abc", 3, "%05<bc>00700"}, {u"1F", 7, "%05<1F>000"},  {u"2", -1, "%05<02>000"},
      {u"**", 1, "%05<05>00500"},  // an entered "**" becomes the slave address too
  };
  for (const Case& c : cases) {
    DialogAnswer answer;
    answer.new_address = c.address;
    answer.baud_index = c.baud_index;
    EXPECT_EQ(Show(PrepareCommand(record, 5, answer).command), c.expected) << c.expected;
  }
  EXPECT_EQ(Show(PrepareCommand(record, 5, DialogAnswer{}).command), "%05<01>00600");
}

TEST(PrepareCommand, BaudRateCodes) {
  const std::vector<std::u16string> codes = {u"04", u"05", u"06", u"07", u"08", u"09", u"0A"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(BaudRateCode(i), codes[static_cast<size_t>(i)]);
  EXPECT_EQ(BaudRateCode(7), u"");
  EXPECT_EQ(BaudRateCode(-1), u"");
}

TEST(PrepareCommand, ChoiceDialogPutsTheCodeAndLeavesOtherPlaceholders) {
  const LibraryRecord record = Char(u"$**B*C*E", 3, u"(波特率){9600<06>;19200<07>;}");
  const DialogPlan plan = PlanDialog(record);
  EXPECT_EQ(plan.dialog, LibraryDialog::Choice);
  EXPECT_EQ(plan.label, u"波特率");
  EXPECT_EQ(plan.options, u"9600<06>;19200<07>;");
  DialogAnswer answer;
  answer.choice = u"07";
  const PreparedCommand prepared = PrepareCommand(record, 2, answer);
  EXPECT_EQ(Show(prepared.command), "$02B07*E");
  EXPECT_FALSE(prepared.params);
}

TEST(PrepareCommand, ValueDialogReplacesEveryBracketedOldValue) {
  const LibraryRecord record = Char(u"*E", 2, u"[5](x[5])[55]");
  DialogAnswer answer;
  answer.value = u"9";
  EXPECT_EQ(Show(*PrepareCommand(record, 1, answer).params), "[9](x[9])[55]");

  const LibraryRecord no_default = Char(u"*E", 2, u"(label only)");
  EXPECT_EQ(PlanDialog(no_default).value, u"");
  EXPECT_EQ(Show(*PrepareCommand(no_default, 1, answer).params), "(label only)");
}

TEST(PrepareCommand, OnlyLevelThreeRecordsOfAKnownProtocolAndKindPrepare) {
  LibraryRecord record = Char(u"$**M", 0);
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
  EXPECT_FALSE(PlanDialog(modbus).prepares);
  EXPECT_EQ(PrepareCommand(modbus, 1, {}).kind, PreparedCommand::Kind::Nothing);
}

TEST(PrepareCommand, FindRecordNeverReadsOutsideTheRecords) {
  const std::vector<LibraryRecord> records = {Char(u"a", 0), Char(u"b", 0)};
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
  std::string expected;  // "-" for no conversion
};

TEST(PrepareCommand, DataTypesConvertTheValue) {
  const std::u16string dec = u"10进制";
  const std::u16string hex = u"16进制";
  const std::vector<DataCase> cases = {
      {0, u"-1", dec, "ffff"},
      {0, u"1A", hex, "001a"},
      {0, u"1A", dec, "0000"},  // not a decimal number
      {0, u"70000", dec, "1170"},
      {1, u"1193046", dec, "345612"},
      {1, u"123456", hex, "345612"},
      {1, u"-1", dec, "ffffff"},
      {2, u"305419896", dec, "56781234"},
      {2, u"12345678", hex, "56781234"},
      {2, u"FFFFFFFF", hex, "ffffffff"},
      {3, u"1.5", dec, "00003fc0"},
      {3, u"-2.5", hex, "0000c020"},  // the radix is ignored
      {4, u"1234605616436508552", dec, "7788556633441122"},
      {4, u"-1", dec, "ffffffffffffffff"},
      {4, u" +42x", dec, "002a000000000000"},
      {4, u"99999999999999999999", dec, "ffffffffffff7fff"},   // stops at the largest
      {4, u"-99999999999999999999", dec, "0000000000008000"},  // and at the smallest
      {4, u"1122334455667788", hex, "7788556633441122"},
      {4, u"ffffffffffffffff", hex, "ffffffffffffffff"},
      {4, u"-1", hex, "ffffffffffffffff"},
      {4, u"12G4", hex, "0000000000000000"},
      {9, u"00010002", dec, "00010002"},
      {5, u"1", dec, "-"},
      {8, u"1", hex, "-"},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.data_type) + " " + Show(c.value) + " " + Show(c.radix));
    std::optional<std::u16string> data = ModbusDataText(c.data_type, c.value, c.radix);
    EXPECT_EQ(data ? Show(*data) : "-", c.expected);
  }
}

TEST(PrepareCommand, ParamsDigitsPickDataTypeAndReplyFormat) {
  EXPECT_EQ(DataTypeDigit(u"3(x)[1]4"), 3);
  EXPECT_EQ(ReplyFormatDigit(u"3(x)[1]4"), 4);
  EXPECT_EQ(DataTypeDigit(u""), 0);
  EXPECT_EQ(ReplyFormatDigit(u""), 0);
  EXPECT_EQ(DataTypeDigit(u"(x)"), 0);
  EXPECT_EQ(ReplyFormatDigit(u"2)"), 0);
  EXPECT_EQ(ReplyFormatDigit(u"9"), 9);
}

TEST(PrepareCommand, ModbusRecordBuildsTheRequestAndNamesTheReplyFormat) {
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
  EXPECT_EQ(prepared.request->data, u"fffeffff");
  EXPECT_EQ(prepared.request->slave, 0x11);
  EXPECT_EQ(Show(prepared.request->frame).substr(0, 33), "11 10 00 0a 00 02 04 ff fe ff ff ");
  EXPECT_EQ(prepared.reply_format, 4);
  EXPECT_EQ(Show(*prepared.params), "2(设定值)[-2]4");

  answer.choice = u"ff00";
  const LibraryRecord choice_record = Modbus(6, 3, 1, u"", u"16进制", u"0{开<ff00>;关<0000>;}0", 3);
  prepared = PrepareCommand(choice_record, 1, answer);
  ASSERT_TRUE(prepared.request);
  EXPECT_EQ(prepared.request->data, u"ff00");
  EXPECT_FALSE(prepared.params);
}

TEST(OptionList, SplitsEntriesEndedBySemicolons) {
  EXPECT_EQ(SplitOptionList(u"9600<06>;19200<07>;"),
            (std::vector<std::u16string>{u"9600<06>", u"19200<07>"}));
  EXPECT_EQ(SplitOptionList(u"a<1>;b<2>"), (std::vector<std::u16string>{u"a<1>"}));
  EXPECT_EQ(SplitOptionList(u";;"), (std::vector<std::u16string>{u"", u""}));
  EXPECT_TRUE(SplitOptionList(u"no entry").empty());
  EXPECT_TRUE(SplitOptionList(u"").empty());
}

TEST(OptionList, CodeFollowsTheTextBetweenRule) {
  EXPECT_EQ(OptionCode(u"19200<07>"), u"07");
  EXPECT_EQ(OptionCode(u"plain"), u"");
  EXPECT_EQ(OptionCode(u"no close<07"), u"");
  EXPECT_EQ(OptionCode(u"07>x"), u"07");  // no "<": the text up to ">"
  EXPECT_EQ(OptionCode(u"a>b<c>"), u"");  // ">" before "<"
  const std::vector<std::u16string> entries = SplitOptionList(u"a<1>;b<2>;");
  EXPECT_EQ(OptionCodeAt(entries, 1), u"2");
  EXPECT_EQ(OptionCodeAt(entries, 2), u"");
  EXPECT_EQ(OptionCodeAt({}, 0), u"");
}

TEST(LabelShowsWhole, ABracketInsideTheLabelCutsIt) {
  struct Case {
    std::u16string params;
    bool whole;
  };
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
  const LibraryReadResult read = ReadLibraryFile(QELMOR_DEMO_CFL);
  ASSERT_TRUE(read) << QELMOR_DEMO_CFL;
  int dialogs = 0;
  for (const LibraryRecord& record : read.library->records) {
    if (PlanDialog(record).label.empty()) continue;
    ++dialogs;
    EXPECT_TRUE(LabelShowsWhole(record.params))
        << ToUtf8(record.label) << ": " << ToUtf8(record.params);
  }
  EXPECT_GT(dialogs, 0);
}

}  // namespace
}  // namespace qelmor
