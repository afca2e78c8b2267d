// repo list, repo export and repo import: the tables of the model repository as text
// and JSON, so that models can be inspected and scripted.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>

#include "base/Text.h"
#include "cli/Cli.h"
#include "base/OutputFile.h"
#include "document/DocumentFile.h"
#include "base/Json.h"
#include "repository/Repository.h"

namespace sq::cli {
namespace {

// Moves whole tables between the model repository and text or JSON. Listing and exporting both
// read through ReadAll and share WriteRecordsJson, while importing turns each item of a JSON array
// into a record with RecordFromJson and then adds them all in one transaction. The table
// definition drives both directions: the values of a record stand in the order of def.columns, so
// value c belongs to column c. The master index can be listed and exported, but it is refused as
// the target of an import.
const CTableDef& TableOrFail(const std::string& name, bool allowIndex) {
    const CTableDef* def = FindTableDef(name);
    if (def && (allowIndex || def->name != MasterIndexTable().name)) return *def;
    std::string known;
    for (const auto& t : RepositoryTables()) known += (known.empty() ? "" : ", ") + t.name;
    if (allowIndex) known += ", " + MasterIndexTable().name;
    throw CCliError{"unknown table " + Quoted(name) + " (tables: " + known + ")", 2};
}

std::vector<CRecord> ReadAll(CRepository& repo, const CTableDef& def) {
    CTableSet set(repo, def);
    CConsoleSink sink;
    if (!set.Open(sink)) throw CCliError{"the table " + def.name + " could not be opened"};
    return set.Walk();
}

// Writes the columns under the names that RecordFromJson looks up, so an exported array has the
// shape an import expects. A table without records gives an empty array.
void WriteRecordsJson(CJson& j, const CTableDef& def, const std::vector<CRecord>& records) {
    j.BeginArray();
    for (const auto& r : records) {
        j.BeginObject();
        for (size_t c = 0; c < def.columns.size(); ++c) {
            j.Key(def.columns[c].name);
            switch (def.columns[c].type) {
            case CColumnType::Long:
            case CColumnType::Short: j.Value(r.Int(c)); break;
            case CColumnType::Single: j.Value(static_cast<float>(r.Real(c))); break;
            case CColumnType::Double: j.Value(r.Real(c)); break;
            case CColumnType::Text:
            case CColumnType::Memo: j.Value(r.Text(c)); break;
            }
        }
        j.EndObject();
    }
    j.EndArray();
}

// Text output keeps one record per line: tabs, line ends and backslashes in texts
// are written as \t, \n, \r and \\, other control characters and stray bytes as \xNN.
std::string Plain(const std::string& s) {
    // The backslash is doubled in the same pass that writes the other escapes, so the two can be
    // told apart: a tab becomes \t, while a backslash followed by the letter t becomes \\t. This
    // pass must come before EscapeForMessage, or the backslashes of its \xNN would be doubled as
    // well.
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    // Other controls and bytes that are not UTF-8 as \xNN, as in every message.
    return EscapeForMessage(out, /*keepLineBreaks=*/true);
}

int RunList(const CArgs& a) {
    const CTableDef& def = TableOrFail(Positional(a, 0, "table"), true);
    // Listing creates the repository when there is none, whereas export opens it in the mode for
    // an existing one.
    auto repo = OpenRepository(CRepository::OpenMode::CreateIfMissing);
    auto records = ReadAll(*repo, def);
    if (a.Has("--json")) {
        CJson j(std::cout);
        WriteRecordsJson(j, def, records);
        std::cout << "\n";
        return 0;
    }
    // The heading line is printed before the records, so an empty table still shows its columns.
    for (size_t c = 0; c < def.columns.size(); ++c) std::cout << (c ? "\t" : "") << def.columns[c].name;
    std::cout << "\n";
    for (const auto& r : records) {
        for (size_t c = 0; c < def.columns.size(); ++c) {
            if (c) std::cout << "\t";
            CColumnType t = def.columns[c].type;
            if (IsIntegerType(t)) {
                std::cout << r.Int(c);
            } else if (IsTextType(t)) {
                std::cout << Plain(r.Text(c));
            } else {
                // The number is formatted by CJson in a stream of its own, because std::cout would
                // by default cut it to six significant digits.
                std::ostringstream os;
                CJson(os).Value(t == CColumnType::Single ? static_cast<double>(static_cast<float>(r.Real(c))) : r.Real(c));
                std::cout << os.str();
            }
        }
        std::cout << "\n";
    }
    return 0;
}

int RunExport(const CArgs& a) {
    const CTableDef& def = TableOrFail(Positional(a, 0, "table"), true);
    std::string out = Required(a, "-o");
    auto repo = OpenRepository(CRepository::OpenMode::Existing);
    auto records = ReadAll(*repo, def);
    // The whole text is built in memory before the output file is touched, so a failure while
    // reading the table leaves an earlier export as it was. The span passed on below only points
    // into text, which must therefore outlive the write.
    std::ostringstream os;
    CJson j(os);
    WriteRecordsJson(j, def, records);
    os << "\n";
    std::string text = os.str();
    std::string error;
    if (!WriteFileAtomically(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                             error))
        throw CCliError{error};
    std::cerr << records.size() << " records of " << def.name << " written to " << Shown(out) << "\n";
    return 0;
}

// One JSON object as a record of the table; throws CCliError naming the record and
// column at fault.
CRecord RecordFromJson(const CTableDef& def, const CJsonValue& obj, size_t index, bool keepId) {
    std::string where = "record " + std::to_string(index + 1);
    if (obj.type != CJsonValue::Type::Object) throw CCliError{where + ": expected an object, found " + obj.TypeName()};
    // Unknown keys are refused before the columns are read; otherwise a misspelled column would
    // count as missing and silently get its default value.
    for (const auto& m : obj.members)
        if (def.ColumnIndex(m.key) < 0) throw CCliError{where + ": the table " + def.name + " has no column " + Quoted(m.key)};
    CRecord r;
    // The loop follows the table's columns and not the members of the object, so the order of keys
    // in the file does not matter. Each pass appends exactly one value or throws; skipping one
    // would shift the later values into the wrong columns.
    for (const auto& col : def.columns) {
        const CJsonValue* v = obj.Find(col.name);
        std::string at = where + ", column " + col.name + ": ";
        // Without --keep-ids an ID in the file is ignored, not even checked for its type, and 0
        // holds its place.
        if (col.name == "ID" && !keepId) {
            r.values.emplace_back(int64_t{0});
            continue;
        }
        if (!v) {
            if (col.name == "ID") throw CCliError{at + "an ID is needed with --keep-ids"};
            // A column left out of the object gets an empty text or a zero of the column's kind.
            if (IsTextType(col.type))
                r.values.emplace_back(std::string());
            else if (IsIntegerType(col.type))
                r.values.emplace_back(int64_t{0});
            else
                r.values.emplace_back(0.0);
            continue;
        }
        if (IsTextType(col.type)) {
            if (v->type != CJsonValue::Type::String) throw CCliError{at + "expected a string, found " + v->TypeName()};
            // The limit counts bytes, so a letter that takes two bytes in UTF-8 counts twice.
            if (IsRecordNameColumn(col.name) && v->text.size() > kMaxNameBytes)
                throw CCliError{at + "the text is longer than " + std::to_string(kMaxNameBytes) + " bytes"};
            r.values.emplace_back(v->text);
        } else if (IsIntegerType(col.type)) {
            int64_t x = 0;
            if (!v->AsInteger(x)) throw CCliError{at + "expected a whole number, found " + (v->type == CJsonValue::Type::Number ? Shown(v->text) : v->TypeName())};
            // A Short column takes -32768 to 32767 and the other integer columns take the 32-bit
            // range, so 40000 is refused in a Short column and accepted in a Long one.
            int64_t lo = col.type == CColumnType::Short ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
            int64_t hi = col.type == CColumnType::Short ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
            // A kept ID leaves room for the next automatic one, which must still be a
            // 32-bit number.
            if (col.name == "ID") {
                // This is reached only with --keep-ids, since the ID was skipped above otherwise.
                // The range becomes 1 to 2147483646.
                lo = 1;
                hi = std::numeric_limits<int32_t>::max() - 1;
            }
            if (x < lo || x > hi) throw CCliError{at + Shown(v->text) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
            r.values.emplace_back(x);
        } else {
            if (v->type != CJsonValue::Type::Number) throw CCliError{at + "expected a number, found " + v->TypeName()};
            // A number can be finite as a double and still overflow a single: 1e39 passes the JSON
            // parser but becomes infinity here. Mere loss of digits is not refused.
            if (col.type == CColumnType::Single && !std::isfinite(static_cast<float>(v->number)))
                throw CCliError{at + Shown(v->text) + " is outside the range of a single-precision number"};
            r.values.emplace_back(v->number);
        }
    }
    return r;
}

// Reads and converts the whole file before the repository is opened, so a fault in the last record
// is found before a missing repository would be created or an existing one changed.
int RunImport(const CArgs& a) {
    const CTableDef& def = TableOrFail(Positional(a, 0, "table"), false);
    const std::string& file = Positional(a, 1, "JSON file");
    const bool keepId = a.Has("--keep-ids");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) throw CCliError{Shown(file) + ": " + error};
    CJsonValue root;
    if (!ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), root, error))
        throw CCliError{Shown(file) + ": " + error};
    if (root.type != CJsonValue::Type::Array) throw CCliError{Shown(file) + ": expected an array of records"};

