// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/workspace_file.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/utf8.h"

namespace qelmor {
namespace {

// Reads a sample workspace JSON text, and edited copies of it, through ReadWorkspace. The tests
// check the parsed fields, the defaults given to omitted fields, the round trip through
// WriteWorkspace and the wording of each problem. kGood is the base text. Every bad case is built
// by Changed swapping one exact substring of it, so its spelling, spacing and line breaks matter.
// The first poll covers holding registers 100-109 with three rows of different types. The second
// is a coil poll that leaves out period_ms and write_multiple, so their defaults can be seen.
const char* const kGood = R"({
  "format": "qelmor-workspace",
  "version": 1,
  "port": {"name": "/dev/ttyUSB0", "baud": 19200, "parity": "E", "data_bits": 8,
           "stop_bits": 1, "response_timeout_ms": 250},
  "one_based_addresses": true,
  "polls": [
    {"name": "Boiler", "slave": 1, "function": 3, "start": 100, "quantity": 10,
     "period_ms": 500, "write_multiple": true,
     "rows": [
       {"name": "Temperature", "address": 100, "type": "int16", "scale": 0.1, "unit": "°C"},
       {"name": "Energy", "address": 102, "type": "uint32", "order": "CDAB"},
       {"name": "Label", "address": 104, "type": "ascii", "registers": 4}
     ]},
    {"name": "Relays", "slave": 2, "function": 1, "start": 0, "quantity": 8, "enabled": false,
     "rows": [{"name": "Pump", "address": 3, "type": "bit"}]}
  ]
})";

TEST(WorkspaceFile, ReadsEveryFieldAndDefaultsTheOptionalOnes) {
  const WorkspaceRead read = ReadWorkspace(kGood);
  // The streamed message is only evaluated when the assertion fails, so problem is dereferenced
  // only when it holds a value.
  ASSERT_FALSE(read.problem) << WorkspaceProblemText(*read.problem);
  const Workspace& w = read.workspace;
  EXPECT_EQ(w.line.port, "/dev/ttyUSB0");
  EXPECT_EQ(w.line.baud, 19200U);
  EXPECT_EQ(w.line.parity, 'E');
  EXPECT_EQ(w.line.response_timeout_ms, 250);
  EXPECT_TRUE(w.one_based_addresses);
  ASSERT_EQ(w.polls.size(), 2U);
  const Poll& boiler = w.polls[0];
  EXPECT_EQ(ToUtf8(boiler.name), "Boiler");
  EXPECT_EQ(boiler.period_ms, 500);
  // Boiler has no enabled field, so true here is the default; Relays sets it to false explicitly.
  EXPECT_TRUE(boiler.enabled);
  EXPECT_TRUE(boiler.write_multiple);
  // Relays has no write_multiple field, so false is its default.
  EXPECT_FALSE(w.polls[1].write_multiple);
  ASSERT_EQ(boiler.rows.size(), 3U);
  EXPECT_EQ(boiler.rows[0].format.scale, 0.1);
  EXPECT_EQ(ToUtf8(boiler.rows[0].format.unit), "°C");
  // Temperature gives no order, so ABCD is the default order.
  EXPECT_EQ(boiler.rows[0].format.order, ByteOrder::kABCD);
  EXPECT_EQ(boiler.rows[1].format.order, ByteOrder::kCDAB);
  EXPECT_EQ(boiler.rows[2].format.registers, 4);
  // Relays has no period_ms, so it gets 1000.
  EXPECT_EQ(w.polls[1].period_ms, 1000);
  EXPECT_FALSE(w.polls[1].enabled);
  EXPECT_EQ(w.polls[1].rows[0].format.type, ValueType::kBit);
}

TEST(WorkspaceFile, WritesWhatItReadsBack) {
  // The second write is compared with the first, not with kGood. The writer may use its own
  // spacing and key order, but reading written text and writing it again must give the same bytes.
  const Workspace first = ReadWorkspace(kGood).workspace;
  const std::string text = WriteWorkspace(first);
  const WorkspaceRead again = ReadWorkspace(text);
  ASSERT_FALSE(again.problem) << WorkspaceProblemText(*again.problem);
  EXPECT_EQ(WriteWorkspace(again.workspace), text);
  // The written text keeps the version field in exactly this spacing.
  EXPECT_NE(text.find("\"version\": 1"), std::string::npos);
}

