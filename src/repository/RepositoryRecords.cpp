/*
 * Turns loosely typed field values into numbers and text, and serves the table definitions that
 * give those values their column order. Conversions never fail: a value of the wrong kind, or a
 * column past the end of a record, reads as zero or empty text. The unpacker builds on them,
 * taking values by position, and the definitions come from the same Exchange functions, so both
 * follow one order.
 */
#include "repository/RepositoryRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sq {

bool IsLaterColumn(const std::string& table, const std::string& column) {
    if (table != "BSpectraModels") return false;
    // "Tst" k ("Iso" | "Err") j with 1 <= k < j <= 5.
    if (column.size() != 8 || column.compare(0, 3, "Tst") != 0) return false;
    const std::string kind = column.substr(4, 3);
    const int k = column[3] - '0', j = column[7] - '0';
    // Tst2Iso4 passes (2 < 4), Tst4Iso2 does not. The joint bounds also reject any non-digit
    // character, since it lies outside 0 to 9 after the subtraction.
    return (kind == "Iso" || kind == "Err") && k >= 1 && j <= 5 && k < j;
}

int CTableDef::ColumnIndex(const std::string& column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column) return static_cast<int>(i);
    return -1;
}

bool IsTextType(CColumnType t) { return t == CColumnType::Text || t == CColumnType::Memo; }
bool IsIntegerType(CColumnType t) { return t == CColumnType::Long || t == CColumnType::Short; }

const char* ColumnTypeName(CColumnType t) {
    switch (t) {
    case CColumnType::Long: return "Long";
    case CColumnType::Short: return "Short";
    case CColumnType::Single: return "Single";
    case CColumnType::Double: return "Double";
    case CColumnType::Text: return "Text";
    case CColumnType::Memo: return "Memo";
    }
    return "";
}

int64_t FieldInt(const CFieldValue& v) {
    if (auto p = std::get_if<int64_t>(&v)) return *p;
    if (auto p = std::get_if<double>(&v)) {
        // Must precede the clamp, which would let NaN through to llround and turn an infinity into
        // a huge number.
        if (!std::isfinite(*p)) return 0;
        // The limits sit just inside the int64_t range, so llround cannot overflow. Halves round
        // away from zero: 2.5 gives 3, -2.5 gives -3.
        return static_cast<int64_t>(std::llround(std::clamp(*p, -9.2e18, 9.2e18)));
    }
    return 0;
}

double FieldReal(const CFieldValue& v) {
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
    return 0.0;
}

std::string FieldText(const CFieldValue& v) {
    if (auto p = std::get_if<std::string>(&v)) return *p;
    return {};
}

// An index of -1 from ColumnIndex becomes the largest size_t here, so an absent column also reads
// as 0.
int64_t CRecord::Int(size_t column) const { return column < values.size() ? FieldInt(values[column]) : 0; }
double CRecord::Real(size_t column) const { return column < values.size() ? FieldReal(values[column]) : 0.0; }
std::string CRecord::Text(size_t column) const { return column < values.size() ? FieldText(values[column]) : std::string(); }

void CRecordUnpacker::Long(const std::string&, int32_t& v) {
    int64_t x = record.Int(next++);
    v = static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

void CRecordUnpacker::Short(const std::string&, int16_t& v) {
    int64_t x = record.Int(next++);
    // A stored 40000 becomes 32767 instead of wrapping to a negative number.
    v = static_cast<int16_t>(std::clamp<int64_t>(x, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

const std::vector<CTableDef>& RepositoryTables() {
    // Built once, on the first call, and kept until the program ends, so pointers handed out by
    // FindTableDef stay valid and are not the caller's to free.
    static const std::vector<CTableDef> tables = {
        TableDefOf<CBSpectraModelsRecord>(), TableDefOf<CCBLModelsRecord>(),       TableDefOf<CSpectraWindowsRecord>(),
        TableDefOf<CWSpectraModelsRecord>(), TableDefOf<CGraphicalModelsRecord>(), TableDefOf<CEquationModelsRecord>(),
        TableDefOf<CFormulaLogRecord>(),     TableDefOf<CTemplatesRecord>(),       TableDefOf<CTraceTemplatesRecord>(),
        TableDefOf<CCurveFamiliesRecord>(),
    };
    return tables;
}

const CTableDef& MasterIndexTable() {
    static const CTableDef def = TableDefOf<CMasterIndexRecord>();
    return def;
}

const CTableDef* FindTableDef(const std::string& name) {
    for (const auto& t : RepositoryTables())
        if (t.name == name) return &t;
    if (name == MasterIndexTable().name) return &MasterIndexTable();
    return nullptr;
}

}  // namespace sq
