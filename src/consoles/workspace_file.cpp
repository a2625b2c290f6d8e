// SPDX-License-Identifier: GPL-3.0-or-later
#include "consoles/workspace_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "codec/utf8.h"
#include "serial/serial_port.h"

namespace qelmor {
namespace {

using Json = nlohmann::json;

// Thrown inside the reader only, caught in ReadWorkspace: the first fault ends the read.
struct Fault {
  // Dotted path of the field at fault, as WorkspaceProblem::where shows it; empty for the whole
  // file.
  std::string where;
  std::string what;
};

// Join("", "port") gives "port" and Join("port", "baud") gives "port.baud", so top-level keys
// carry no leading dot.
std::string Join(const std::string& where, const std::string& key) {
  return where.empty() ? key : where + "." + key;
}

void OnlyKnownKeys(const Json& object, const std::string& where,
                   std::initializer_list<const char*> known) {
  for (const auto& item : object.items()) {
    bool found = false;
    for (const char* key : known) found = found || item.key() == key;
    // Called after the format and version checks in ReadRoot, so a newer file is reported as newer
    // rather than for its unknown fields.
    if (!found) throw Fault{Join(where, item.key()), "is not a field of this version"};
  }
}

const Json& Object(const Json& parent, const char* key, const std::string& where) {
  // Callers check that the key is present before asking for it here.
  const Json& value = parent.at(key);
  if (!value.is_object()) throw Fault{Join(where, key), "must be an object"};
  return value;
}

int64_t Integer(const Json& parent, const char* key, const std::string& where,
                std::optional<int64_t> fallback, int64_t min, int64_t max) {
  if (!parent.contains(key)) {
    if (fallback) return *fallback;
    throw Fault{Join(where, key), "is missing"};
  }
  const Json& value = parent.at(key);
  if (!value.is_number_integer()) throw Fault{Join(where, key), "must be a whole number"};
  // Large positive numbers are held as unsigned, and those above INT64_MAX would not keep their
  // value as int64_t, so they are refused before the conversion.
  if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX}) {
    throw Fault{Join(where, key), "must be within " + std::to_string(min) + "-" + std::to_string(max)};
  }
  const auto number = value.get<int64_t>();
  // The bounds are inclusive: baud 0 against 1-4000000 gives "0 is outside 1-4000000".
  if (number < min || number > max) {
    throw Fault{Join(where, key),
                std::to_string(number) + " is outside " + std::to_string(min) + "-" +
                    std::to_string(max)};
  }
  return number;
}

double Number(const Json& parent, const char* key, const std::string& where, double fallback) {
  if (!parent.contains(key)) return fallback;
  const Json& value = parent.at(key);
  // Whole and fractional numbers are both taken; no range is checked here, and the row's scale is
  // judged later by the poll check.
  if (!value.is_number()) throw Fault{Join(where, key), "must be a number"};
  return value.get<double>();
}

std::string Text(const Json& parent, const char* key, const std::string& where,
                 std::optional<std::string> fallback) {
  if (!parent.contains(key)) {
    if (fallback) return *fallback;
    throw Fault{Join(where, key), "is missing"};
  }
  const Json& value = parent.at(key);
  if (!value.is_string()) throw Fault{Join(where, key), "must be a text"};
  return value.get<std::string>();
}

bool Flag(const Json& parent, const char* key, const std::string& where, bool fallback) {
  if (!parent.contains(key)) return fallback;
  const Json& value = parent.at(key);
  // Only JSON true or false counts; 1 or "true" is refused.
  if (!value.is_boolean()) throw Fault{Join(where, key), "must be true or false"};
  return value.get<bool>();
}

std::string TypeNames() {
  std::string names;
  // Lists each ValueType numbered 0 through kBit, comma-separated, for the message about an
  // unknown type.
  for (int i = 0; i <= static_cast<int>(ValueType::kBit); ++i) {
    if (!names.empty()) names += ", ";
    names += ValueTypeName(static_cast<ValueType>(i));
  }
  return names;
}