// A good file with `from` replaced by `to`.
std::string Changed(const std::string& from, const std::string& to) {
  std::string text = kGood;
  const size_t at = text.find(from);
  // Only the first match is replaced. If a search text is not in kGood, the failure names that
  // text.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(WorkspaceFile, NamesWhatIsWrongInABadFile) {
  // message only has to occur somewhere in the problem text, so an entry such as "the file is not
  // valid JSON (at byte" matches whatever offset follows.
  struct Case {
    std::string text;
    const char* message;  // WorkspaceProblemText
  };
  // JSON error offsets are 1-based: the empty text fails at byte 1, and the unclosed 55-character
  // text fails at byte 56, one past its end. A slave of 0 gets the 1-247 message, while 256 and -1
  // get 0-255, and a number past 64 bits gets "must be within". Start 65530 plus quantity 10 is
  // 65540, which passes 65536. A uint32 row at 109 needs 109-110, outside 100-109.
  const Case cases[] = {
      {"", "the file is not valid JSON (at byte 1)"},
      {"{\"format\": \"qelmor-workspace\", \"version\": 1, \"polls\": [",
       "the file is not valid JSON (at byte 56)"},
      {"[1, 2]", "the file is not a workspace (not a JSON object)"},
      {"{\"format\": \"qelmor-library\", \"version\": 1, \"polls\": []}",
       "format: is not \"qelmor-workspace\": not a qelmor workspace"},
      {"{\"format\": \"qelmor-workspace\", \"polls\": []}", "version: is missing"},
      {Changed("\"version\": 1", "\"version\": 2"), "version: 2 is newer than this qelmor reads (1)"},
      {Changed("\"version\": 1", "\"version\": \"1\""), "version: must be a whole number"},
      {Changed("\"version\": 1", "\"version\": 1.5"), "version: must be a whole number"},
      {Changed("\"version\": 1", "\"version\": 0"), "version: 0 is outside 1-2147483647"},
      {Changed("\"one_based_addresses\"", "\"one_based\""), "one_based: is not a field of this version"},
      {Changed("\"one_based_addresses\": true", "\"one_based_addresses\": 1"),
       "one_based_addresses: must be true or false"},
      {Changed("\"baud\": 19200", "\"baud\": 19201"), "port.baud: 19201 is not a rate of the baud list"},
      {Changed("\"parity\": \"E\"", "\"parity\": \"X\""), "port.parity: \"X\" is not E, O or N"},
      {Changed("\"data_bits\": 8", "\"data_bits\": 9"), "port.data_bits: 9 is outside 6-8"},
      {Changed("\"response_timeout_ms\": 250", "\"response_timeout_ms\": 5001"),
       "port.response_timeout_ms: 5001 is outside 10-5000"},
      {"{\"format\": \"qelmor-workspace\", \"version\": 1, \"port\": 5, \"polls\": []}",
       "port: must be an object"},
      {Changed("\"polls\": [", "\"polls\": {\"a\": ["), "the file is not valid JSON (at byte"},
      {Changed("\"name\": \"Boiler\", \"slave\": 1", "\"name\": \"Boiler\""),
       "polls[0] (Boiler).slave: is missing"},
      {Changed("\"slave\": 1,", "\"slave\": 0,"), "polls[0] (Boiler).slave: 0 is outside 1-247"},
      {Changed("\"slave\": 1,", "\"slave\": 256,"), "polls[0] (Boiler).slave: 256 is outside 0-255"},
      {Changed("\"slave\": 1,", "\"slave\": 18446744073709551615,"),
       "polls[0] (Boiler).slave: must be within 0-255"},
      {Changed("\"slave\": 1,", "\"slave\": -1,"), "polls[0] (Boiler).slave: -1 is outside 0-255"},
      {Changed("\"function\": 3", "\"function\": 6"), "polls[0] (Boiler).function: 6 is outside 1-4"},
      {Changed("\"quantity\": 10", "\"quantity\": 126"),
       "polls[0] (Boiler): 数量超出范围/Quantity out of range：1–125"},
      {Changed("\"start\": 100", "\"start\": 65530"),
       "polls[0] (Boiler): 起始地址加数量超过65536/Start address plus quantity passes 65536"},
      {Changed("\"period_ms\": 500", "\"period_ms\": 5"), "polls[0] (Boiler).period_ms: 5 is outside 10-86400000"},
      {Changed("\"period_ms\": 500", "\"period\": 500"), "polls[0] (Boiler).period: is not a field of this version"},
      {Changed("\"rows\": [\n       {", "\"rows\": {\"x\": [{"), "the file is not valid JSON"},
      {Changed("\"type\": \"int16\"", "\"type\": \"int17\""),
       "polls[0] (Boiler).rows[0].type: \"int17\" is not one of int16, uint16, int32, uint32, "
       "int64, uint64, float32, float64, hex, bin, ascii, bit"},
      {Changed("\"order\": \"CDAB\"", "\"order\": \"ABDC\""),
       "polls[0] (Boiler).rows[1].order: \"ABDC\" is not one of ABCD, CDAB, BADC, DCBA"},
      {Changed("\"address\": 102", "\"address\": 109"),
       "polls[0] (Boiler).rows[1].address: the row's registers are not all within the poll's 100-109"},
      {Changed("\"address\": 100,", "\"address\": 99,"),
       "polls[0] (Boiler).rows[0].address: the row's registers are not all within the poll's 100-109"},
      {Changed("\"scale\": 0.1", "\"scale\": 0"),
       "polls[0] (Boiler).rows[0]: scale must be a number other than 0, offset a number"},
      {Changed("\"scale\": 0.1", "\"scale\": \"0.1\""), "polls[0] (Boiler).rows[0].scale: must be a number"},
      {Changed("\"registers\": 4", "\"registers\": 126"),
       "polls[0] (Boiler).rows[2].registers: 126 is outside 1-125"},
      {Changed("\"type\": \"bit\"", "\"type\": \"int16\""),
       "polls[1] (Relays).rows[0].type: a coil or input row must be of type bit"},
      {Changed("\"type\": \"int16\"", "\"type\": \"bit\""),
       "polls[0] (Boiler).rows[0].type: bit is for coils and inputs (functions 1 and 2)"},
      {Changed("\"name\": \"Relays\", \"slave\": 2", "\"slave\": 0"), "polls[1].slave: 0 is outside 1-247"},  // unnamed: by index
      {Changed("\"enabled\": false", "\"enabled\": \"no\""), "polls[1] (Relays).enabled: must be true or false"},
      {Changed("\"write_multiple\": true", "\"write_multiple\": 1"),
       "polls[0] (Boiler).write_multiple: must be true or false"},
      {Changed("{\"name\": \"Pump\"", "7, {\"name\": \"Pump\""), "polls[1] (Relays).rows[0]: must be an object"},
  };
  for (const Case& c : cases) {
    // Many cases share a message, so the input text is printed with any failure in this iteration.
    SCOPED_TRACE(c.text);
    const WorkspaceRead read = ReadWorkspace(c.text);
    // ASSERT stops at the first case that reads without a problem, because the next line
    // dereferences problem.
    ASSERT_TRUE(read.problem);
    EXPECT_NE(WorkspaceProblemText(*read.problem).find(c.message), std::string::npos)
        << WorkspaceProblemText(*read.problem);
  }
}

// Every cut and every byte changed of a good file is read without a crash:
// either a workspace or a problem that says where.
TEST(WorkspaceFile, SurvivesEveryCutAndEveryByteChanged) {
  const std::string good = kGood;
  for (size_t length = 0; length < good.size(); ++length) {
    const WorkspaceRead read = ReadWorkspace(good.substr(0, length));
    EXPECT_TRUE(read.problem) << length;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    for (const char byte : {'\0', '"', '9', '-', '}', '\xff'}) {
      std::string text = good;
      text[at] = byte;
      const WorkspaceRead read = ReadWorkspace(text);
      if (read.problem) {
        // A changed byte may still give a valid workspace. When it does not, the problem must say
        // what is wrong.
        EXPECT_FALSE(read.problem->what.empty());
      }
    }
  }
}

}  // namespace
}  // namespace qelmor
