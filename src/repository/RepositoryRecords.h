#pragma once
// The tables of the model repository: column types, table definitions, the generic
// record, and one typed record per table whose Exchange function lists the columns
// in binding order. The table definitions are derived from these Exchange functions,
// so each column name is written exactly once.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sq {

// Long: 32-bit integer; Short: 16-bit integer; Single: 32-bit float; Double: 64-bit
// float; Text: short text (255 characters in the bindings); Memo: long text (basis
// spectra, at least 20,000 characters).
enum class CColumnType { Long, Short, Single, Double, Text, Memo };

struct CColumnDef {
    std::string name;
    CColumnType type;
};

struct CTableDef {
    std::string name;
    std::vector<CColumnDef> columns;  // binding order
    int ColumnIndex(const std::string& column) const;  // -1 when absent
    int IdColumn() const { return ColumnIndex("ID"); }
    int NameColumn() const { return ColumnIndex("Name"); }
};

// Columns that later versions of the program added to a table (BSpectraModels: the
// concentrations Tst{k}Iso{j} and errors Tst{k}Err{j} of isotopes j > k). A repository
// made before them lacks them: they are added when the table is opened for writing,
// and read as 0 from a repository opened read-only.
bool IsLaterColumn(const std::string& table, const std::string& column);

bool IsTextType(CColumnType t);
bool IsIntegerType(CColumnType t);
const char* ColumnTypeName(CColumnType t);  // "Long", "Short", ...

// One value per column of its table, in the table's column order: integers for
// Long and Short, doubles for Single and Double, strings for Text and Memo.
using CFieldValue = std::variant<int64_t, double, std::string>;
// A value read as another kind: numbers convert (rounded, saturated), a text is 0 as
// a number and a number "" as a text.
int64_t FieldInt(const CFieldValue& v);
double FieldReal(const CFieldValue& v);
std::string FieldText(const CFieldValue& v);

struct CRecord {
    std::vector<CFieldValue> values;
    int64_t Int(size_t column) const;
    double Real(size_t column) const;
    std::string Text(size_t column) const;
};

// ---- typed records -----------------------------------------------------------------
// X offers Long(name, int32_t&), Short(name, int16_t&), Single(name, float&),
// Double(name, double&), Text(name, std::string&), Memo(name, std::string&).

inline std::string ColumnName(const char* a, int i, const char* b = "", int j = 0) {
    std::string s = a + std::to_string(i) + b;
    if (j > 0) s += std::to_string(j);
    return s;
}

struct CBSpectraModelsRecord {
    static constexpr const char* kTable = "BSpectraModels";
    int32_t id = 0;
    std::string name, description;
    std::array<std::string, 5> testNames;
    // Concentrations of isotope j (0-based) in test t and their errors. Test t
    // introduces isotope t; iso[t][0..t] are its first columns, and the concentrations
    // of the later isotopes that a standard also holds (iso[t][t+1..4]) follow at the
    // end of the table (columns added to older repositories when they are opened).
    std::array<std::array<float, 5>, 5> iso{}, err{};
    std::array<float, 5> leftSpectrum{}, rightSpectrum{}, timeSpectrum{};
    std::array<std::string, 5> spectrum;  // "%12.8f," per channel
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("Description", description);
        for (int k = 1; k <= 5; ++k) x.Text(ColumnName("Tst", k, "Name", k), testNames[k - 1]);
        for (int k = 1; k <= 5; ++k) {
            for (int i = 1; i <= k; ++i) x.Single(ColumnName("Tst", k, "Iso", i), iso[k - 1][i - 1]);
            for (int i = 1; i <= k; ++i) x.Single(ColumnName("Tst", k, "Err", i), err[k - 1][i - 1]);
        }
        for (int k = 1; k <= 5; ++k) x.Single(ColumnName("LeftSpectrum", k), leftSpectrum[k - 1]);
        for (int k = 1; k <= 5; ++k) x.Single(ColumnName("RightSpectrum", k), rightSpectrum[k - 1]);
        for (int k = 1; k <= 5; ++k) x.Memo(ColumnName("Spectrum", k), spectrum[k - 1]);
        for (int k = 1; k <= 5; ++k) x.Single(ColumnName("TimeSpectrum", k), timeSpectrum[k - 1]);
        for (int k = 1; k <= 4; ++k) {
            for (int i = k + 1; i <= 5; ++i) x.Single(ColumnName("Tst", k, "Iso", i), iso[k - 1][i - 1]);
            for (int i = k + 1; i <= 5; ++i) x.Single(ColumnName("Tst", k, "Err", i), err[k - 1][i - 1]);
        }
    }
};