WorkspaceLine ReadLine(const Json& root) {
  WorkspaceLine line;
  // A file without "port" keeps every WorkspaceLine default.
  if (!root.contains("port")) return line;
  const Json& port = Object(root, "port", "");
  const std::string where = "port";
  OnlyKnownKeys(port, where,
                {"name", "baud", "parity", "data_bits", "stop_bits", "response_timeout_ms"});
  line.port = Text(port, "name", where, "");
  line.baud = static_cast<unsigned>(Integer(port, "baud", where, 9600, 1, 4'000'000));
  // A baud inside 1-4000000 must also be one of the baud list's rates, so 1234 passes the range
  // but fails here.
  if (BaudIndexOfRate(line.baud) < 0) {
    throw Fault{where + ".baud", std::to_string(line.baud) + " is not a rate of the baud list"};
  }
  const std::string parity = Text(port, "parity", where, "N");
  if (parity != "E" && parity != "O" && parity != "N") {
    throw Fault{where + ".parity", "\"" + parity + "\" is not E, O or N"};
  }
  // Safe to take the first character, since parity is now exactly one of three one-letter strings.
  line.parity = parity[0];
  line.data_bits = static_cast<int>(Integer(port, "data_bits", where, 8, 6, 8));
  line.stop_bits = static_cast<int>(Integer(port, "stop_bits", where, 1, 1, 2));
  line.response_timeout_ms = static_cast<int>(
      Integer(port, "response_timeout_ms", where, 100, kResponseTimeoutRange.min,
              kResponseTimeoutRange.max));
  return line;
}

PollRow ReadRow(const Json& json, const std::string& where) {
  if (!json.is_object()) throw Fault{where, "must be an object"};
  OnlyKnownKeys(json, where,
                {"name", "address", "type", "order", "registers", "scale", "offset", "unit"});
  PollRow row;
  row.name = FromUtf8(Text(json, "name", where, ""));
  // Address and type have no fallback, so a row without them is refused as missing.
  row.address = static_cast<int>(Integer(json, "address", where, std::nullopt, 0, 65535));
  const std::string type = Text(json, "type", where, std::nullopt);
  const auto value_type = ValueTypeOfName(type);
  if (!value_type) {
    throw Fault{where + ".type", "\"" + type + "\" is not one of " + TypeNames()};
  }
  row.format.type = *value_type;
  const std::string order = Text(json, "order", where, "ABCD");
  const auto byte_order = ByteOrderOfName(order);
  if (!byte_order) {
    throw Fault{where + ".order", "\"" + order + "\" is not one of ABCD, CDAB, BADC, DCBA"};
  }
  row.format.order = *byte_order;
  // Only the width is bounded here; whether the count suits the type is found by CheckPoll and
  // reported as kRowFormat.
  row.format.registers = static_cast<int>(Integer(json, "registers", where, 1, 1, 125));
  row.format.scale = Number(json, "scale", where, 1.0);
  row.format.offset = Number(json, "offset", where, 0.0);
  row.format.unit = FromUtf8(Text(json, "unit", where, ""));
  return row;
}

std::string PollWhere(size_t index, const std::string& name) {
  // Index 2 with name "Boiler" gives "polls[2] (Boiler)"; an empty name leaves just "polls[2]".
  std::string where = "polls[" + std::to_string(index) + "]";
  if (!name.empty()) where += " (" + name + ")";
  return where;
}