    std::vector<CRecord> records;
    // RecordFromJson knows only the number of the record, so the file name is put in front of its
    // message here.
    try {
        for (size_t i = 0; i < root.items.size(); ++i) records.push_back(RecordFromJson(def, root.items[i], i, keepId));
    } catch (const CCliError& e) {
        throw CCliError{Shown(file) + ": " + e.text};
    }

    auto repo = OpenRepository(CRepository::OpenMode::CreateIfMissing);
    // A damaged file is not written to: the import could only spread the damage.
    if (std::string damage = repo->CheckIntegrity(); !damage.empty())
        throw CCliError{"the repository " + Shown(repo->Path()) + " failed its integrity check (" + damage +
                        "); nothing was imported"};
    CTableSet set(*repo, def);
    CConsoleSink sink;
    if (!set.Open(sink)) throw CCliError{"the table " + def.name + " could not be opened"};
    std::vector<int64_t> ids;
    try {
        // The checks and the additions share one transaction, and Commit is reached only after the
        // last record has been added. The catch below turns database errors into a CCliError; the
        // duplicate-name and duplicate-ID faults are CCliErrors already and pass it by.
        CSqliteTransaction tx(repo->Database());
        // Names identify models: a name already in the table, or twice in the file, is
        // refused, and so is an ID in use with --keep-ids.
        const int nameCol = def.NameColumn(), idCol = def.IdColumn();
        // These sets find repeats within the file. The lookups in the table cannot, because
        // nothing is added until the checking loop has ended.
        std::set<std::string> names;
        std::set<int64_t> keptIds;
        for (size_t i = 0; i < records.size(); ++i) {
            std::string where = Shown(file) + ": record " + std::to_string(i + 1) + ": ";
            if (nameCol >= 0) {
                std::string n = records[i].Text(static_cast<size_t>(nameCol));
                if (!names.insert(n).second || set.FindByName(n))
                    throw CCliError{where + "a record named " + Quoted(n) + " is already in " + def.name};
            }
            if (keepId) {
                int64_t id = records[i].Int(static_cast<size_t>(idCol));
                if (!keptIds.insert(id).second || set.FindById(id))
                    throw CCliError{where + "the ID " + std::to_string(id) + " is already in " + def.name};
            }
        }
        // The IDs are collected in the order of the file, so the first ID printed belongs to the
        // first record. They go to standard output and the count to standard error, which lets a
        // script read the IDs alone.
        for (const auto& r : records) ids.push_back(set.Add(r, keepId));
        tx.Commit();
    } catch (const CRepositoryError& e) {
        throw CCliError{std::string("the repository could not be written: ") + e.what()};
    }
    if (a.Has("--json")) {
        CJson j(std::cout);
        j.BeginObject().Key("table").Value(def.name).Key("ids").BeginArray();
        for (auto id : ids) j.Value(id);
        j.EndArray().EndObject();
        std::cout << "\n";
    } else {
        for (auto id : ids) std::cout << id << "\n";
    }
    std::cerr << ids.size() << " records imported into " << def.name << "\n";
    return 0;
}

// The list in braces names the options that take a value. Flags such as --json and --keep-ids are
// read with Has and do not appear in it.
CCommandRegistrar list{{"repo list", "TABLE [--json]", {}, RunList}};
CCommandRegistrar exportCmd{{"repo export", "TABLE -o FILE.json", {"-o"}, RunExport}};
CCommandRegistrar importCmd{{"repo import", "TABLE FILE.json [--keep-ids] [--json]", {}, RunImport}};

}  // namespace
}  // namespace sq::cli