struct CCBLModelsRecord {
    static constexpr const char* kTable = "CBL";
    int32_t id = 0;
    std::string name, description;
    int32_t windowLength = 0;
    double bondedAmplitude = 0, unbondedAmplitude = 0;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("Description", description);
        x.Long("WindowLength", windowLength);
        x.Double("BondedAmplitude", bondedAmplitude);
        x.Double("UnbondedAmplitude", unbondedAmplitude);
    }
};

struct CEquationModelsRecord {
    static constexpr const char* kTable = "EquationModels";
    int32_t id = 0;
    std::string name, description;
    std::array<float, 5> coef{};
    int32_t formula = 0;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("Description", description);
        for (int k = 1; k <= 5; ++k) x.Single(ColumnName("Coef", k), coef[k - 1]);
        x.Long("Formula", formula);
    }
};

struct CFormulaLogRecord {
    static constexpr const char* kTable = "FormulaLogs";
    int32_t id = 0;
    std::string name, logName, formula, description;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("LogName", logName);
        x.Text("Formula", formula);
        x.Text("Description", description);
    }
};

struct CGraphicalModelsRecord {
    static constexpr const char* kTable = "GraphicalModels";
    int32_t id = 0;
    std::string name, description;
    std::array<std::string, 4> constituentNames;
    std::array<float, 4> constituentX{}, constituentY{}, constituentZ{};
    int16_t modelType = 0;
    std::array<std::string, 3> logNames;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("Description", description);
        for (int k = 1; k <= 4; ++k) {
            x.Text(ColumnName("Constituent", k, "Name"), constituentNames[k - 1]);
            x.Single(ColumnName("Constituent", k, "X"), constituentX[k - 1]);
            x.Single(ColumnName("Constituent", k, "Y"), constituentY[k - 1]);
            x.Single(ColumnName("Constituent", k, "Z"), constituentZ[k - 1]);
        }
        x.Short("ModelType", modelType);
        for (int k = 1; k <= 3; ++k) x.Text(ColumnName("Log", k, "Name"), logNames[k - 1]);
    }
};

struct CSpectraWindowsRecord {
    static constexpr const char* kTable = "SpectraWindows";
    int32_t id = 0;
    std::string name;
    double upperEnergy = 0, lowerEnergy = 0;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Double("UpperEnergy", upperEnergy);
        x.Double("LowerEnergy", lowerEnergy);
    }
};

struct CTemplatesRecord {
    static constexpr const char* kTable = "Templates";
    int32_t depthMeters = 1;
    float depthScale = 10.0f;
    int32_t depthVertical = 1;
    std::string description;
    int32_t id = 0;
    std::string name;
    std::string traceTemplateList;
    template <class X>
    void Exchange(X& x) {
        x.Long("DepthMeters", depthMeters);
        x.Single("DepthScale", depthScale);
        x.Long("DepthVertical", depthVertical);
        x.Text("Description", description);
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("TraceTemplateList", traceTemplateList);
    }
};

// One curve family of the import layout: the curves it takes (by name and unit) and
// the look they get. Mnemonics and Units are lists separated by commas; a mnemonic
// ending in "*" takes every name that begins with the rest, "*" alone takes every name;
// an empty Units list takes every unit. Track -1 places the curve like an unknown one.
// ScaleMin equal to ScaleMax scales the curve to its data. ScaleType 0 linear, 1
// logarithmic; LineType is width + 256 x style; Color a colour index.
struct CCurveFamiliesRecord {
    static constexpr const char* kTable = "CurveFamilies";
    int32_t id = 0;
    std::string name, mnemonics, units;
    int32_t track = 0;
    float scaleMin = 0, scaleMax = 0;
    int32_t scaleType = 0, lineType = 0, color = 0;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("Mnemonics", mnemonics);
        x.Text("Units", units);
        x.Long("Track", track);
        x.Single("ScaleMin", scaleMin);
        x.Single("ScaleMax", scaleMax);
        x.Long("ScaleType", scaleType);
        x.Long("LineType", lineType);
        x.Long("Color", color);
    }
};

struct CTraceTemplatesRecord {
    static constexpr const char* kTable = "TraceTemplates";
    int32_t id = 0;
    std::string traceName;
    int32_t track = 0, lineType = 0;
    float scaleMin = 0, scaleMax = 0;
    int32_t hide = 0, aux1 = 0, aux2 = 0, color = 0;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("TraceName", traceName);
        x.Long("Track", track);
        x.Long("LineType", lineType);
        x.Single("ScaleMin", scaleMin);
        x.Single("ScaleMax", scaleMax);
        x.Long("Hide", hide);
        x.Long("Aux1", aux1);
        x.Long("Aux2", aux2);
        x.Long("Color", color);
    }
};