// What CheckPoll found, as the field it is about.
Fault PollFault(const PollCheck& check, const Poll& poll, const std::string& where) {
  // Built for every problem, but used only by the three row cases, where check.row indexes
  // poll.rows.
  const std::string row = where + ".rows[" + std::to_string(check.row) + "]";
  switch (check.problem) {
    case PollProblem::kNone:
      break;
    case PollProblem::kNotARead:
      return {where + ".function", "must be 1, 2, 3 or 4 (a read)"};
    case PollProblem::kBadSlave:
      return {where + ".slave", std::to_string(poll.slave) + " is outside 1-247"};
    case PollProblem::kBadRequest:
      return {where, ToUtf8(RequestProblemText(check.request, poll.function))};
    case PollProblem::kBadPeriod:
      return {where + ".period_ms", std::to_string(poll.period_ms) + " is outside " +
                                        std::to_string(kMinPollPeriodMs) + "-" +
                                        std::to_string(kMaxPollPeriodMs)};
    case PollProblem::kRowOutside:
      return {row + ".address", "the row's registers are not all within the poll's " +
                                    std::to_string(poll.start) + "-" +
                                    std::to_string(poll.start + poll.quantity - 1)};
    case PollProblem::kRowFormat:
      // The format is checked again here only to choose which of the two messages fits.
      return {row, CheckValueFormat(poll.rows[check.row].format) == ValueFormatProblem::kBadScale
                       ? "scale must be a number other than 0, offset a number"
                       : "registers must be 1, 2 or 4 for hex and bin, 1-125 for ascii"};
    case PollProblem::kRowKind:
      return {row + ".type", ReadsBits(poll) ? "a coil or input row must be of type bit"
                                             : "bit is for coils and inputs (functions 1 and 2)"};
  }
  // kNone gives an empty message; ReadPoll calls this only when the check failed.
  return {where, ""};
}

Poll ReadPoll(const Json& json, size_t index) {
  // Before the poll is known to be an object, its path is the index alone.
  std::string where = PollWhere(index, "");
  if (!json.is_object()) throw Fault{where, "must be an object"};
  Poll poll;
  // The name is read leniently first so that every later fault names the poll; a name that is not
  // a string is refused afterwards by Text.
  const std::string name = json.contains("name") && json["name"].is_string()
                               ? json["name"].get<std::string>()
                               : std::string();
  where = PollWhere(index, name);
  OnlyKnownKeys(json, where,
                {"name", "slave", "function", "start", "quantity", "period_ms", "enabled",
                 "write_multiple", "rows"});
  poll.name = FromUtf8(Text(json, "name", where, ""));
  // These bounds only limit the field; CheckPoll may refuse the slave further, as kBadSlave.
  poll.slave = static_cast<int>(Integer(json, "slave", where, std::nullopt, 0, 255));
  poll.function = static_cast<int>(Integer(json, "function", where, std::nullopt, 1, 4));
  poll.start = static_cast<int>(Integer(json, "start", where, std::nullopt, 0, 65535));
  poll.quantity = static_cast<int>(Integer(json, "quantity", where, std::nullopt, 1, 2000));
  poll.period_ms = static_cast<int>(
      Integer(json, "period_ms", where, 1000, kMinPollPeriodMs, kMaxPollPeriodMs));
  poll.enabled = Flag(json, "enabled", where, true);
  poll.write_multiple = Flag(json, "write_multiple", where, false);
  // Rows are optional; a bad row's path carries its index, such as "polls[0].rows[3]".
  if (json.contains("rows")) {
    const Json& rows = json.at("rows");
    if (!rows.is_array()) throw Fault{where + ".rows", "must be a list"};
    for (size_t i = 0; i < rows.size(); ++i) {
      poll.rows.push_back(ReadRow(rows[i], where + ".rows[" + std::to_string(i) + "]"));
    }
  }
  // Cross-field checks come after every field is read, so a fault in a single field is reported
  // before a fault in the poll as a whole.
  const PollCheck check = CheckPoll(poll);
  if (!check.ok()) throw PollFault(check, poll, where);
  return poll;
}

