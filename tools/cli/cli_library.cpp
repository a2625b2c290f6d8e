// SPDX-License-Identifier: GPL-3.0-or-later
// qelmor-cli library dump / library build / prepare: command library files
// as JSON, and a library command prepared as the library tree would.

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <string>

#include "codec/typed_number.h"
#include "codec/typed_number_refusal.h"
#include "codec/utf8.h"
#include "consoles/exit_codes.h"
#include "command_registry.h"
#include "library/file_bytes.h"
#include "library/library_reader.h"
#include "library/library_writer.h"
#include "library/option_list.h"
#include "library/prepare_command.h"

namespace qelmor::cli {
namespace {

using nlohmann::ordered_json;

// A linear search of kLibraryFields by name; nullptr when nothing matches, which IntField and
// TextField pass on.
const LibraryField* FieldNamed(const std::string& name) {
  for (const LibraryField& field : kLibraryFields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Gives a pointer into r only for a field with a number member; a text field's name yields nullptr
// here, so LibraryFromJson falls through to TextField.
int32_t* IntField(LibraryRecord& r, const std::string& name) {
  const LibraryField* field = FieldNamed(name);
  return field && field->number ? &(r.*field->number) : nullptr;
}

std::u16string* TextField(LibraryRecord& r, const std::string& name) {
  const LibraryField* field = FieldNamed(name);
  return field && field->text ? &(r.*field->text) : nullptr;
}

// Fields go out in kLibraryFields order, and ordered_json keeps insertion order, so dump's keys
// appear in the table's order; a field without a number member is written as text.
ordered_json RecordJson(const LibraryRecord& r) {
  ordered_json json = ordered_json::object();
  for (const LibraryField& field : kLibraryFields) {
    if (field.number) {
      json[field.name] = r.*field.number;
    } else {
      json[field.name] = ToUtf8(r.*field.text);
    }
  }
  return json;
}

// Prints the reader's message with the path and returns nullopt; each caller turns that into
// kUsage.
std::optional<LibraryFile> LoadOrReport(const std::string& path) {
  LibraryReadResult result = ReadLibraryFile(path);
  if (!result) {
    std::cerr << path << ": not a readable command library: " << result.error.Message() << "\n";
    return std::nullopt;
  }
  return std::move(result.library);
}

// Prints the header, then one object per record in file order, indented by two spaces.
int RunDump(const std::string& path) {
  std::optional<LibraryFile> library = LoadOrReport(path);
  if (!library) return exit_code::kUsage;
  ordered_json out;
  out["header"] = ToUtf8(library->header);
  out["records"] = ordered_json::array();
  for (const LibraryRecord& r : library->records) out["records"].push_back(RecordJson(r));
  std::cout << out.dump(2) << "\n";
  return exit_code::kOk;
}

// Missing fields are 0 or empty; an unknown field is refused so that a typo
// does not silently drop a value.
std::optional<LibraryFile> LibraryFromJson(const ordered_json& in, std::string& error) {
  // Only an object holding a records array is taken; anything else fails before any record is
  // read.
  if (!in.is_object() || !in.contains("records") || !in["records"].is_array()) {
    error = "the top level must be an object with a \"records\" array";
    return std::nullopt;
  }
  LibraryFile library;
  // A header that is not a string fails the first test and lands in the error branch, so it is
  // reported as malformed rather than dropped.
  for (const auto& [key, value] : in.items()) {
    if (key == "header" && value.is_string()) {
      library.header = FromUtf8(value.get<std::string>());
    } else if (key != "records") {
      error = "unknown or malformed top-level field \"" + key + "\"";
      return std::nullopt;
    }
  }
  // Counts records from 1, for both the error messages and the default id.
  int number = 0;
  for (const ordered_json& item : in["records"]) {
    ++number;
    const std::string where = "record " + std::to_string(number);
    if (!item.is_object()) {
      error = where + " is not an object";
      return std::nullopt;
    }
    LibraryRecord r;
    // The position is the default id; an id key in the record, read in the loop below, takes its
    // place.
    r.id = number;
    for (const auto& [key, value] : item.items()) {
      if (int32_t* field = IntField(r, key)) {
        // The range is tested on a 64-bit read first, so a value such as 4294967296 is refused
        // instead of being cut to 32 bits.
        if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
            value.get<int64_t>() > INT32_MAX) {
          error = where + ": \"" + key + "\" must be a 32-bit integer";
          return std::nullopt;
        }
        *field = value.get<int32_t>();
      } else if (std::u16string* text = TextField(r, key)) {
        if (!value.is_string()) {
          error = where + ": \"" + key + "\" must be a string";
          return std::nullopt;
        }
        *text = FromUtf8(value.get<std::string>());
      } else {
        error = where + ": unknown field \"" + key + "\"";
        return std::nullopt;
      }
    }
    library.records.push_back(std::move(r));
  }
  return library;
}

int RunBuild(const std::string& json_path, const std::string& out_path, bool ansi) {
  std::string error;
  const std::optional<std::vector<uint8_t>> text = ReadFileBytes(json_path, error);
  if (!text) {
    std::cerr << error << "\n";
    return exit_code::kUsage;
  }
  // With exceptions off, bad JSON gives a discarded value instead of throwing, and it is reported
  // as not valid JSON.
  ordered_json in = ordered_json::parse(text->begin(), text->end(), nullptr, false);
  if (in.is_discarded()) {
    std::cerr << json_path << ": not valid JSON\n";
    return exit_code::kUsage;
  }
  std::optional<LibraryFile> library = LibraryFromJson(in, error);
  if (!library) {
    std::cerr << json_path << ": " << error << "\n";
    return exit_code::kUsage;
  }
  // --ansi chooses the 8-bit string form; without it strings are written wide.
  if (!WriteLibraryFile(out_path, *library, ansi ? StringForm::Ansi : StringForm::Wide, error)) {
    std::cerr << error << "\n";
    return exit_code::kUsage;
  }
  return exit_code::kOk;
}

// The defaults are the dialog answers given when OK is pressed at once: slave and new address 01,
// baud index 2 (9600 in the option's help); an absent value means the record's own.
struct PrepareArgs {
  std::string file;
  int id = 0;
  std::string slave = "01";
  std::optional<std::string> value;
  int choice = 0;
  std::string new_address = "01";
  int baud_index = 2;
};

int RunPrepare(const PrepareArgs& args) {
  // The slave is parsed as hex before the library is read, so a bad --slave such as 100 (above
  // 0xFF) exits kUsage without touching the file, its range shown with two digits.
  const TypedNumber slave = ParseTypedNumber(FromUtf8(args.slave), 16, 0, 0xFF);
  if (!slave.ok()) {
    std::cerr << "--slave " << args.slave << ": "
              << ToUtf8(TypedNumberRefusal(slave.problem, RangeText(0, 0xFF, 16, 2))) << "\n";
    return exit_code::kUsage;
  }
  std::optional<LibraryFile> library = LoadOrReport(args.file);
  if (!library) return exit_code::kUsage;
  // FindRecord looks the record up by id; when it finds none, the library's record count is
  // printed to help pick a valid id.
  const LibraryRecord* record = FindRecord(library->records, args.id);
  if (!record) {
    std::cerr << "no record " << args.id << ": the library holds " << library->records.size()
              << " records\n";
    return exit_code::kNothing;
  }
  // PlanDialog decides whether the record prepares anything; a record that does not exits kNothing
  // with its level, protocol and dialog kind.
  const DialogPlan plan = PlanDialog(*record);
  if (!plan.prepares) {
    std::cerr << "record " << args.id << " prepares nothing (level " << record->level
              << ", protocol " << record->protocol << ", dialog kind " << record->dialog_kind
              << ")\n";
    return exit_code::kNothing;
  }
  DialogAnswer answer;
  answer.new_address = FromUtf8(args.new_address);
  answer.baud_index = args.baud_index;
  // Without --value the plan's value is used, as the dialog shows it before any edit.
  answer.value = args.value ? FromUtf8(*args.value) : plan.value;
  if (plan.dialog == LibraryDialog::kChoice) {
    const std::vector<std::u16string> entries = SplitOptionList(plan.options);
    // The index is checked only when the record lists options: with 3 entries 0 to 2 are taken and
    // --choice 3 is refused as 0 to 2; an empty list passes the index on unchecked.
    if (!entries.empty() && (args.choice < 0 || args.choice >= static_cast<int>(entries.size()))) {
      std::cerr << "--choice " << args.choice << ": the record offers " << entries.size()
                << " options (0 to " << entries.size() - 1 << ")\n";
      return exit_code::kUsage;
    }
    answer.choice = OptionCodeAt(entries, args.choice);
  }

  // The cast is safe in range, as the slave was limited to 0..0xFF above.
  const PreparedCommand prepared = PrepareCommand(*record, static_cast<int>(slave.value), answer);
  if (!prepared.refusal.empty()) {
    std::cerr << "record " << args.id << ": " << ToUtf8(prepared.refusal) << "\n";
    return exit_code::kUsage;
  }
  // A character command is printed as one line and needs no request.
  if (prepared.kind == PreparedCommand::Kind::Character) {
    std::cout << ToUtf8(prepared.command) << "\n";
    return exit_code::kOk;
  }
  // A Modbus record can still give no request or an empty frame; both exit kNothing, naming the
  // data type or the function code.
  if (!prepared.request) {
    std::cerr << "record " << args.id << ": data type " << DataTypeDigit(record->params)
              << " builds no request (reply format " << prepared.reply_format << ")\n";
    return exit_code::kNothing;
  }
  if (prepared.request->frame.empty()) {
    std::cerr << "record " << args.id << ": function code " << record->function_code
              << " builds no request (reply format " << prepared.reply_format << ")\n";
    return exit_code::kNothing;
  }
  // The frame and the reply-format index go on two lines, so a script can read each with one line
  // read.
  std::cout << ToUtf8(prepared.request->frame) << "\n" << prepared.reply_format << "\n";
  return exit_code::kOk;
}

void AddLibraryCommands(CLI::App& app, std::vector<Command>& commands) {
  CLI::App* library = app.add_subcommand(
      "library", "Command library files (.cfl): show one as JSON, or write one from JSON.");
  // Exactly one of dump or build must follow library, otherwise parsing fails.
  library->require_subcommand(1);

  // These statics outlive this function, as the options bind to them and the lambdas read them
  // after parsing.
  static std::string dump_file;
  CLI::App* dump = library->add_subcommand(
      "dump",
      "Print the library's header and every record as JSON: {\"header\": ..., \"records\": "
      "[{\"id\", \"protocol\", \"level\", \"parent\", \"label\", \"command\", \"dialog_kind\", "
      "\"start_address\", \"function_code\", \"quantity\", \"value\", \"radix\", \"params\"}]}. "
      "A file that cannot be read to its last record exits 2 with the byte offset and record "
      "number of the fault.");
  dump->add_option("FILE", dump_file, "the .cfl file")->required();
  commands.push_back({dump, [] { return RunDump(dump_file); }});

  static std::string build_json;
  static std::string build_out;
  static bool build_ansi = false;
  CLI::App* build = library->add_subcommand(
      "build",
      "Write a library from JSON in the form that dump prints. Missing fields are 0 or empty "
      "(a missing id is the record's position); unknown fields are refused. Strings are "
      "written as wide text unless --ansi is given.");
  build->add_option("JSON", build_json, "the JSON file")->required();
  build->add_option("OUT", build_out, "the .cfl file to write")->required();
  build->add_flag("--ansi", build_ansi,
                  "write strings as 8-bit GBK text where they have a GBK form, else wide");
  commands.push_back({build, [] { return RunBuild(build_json, build_out, build_ansi); }});

  static PrepareArgs prepare;
  CLI::App* prep = app.add_subcommand(
      "prepare",
      "Prepare library command ID as a double-click in the library tree does, without "
      "sending it. Prints the character command, or the Modbus request frame and on a second "
      "line the reply-format index. The dialog answers default to what each dialog offers "
      "when OK is pressed at once. Exits 1 when the record prepares nothing (not level 3, no "
      "such id, a data type or function code that builds no request), 2 when the slave address, "
      "the new address or the value is outside what the command takes.");
  prep->add_option("FILE", prepare.file, "the .cfl file")->required();
  // No check here: an id with no record is reported by RunPrepare with the record count.
  prep->add_option("ID", prepare.id, "the record's id (1-based position)")->required();
  prep->add_option("--slave", prepare.slave, "slave address in hexadecimal, 00 to FF (default 01)");
  prep->add_option("--value", prepare.value,
                   "value dialog: the value (default: the record's value in [ ])");
  prep->add_option("--choice", prepare.choice, "option dialog: entry index (default 0)");
  prep->add_option("--new-address", prepare.new_address,
                   "address dialog: the new address (default 01)");
  // The range check keeps the index within the seven rates listed.
  prep->add_option("--baud-index", prepare.baud_index,
                   "address dialog: 0 2400, 1 4800, 2 9600 (default), 3 19200, 4 38400, "
                   "5 57600, 6 115200")
      ->check(CLI::Range(0, 6));
  commands.push_back({prep, [] { return RunPrepare(prepare); }});
}

// Constructed before main runs, with AddLibraryCommands as its argument.
const Registration kRegistration(AddLibraryCommands);

}  // namespace
}  // namespace qelmor::cli