struct CWSpectraModelsRecord {
    static constexpr const char* kTable = "WSpectraModels";
    int32_t id = 0;
    std::string name, description;
    std::array<std::string, 5> isoNames, windowNames;
    // [test][isotope]
    std::array<std::array<float, 5>, 5> iso{}, err{}, cps{}, cErr{};
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("Name", name);
        x.Text("Description", description);
        for (int k = 1; k <= 5; ++k) x.Text(ColumnName("Iso", k, "Name"), isoNames[k - 1]);
        for (int k = 1; k <= 5; ++k) x.Text(ColumnName("Tst1Win", k), windowNames[k - 1]);
        for (int t = 1; t <= 5; ++t) {
            for (int i = 1; i <= 5; ++i) x.Single(ColumnName("Tst", t, "Iso", i), iso[t - 1][i - 1]);
            for (int i = 1; i <= 5; ++i) x.Single(ColumnName("Tst", t, "Err", i), err[t - 1][i - 1]);
            for (int i = 1; i <= 5; ++i) x.Single(ColumnName("Tst", t, "Cps", i), cps[t - 1][i - 1]);
            for (int i = 1; i <= 5; ++i) x.Single(ColumnName("Tst", t, "CErr", i), cErr[t - 1][i - 1]);
        }
    }
};

struct CMasterIndexRecord {
    static constexpr const char* kTable = "MasterIndex";
    int32_t id = 0;
    std::string tableName;
    template <class X>
    void Exchange(X& x) {
        x.Long("ID", id);
        x.Text("TableName", tableName);
    }
};

// ---- conversions between typed and generic records -----------------------------------

struct CSchemaCollector {
    std::vector<CColumnDef> columns;
    template <class T>
    void Long(const std::string& n, T&) { columns.push_back({n, CColumnType::Long}); }
    template <class T>
    void Short(const std::string& n, T&) { columns.push_back({n, CColumnType::Short}); }
    template <class T>
    void Single(const std::string& n, T&) { columns.push_back({n, CColumnType::Single}); }
    template <class T>
    void Double(const std::string& n, T&) { columns.push_back({n, CColumnType::Double}); }
    template <class T>
    void Text(const std::string& n, T&) { columns.push_back({n, CColumnType::Text}); }
    template <class T>
    void Memo(const std::string& n, T&) { columns.push_back({n, CColumnType::Memo}); }
};

struct CRecordPacker {
    CRecord record;
    void Long(const std::string&, int32_t& v) { record.values.emplace_back(int64_t{v}); }
    void Short(const std::string&, int16_t& v) { record.values.emplace_back(int64_t{v}); }
    void Single(const std::string&, float& v) { record.values.emplace_back(double{v}); }
    void Double(const std::string&, double& v) { record.values.emplace_back(v); }
    void Text(const std::string&, std::string& v) { record.values.emplace_back(v); }
    void Memo(const std::string&, std::string& v) { record.values.emplace_back(v); }
};

// Reads a generic record into typed fields; integers saturate at the field's range.
struct CRecordUnpacker {
    const CRecord& record;
    size_t next = 0;
    void Long(const std::string&, int32_t& v);
    void Short(const std::string&, int16_t& v);
    void Single(const std::string&, float& v) { v = static_cast<float>(record.Real(next++)); }
    void Double(const std::string&, double& v) { v = record.Real(next++); }
    void Text(const std::string&, std::string& v) { v = record.Text(next++); }
    void Memo(const std::string&, std::string& v) { v = record.Text(next++); }
};

template <class R>
CTableDef TableDefOf() {
    R r;
    CSchemaCollector c;
    r.Exchange(c);
    return CTableDef{R::kTable, std::move(c.columns)};
}

template <class R>
CRecord Pack(R r) {
    CRecordPacker p;
    r.Exchange(p);
    return std::move(p.record);
}

template <class R>
R Unpack(const CRecord& rec) {
    R r;
    CRecordUnpacker u{rec};
    r.Exchange(u);
    return r;
}

// The model and template tables (the nine of the first repositories, then the curve
// families of the import layout) in the order the upgrade copies them.
const std::vector<CTableDef>& RepositoryTables();
const CTableDef& MasterIndexTable();
// The definition of one of the tables above or of MasterIndex; nullptr for another name.
const CTableDef* FindTableDef(const std::string& name);

}  // namespace sq