Workspace ReadRoot(const Json& root) {
  if (!root.is_object()) throw Fault{"", "is not a workspace (not a JSON object)"};
  // A missing format reads as the empty fallback and fails this same comparison.
  if (Text(root, "format", "", "") != "qelmor-workspace") {
    throw Fault{"format", "is not \"qelmor-workspace\": not a qelmor workspace"};
  }
  const int64_t version =
      Integer(root, "version", "", std::nullopt, 1, std::numeric_limits<int32_t>::max());
  // The version check comes before the key check, so fields added by a later version show up as a
  // version message.
  if (version > kWorkspaceVersion) {
    throw Fault{"version", std::to_string(version) + " is newer than this qelmor reads (" +
                               std::to_string(kWorkspaceVersion) + ")"};
  }
  OnlyKnownKeys(root, "", {"format", "version", "port", "one_based_addresses", "polls"});
  Workspace workspace;
  workspace.line = ReadLine(root);
  workspace.one_based_addresses = Flag(root, "one_based_addresses", "", false);
  // The list may be empty but must be present.
  if (!root.contains("polls")) throw Fault{"polls", "is missing"};
  const Json& polls = root.at("polls");
  if (!polls.is_array()) throw Fault{"polls", "must be a list"};
  // The first bad poll throws and ends the read.
  for (size_t i = 0; i < polls.size(); ++i) workspace.polls.push_back(ReadPoll(polls[i], i));
  return workspace;
}

}  // namespace

WorkspaceRead ReadWorkspace(std::string_view text) {
  WorkspaceRead read;
  Json root;
  try {
    // A parse error is reported against the whole file, with the byte offset the parser gives.
    root = Json::parse(text);
  } catch (const Json::parse_error& error) {
    read.problem =
        WorkspaceProblem{"", "is not valid JSON (at byte " + std::to_string(error.byte) + ")"};
    return read;
  }
  // On a Fault the workspace stays default-constructed and only the problem is set.
  try {
    read.workspace = ReadRoot(root);
  } catch (const Fault& fault) {
    read.problem = WorkspaceProblem{fault.where, fault.what};
  }
  return read;
}

std::string WriteWorkspace(const Workspace& workspace) {
  Json root;
  root["format"] = "qelmor-workspace";
  root["version"] = kWorkspaceVersion;
  const WorkspaceLine& line = workspace.line;
  root["port"] = {{"name", line.port},
                  {"baud", line.baud},
                  {"parity", std::string(1, line.parity)},
                  {"data_bits", line.data_bits},
                  {"stop_bits", line.stop_bits},
                  {"response_timeout_ms", line.response_timeout_ms}};
  root["one_based_addresses"] = workspace.one_based_addresses;
  Json polls = Json::array();
  for (const Poll& poll : workspace.polls) {
    Json rows = Json::array();
    for (const PollRow& row : poll.rows) {
      Json json{{"name", ToUtf8(row.name)},
                {"address", row.address},
                {"type", ValueTypeName(row.format.type)},
                {"order", ByteOrderName(row.format.order)}};
      const ValueType type = row.format.type;
      // The register count is written only for hex, binary and ascii rows; other rows read it back
      // as the default 1.
      if (type == ValueType::kHex || type == ValueType::kBinary || type == ValueType::kAscii) {
        json["registers"] = row.format.registers;
      }
      // Scale, offset and unit are written only for numeric types; an omitted field reads back as
      // 1.0, 0.0 or "".
      if (IsNumericType(type)) {
        json["scale"] = row.format.scale;
        json["offset"] = row.format.offset;
        json["unit"] = ToUtf8(row.format.unit);
      }
      rows.push_back(json);
    }
    polls.push_back({{"name", ToUtf8(poll.name)},
                     {"slave", poll.slave},
                     {"function", poll.function},
                     {"start", poll.start},
                     {"quantity", poll.quantity},
                     {"period_ms", poll.period_ms},
                     {"enabled", poll.enabled},
                     {"write_multiple", poll.write_multiple},
                     {"rows", rows}});
  }
  root["polls"] = polls;
  // Indented by two spaces; non-ASCII text is written as UTF-8 rather than escaped, and invalid
  // UTF-8 is replaced instead of throwing; a trailing newline ends the file.
  return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string WorkspaceProblemText(const WorkspaceProblem& problem) {
  // An empty where reads as a sentence about the file, such as "the file is not valid JSON (at
  // byte 5)".
  return problem.where.empty() ? "the file " + problem.what : problem.where + ": " + problem.what;
}

}  // namespace qelmor
