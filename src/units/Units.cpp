/*
 * Recognises the unit texts found in files and converts numbers between the units of one family. A
 * raw text is upper-cased and looked up in a spelling index, which yields a family code and a
 * canonical text; two canonical texts of a family then select a cell of its conversion table, and
 * ConvertValue applies that cell to a number. The tables are function-local statics, built on
 * first use and read-only afterwards, so pointers into them stay valid. They are tied together by
 * position and exact text: a unit's place in its family's list is also its row and column in the
 * conversion table.
 */
#include "units/Units.h"

#include <cctype>
#include <unordered_map>

namespace sq {

namespace {

// One unit family. The order of its units serves two purposes: FamilyUnits hands them out in it,
// and it is the index into ConversionTable::cells. Inserting or moving a unit means inserting or
// moving the matching row and column there.
struct FamilyRow {
    int code;
    const char* name;
    // Canonical texts, compared case-sensitively by IndexOfUnit. Each must be written exactly as
    // in the SpellingRow that yields it, or a recognised unit would find no conversion.
    std::vector<const char*> units;
};

const std::vector<FamilyRow>& Families() {
    static const std::vector<FamilyRow> rows = {
        {kUnitLength, "Length", {"ft", "in", "m", "cm", "mm"}},
        {kUnitVelocitySlowness, "Velocity-Slowness", {"ft/s", "m/s", "ft/min", "m/min", "us/ft", "us/m"}},
        {kUnitResistivityConductivity,
         "Resistivity-Conductivity",
         {"ohm-m", "ohm-cm", "mho/cm", "mho/m", "mmho/cm", "mmho/m", "umho/cm", "umho/m"}},
        {kUnitFlow, "Flow", {"gal/min", "gal/s", "l/min", "l/s"}},
        {kUnitTransmissivity, "Transmissivity", {"ft^2/s", "ft^2/min", "ft^2/day", "m^2/s", "m^2/min", "m^2/day"}},
        {kUnitTime, "Time", {"s", "min", "ms", "us"}},
        {kUnitVolume, "Volume", {"ft^3", "yards^3", "m^3", "liters", "gal"}},
        {kUnitTemperature, "Temperature", {"Deg C", "Deg F"}},
    };
    return rows;
}

// Linear search over the few families. Returns a pointer into the static table, or nullptr for
// kUnitUnknown and for codes without a row, such as 6 to 8; the callers turn that into their own
// fallback.
const FamilyRow* FindFamily(int code) {
    for (const auto& f : Families())
        if (f.code == code) return &f;
    return nullptr;
}

// Recognised spellings (upper case) of each canonical unit, in recognition order:
// the first entry holding a spelling decides.
struct SpellingRow {
    // Must be the family whose FamilyRow lists the canonical text, because ConversionFactor
    // searches for the text within that family alone.
    int family;
    const char* canonical;
    // Only the input is folded to upper case, so an entry with a lower-case letter could never
    // match.
    std::vector<const char*> spellings;
};

const std::vector<SpellingRow>& Spellings() {
    // Row order settles spellings that two families share. "US/M" stands under both us/m and
    // umho/m; the velocity-slowness row comes first, so "us/m" is read as a slowness, while
    // "US/CM", listed just for umho/cm, is read as a conductivity. Moving rows, or adding a
    // spelling that another row already holds, can therefore change how existing files are read.
    static const std::vector<SpellingRow> rows = {
        // Length
        {kUnitLength, "ft", {"FT", "FEET"}},
        {kUnitLength, "in", {"IN", "INCH", "INCHES"}},
        {kUnitLength, "m", {"M", "METERS", "MTRS"}},
        {kUnitLength, "cm", {"CM"}},
        {kUnitLength, "mm", {"MM"}},
        // Velocity-Slowness
        {kUnitVelocitySlowness, "m/s",
         {"M/SEC", "MTRS/SEC", "METERS/SEC", "M/S", "MTRS/S", "METERS/S", "M/SECOND", "MTRS/SECOND",
          "METERS/SECOND"}},
        {kUnitVelocitySlowness, "ft/s", {"FT/SEC", "FEET/SEC", "FT/S", "FEET/S", "FT/SECOND", "FEET/SECOND"}},
        {kUnitVelocitySlowness, "m/min",
         {"M/MIN", "MTRS/MIN", "METERS/MIN", "M/M", "MTRS/M", "METERS/M", "M/MINUTE", "MTRS/MINUTE",
          "METERS/MINUTE"}},
        {kUnitVelocitySlowness, "ft/min", {"FT/MIN", "FEET/MIN", "FT/M", "FEET/M", "FT/MINUTE", "FEET/MINUTE"}},
        {kUnitVelocitySlowness, "us/m",
         {"US/METER",       "USEC/METER",     "USECONDS/METER",      "MICROSEC/METER",     "MICROSECONDS/METER",
          "US/MTR",         "USEC/MTR",       "USECONDS/MTR",        "MICROSEC/MTR",       "MICROSECONDS/MTR",
          "US/M",           "USEC/M",         "USECONDS/M",          "MICROSEC/M",         "MICROSECONDS/M",
          "U-S/METER",      "U-SEC/METER",    "U-SECONDS/METER",     "MICRO-SEC/METER",    "MICRO-SECONDS/METER",
          "U-S/MTR",        "U-SEC/MTR",      "U-SECONDS/MTR",       "MICRO-SEC/MTR",      "MICRO-SECONDS/MTR",
          "U-S/M",          "U-SEC/M",        "U-SECONDS/M",         "MICRO-SEC/M",        "MICRO-SECONDS/M"}},
        {kUnitVelocitySlowness, "us/ft",
         {"US/FOOT",   "USEC/FOOT",   "USECONDS/FOOT",   "MICROSEC/FOOT",   "MICROSECONDS/FOOT",
          "US/FT",     "USEC/FT",     "USECONDS/FT",     "MICROSEC/FT",     "MICROSECONDS/FT",
          "U-S/FOOT",  "U-SEC/FOOT",  "U-SECONDS/FOOT",  "MICRO-SEC/FOOT",  "MICRO-SECONDS/FOOT",
          "U-S/FT",    "U-SEC/FT",    "U-SECONDS/FT",    "MICRO-SEC/FT",    "MICRO-SECONDS/FT"}},
        // Resistivity-Conductivity: resistivity group
        {kUnitResistivityConductivity, "ohm-m", {"OHM-M", "OHM-MTR", "OHM-MTRS"}},
        {kUnitResistivityConductivity, "ohm-cm", {"OHM-CM", "OHM-CMTR", "OHM-CMTRS"}},
        {kUnitResistivityConductivity, "mho/cm",
         {"MHO/CM", "S/CM", "SIEMENS/CM", "SMN/CM", "SMNS/CM", "MHO/CMTR", "S/CMTR", "SIEMENS/CMTR", "SMN/CMTR",
          "SMNS/CMTR", "MHO/CMTRS", "S/CMTRS", "SIEMENS/CMTRS", "SMN/CMTRS", "SMNS/CMTRS"}},
        {kUnitResistivityConductivity, "mho/m",
         {"MHO/M", "S/M", "SIEMENS/M", "SMN/M", "SMNS/M", "MHO/MTR", "S/MTR", "SIEMENS/MTR", "SMN/MTR", "SMNS/MTR",
          "MHO/MTRS", "S/MTRS", "SIEMENS/MTRS", "SMN/MTRS", "SMNS/MTRS"}},
        // Resistivity-Conductivity: conductivity group
        {kUnitResistivityConductivity, "mmho/cm",
         {"MMHO/CM",         "MS/CM",          "MSIEMENS/CM",       "MSMN/CM",          "MSMNS/CM",
          "MMHO/CMTR",       "MS/CMTR",        "MSIEMENS/CMTR",     "MSMN/CMTR",        "MSMNS/CMTR",
          "MMHO/CMTRS",      "MS/CMTRS",       "MSIEMENS/CMTRS",    "MSMN/CMTRS",       "MSMNS/CMTRS",
          "MILLIMHO/CM",     "MILLIS/CM",      "MILLISIEMENS/CM",   "MILLISMN/CM",      "MILLISMNS/CM",
          "MILLIMHO/CMTR",   "MILLIS/CMTR",    "MILLISIEMENS/CMTR", "MILLISMN/CMTR",    "MILLISMNS/CMTR",
          "MILLIMHO/CMTRS",  "MILLIS/CMTRS",   "MILLISIEMENS/CMTRS", "MILLISMN/CMTRS",  "MILLISMNS/CMTRS"}},
        {kUnitResistivityConductivity, "mmho/m",
         {"MMHO/M",         "MS/M",          "MSIEMENS/M",       "MSMN/M",          "MSMNS/M",
          "MMHO/MTR",       "MS/MTR",        "MSIEMENS/MTR",     "MSMN/MTR",        "MSMNS/MTR",
          "MMHO/MTRS",      "MS/MTRS",       "MSIEMENS/MTRS",    "MSMN/MTRS",       "MSMNS/MTRS",
          "MILLIMHO/M",     "MILLIS/M",      "MILLISIEMENS/M",   "MILLISMN/M",      "MILLISMNS/M",
          "MILLIMHO/MTR",   "MILLIS/MTR",    "MILLISIEMENS/MTR", "MILLISMN/MTR",    "MILLISMNS/MTR",
          "MILLIMHO/MTRS",  "MILLIS/MTRS",   "MILLISIEMENS/MTRS", "MILLISMN/MTRS",  "MILLISMNS/MTRS"}},
        {kUnitResistivityConductivity, "umho/cm",
         {"UMHO/CM",         "US/CM",          "USIEMENS/CM",       "USMN/CM",          "USMNS/CM",
          "UMHO/CMTR",       "US/CMTR",        "USIEMENS/CMTR",     "USMN/CMTR",        "USMNS/CMTR",
          "UMHO/CMTRS",      "US/CMTRS",       "USIEMENS/CMTRS",    "USMN/CMTRS",       "USMNS/CMTRS",
          "MICROMHO/CM",     "MICROS/CM",      "MICROSIEMENS/CM",   "MICROSMN/CM",      "MICROSMNS/CM",
          "MICROMHO/CMTR",   "MICROS/CMTR",    "MICROSIEMENS/CMTR", "MICROSMN/CMTR",    "MICROSMNS/CMTR",
          "MICROMHO/CMTRS",  "MICROS/CMTRS",   "MICROSIEMENS/CMTRS", "MICROSMN/CMTRS",  "MICROSMNS/CMTRS"}},
        {kUnitResistivityConductivity, "umho/m",
         {"UMHO/M",         "US/M",          "USIEMENS/M",       "USMN/M",          "USMNS/M",
          "UMHO/MTR",       "US/MTR",        "USIEMENS/MTR",     "USMN/MTR",        "USMNS/MTR",
          "UMHO/MTRS",      "US/MTRS",       "USIEMENS/MTRS",    "USMN/MTRS",       "USMNS/MTRS",
          "MICROMHO/M",     "MICROS/M",      "MICROSIEMENS/M",   "MICROSMN/M",      "MICROSMNS/M",
          "MICROMHO/MTR",   "MICROS/MTR",    "MICROSIEMENS/MTR", "MICROSMN/MTR",    "MICROSMNS/MTR",
          "MICROMHO/MTRS",  "MICROS/MTRS",   "MICROSIEMENS/MTRS", "MICROSMN/MTRS",  "MICROSMNS/MTRS"}},
        // Flow
        {kUnitFlow, "gal/min",
         {"G/M", "GAL/M", "GALLON/M", "G/MIN", "GAL/MIN", "GALLON/MIN", "G/MINUTE", "GAL/MINUTE", "GALLON/MINUTE"}},
        {kUnitFlow, "gal/s",
         {"G/S", "GAL/S", "GALLON/S", "G/SEC", "GAL/SEC", "GALLON/SEC", "G/SECOND", "GAL/SECOND", "GALLON/SECOND"}},
        {kUnitFlow, "l/min", {"L/M", "LITER/M", "L/MIN", "LITER/MIN", "L/MINUTE", "LITER/MINUTE"}},
        {kUnitFlow, "l/s", {"L/S", "LITER/S", "L/SEC", "LITER/SEC", "L/SECOND", "LITER/SECOND"}},
        // Transmissivity in feet
        {kUnitTransmissivity, "ft^2/s",
         {"SQUARE FEET/S", "SQUARE FEET/SEC", "SQUARE FEET/SECOND", "SQ FEET/S", "SQ FEET/SEC", "SQ FEET/SECOND",
          "SQUARE FT/S", "SQUARE FT/SEC", "SQUARE FT/SECOND", "SQ FT/S", "SQ FT/SEC", "SQ FT/SECOND", "FEET^2/S",
          "FEET^2/SEC", "FEET^2/SECOND", "FT^2/S", "FT^2/SEC", "FT^2/SECOND"}},
        {kUnitTransmissivity, "ft^2/min",
         {"SQUARE FEET/M", "SQUARE FEET/MIN", "SQUARE FEET/MINUTE", "SQ FEET/M", "SQ FEET/MIN", "SQ FEET/MINUTE",
          "SQUARE FT/M", "SQUARE FT/MIN", "SQUARE FT/MINUTE", "SQ FT/M", "SQ FT/MIN", "SQ FT/MINUTE", "FEET^2/M",
          "FEET^2/MIN", "FEET^2/MINUTE", "FT^2/M", "FT^2/MIN", "FT^2/MINUTE"}},
        {kUnitTransmissivity, "ft^2/day",
         {"SQUARE FEET/D", "SQUARE FEET/DAY", "SQ FEET/D", "SQ FEET/DAY", "SQUARE FT/D", "SQUARE FT/DAY", "SQ FT/D",
          "SQ FT/DAY", "FEET^2/D", "FEET^2/DAY", "FT^2/D", "FT^2/DAY"}},
        // Transmissivity in metres
        {kUnitTransmissivity, "m^2/s",
         {"SQUARE METERS/S", "SQUARE METERS/SEC", "SQUARE METERS/SECOND", "SQUARE METER/S", "SQUARE METER/SEC",
          "SQUARE METER/SECOND", "SQ METERS/S", "SQ METERS/SEC", "SQ METERS/SECOND", "SQ METER/S", "SQ METER/SEC",
          "SQ METER/SECOND", "SQUARE MTRS/S", "SQUARE MTRS/SEC", "SQUARE MTRS/SECOND", "SQUARE MTR/S",
          "SQUARE MTR/SEC", "SQUARE MTR/SECOND", "SQ MTRS/S", "SQ MTRS/SEC", "SQ MTRS/SECOND", "SQ MTR/S",
          "SQ MTR/SEC", "SQ MTR/SECOND", "METERS^2/S", "METERS^2/SEC", "METERS^2/SECOND", "METER^2/S",
          "METER^2/SEC", "METER^2/SECOND", "MTRS^2/S", "MTRS^2/SEC", "MTRS^2/SECOND", "MTR^2/S", "MTR^2/SEC",
          "MTR^2/SECOND"}},
        {kUnitTransmissivity, "m^2/min",
         {"SQUARE METERS/M", "SQUARE METERS/MIN", "SQUARE METERS/MINUTE", "SQUARE METER/M", "SQUARE METER/MIN",
          "SQUARE METER/MINUTE", "SQ METERS/M", "SQ METERS/MIN", "SQ METERS/MINUTE", "SQ METER/M", "SQ METER/MIN",
          "SQ METER/MINUTE", "SQUARE MTRS/M", "SQUARE MTRS/MIN", "SQUARE MTRS/MINUTE", "SQUARE MTR/M",
          "SQUARE MTR/MIN", "SQUARE MTR/MINUTE", "SQ MTRS/M", "SQ MTRS/MIN", "SQ MTRS/MINUTE", "SQ MTR/M",
          "SQ MTR/MIN", "SQ MTR/MINUTE", "METERS^2/M", "METERS^2/MIN", "METERS^2/MINUTE", "METER^2/M",
          "METER^2/MIN", "METER^2/MINUTE", "MTRS^2/M", "MTRS^2/MIN", "MTRS^2/MINUTE", "MTR^2/M", "MTR^2/MIN",
          "MTR^2/MINUTE"}},
        {kUnitTransmissivity, "m^2/day",
         {"SQUARE METERS/D", "SQUARE METERS/DAY", "SQUARE METER/D", "SQUARE METER/DAY", "SQ METERS/D",
          "SQ METERS/DAY", "SQ METER/D", "SQ METER/DAY", "SQUARE MTRS/D", "SQUARE MTRS/DAY", "SQUARE MTR/D",
          "SQUARE MTR/DAY", "SQ MTRS/D", "SQ MTRS/DAY", "SQ MTR/D", "SQ MTR/DAY", "METERS^2/D", "METERS^2/DAY",
          "METER^2/D", "METER^2/DAY", "MTRS^2/D", "MTRS^2/DAY", "MTR^2/D", "MTR^2/DAY"}},
        // Time
        {kUnitTime, "min", {"MIN", "MINUTES", "MINUTE"}},
        {kUnitTime, "s", {"S", "SEC", "SECONDS"}},
        {kUnitTime, "ms", {"M-S", "MS", "M-SEC", "MSEC", "MILLISEC", "MILLI-SEC", "MILLISECONDS", "MILLI-SECONDS"}},
        {kUnitTime, "us", {"U-S", "US", "U-SEC", "USEC", "MICROSEC", "MICRO-SEC", "MICROSECONDS", "MICRO-SECONDS"}},
        // Volume
        {kUnitVolume, "liters", {"L", "LITERS", "LITER"}},
        {kUnitVolume, "gal", {"GAL", "GALLON", "GALLONS"}},
        {kUnitVolume, "ft^3", {"FT^3", "FEET^3", "CUBIC-FT", "CUBIC-FEET", "CUBIC FT", "CUBIC FEET"}},
        {kUnitVolume, "yards^3", {"YRDS^3", "YARDS^3", "CUBIC-YRDS", "CUBIC-YARDS", "CUBIC YRDS", "CUBIC YARDS"}},
        {kUnitVolume, "m^3",
         {"M^3", "MTR^3", "MTRS^3", "METER^3", "METERS^3", "CUBIC-M", "CUBIC-MTR", "CUBIC-MTRS", "CUBIC-METER",
          "CUBIC-METERS", "CUBIC M", "CUBIC MTR", "CUBIC MTRS", "CUBIC METER", "CUBIC METERS"}},
        // Temperature
        {kUnitTemperature, "Deg C",
         {"CELCIUS", "CENTIGRADE", "C", "DEG CELCIUS", "DEG CENTIGRADE", "DEG C", "DEGREES CELCIUS",
          "DEGREES CENTIGRADE", "DEGREESC", "DEGCELCIUS", "DEGCENTIGRADE", "DEGC", "DEGREESCELCIUS",
          "DEGREESCENTIGRADE"}},
        {kUnitTemperature, "Deg F",
         {"FAHRENHEIT", "F", "DEG F", "DEG FAHRENHEIT", "DEGREES F", "DEGREES FAHRENHEIT", "DEGF", "DEGFAHRENHEIT",
          "DEGREESF", "DEGREESFAHRENHEIT"}},
    };
    return rows;
}

// Upper-case spelling -> row; the first row in recognition order wins.
const std::unordered_map<std::string_view, const SpellingRow*>& SpellingIndex() {
    // Built once by the lambda on the first call. The rows it points to belong to the static in
    // Spellings(), which is completed before this one and so destroyed after it.
    static const auto index = [] {
        // The keys are views, not copies: they refer to string literals, which live as long as the
        // program. A spelling put together at run time would need storage of its own.
        std::unordered_map<std::string_view, const SpellingRow*> m;
        // The row has to be taken by reference, since its address is stored; a copy would leave
        // the entries pointing at a dead loop variable.
        for (const auto& row : Spellings())
            for (const char* s : row.spellings) m.emplace(s, &row);  // keeps an earlier entry
        return m;
    }();
    return index;
}

// A conversion cell: factor, and 'r' when the value is divided into the factor.
struct Cell {
    float factor;
    bool reciprocal;
};
// Result = factor × value, as in F(12) for ft to in: 2 ft gives 24 in.
constexpr Cell F(float f) { return {f, false}; }
// Result = factor ÷ value, for pairs where one unit measures the inverse of the other. R(1000)
// takes ohm-m to mmho/m: 20 ohm-m gives 1000 ÷ 20 = 50 mmho/m.
constexpr Cell R(float f) { return {f, true}; }

// The conversions of one family as a square matrix, with as many rows and columns as its FamilyRow
// has units. ConversionFactor indexes it without a bounds check, so a missing row or cell would be
// read out of range.
struct ConversionTable {
    int family;
    std::vector<std::vector<Cell>> cells;  // [from][to] in FamilyUnits order
};

const std::vector<ConversionTable>& Tables() {
    // In the length table row 2 is m and column 0 is ft, so F(3.28084) turns 10 m into 32.8084 ft.
    // A multiplying pair holds two rounded factors, one for each way, so a value converted there
    // and back may differ in its last digits. A dividing pair uses one factor both ways, since y =
    // f ÷ x also gives x = f ÷ y. The temperature cells hold just the scale; ConvertValue adds or
    // removes the offset of 32.
    static const std::vector<ConversionTable> tables = {
        {kUnitLength,
         {{F(1), F(12), F(0.3048f), F(30.48f), F(304.8f)},
          {F(0.083333336f), F(1), F(0.0254f), F(2.54f), F(25.4f)},
          {F(3.28084f), F(39.37008f), F(1), F(100), F(1000)},
          {F(0.032808397f), F(0.39370078f), F(0.01f), F(1), F(10)},
          {F(0.00328084f), F(0.03937008f), F(0.001f), F(0.1f), F(1)}}},
        {kUnitVelocitySlowness,
         {{F(1), F(0.3048f), F(60), F(18.288f), R(1000000.0f), R(3280839.8f)},
          {F(3.28084f), F(1), F(196.85039f), F(60), R(304800.0f), R(1000000.0f)},
          {F(0.016666668f), F(0.00508f), F(1), F(0.3048f), R(60000000.0f), R(196850380.0f)},
          {F(0.054680664f), F(0.016666668f), F(3.28084f), F(1), R(18288000.0f), R(60000000.0f)},
          {R(1000000.0f), R(304800.0f), R(60000000.0f), R(18288000.0f), F(1), F(3.28084f)},
          // From us/m the speeds in feet are 3280839.8 ÷ value (ft/s) and 196850380 ÷ value
          // (ft/min), the same factors as the way back.
          {R(3280839.8f), R(1000000.0f), R(196850380.0f), R(60000000.0f), F(0.3048f), F(1)}}},
        {kUnitResistivityConductivity,
         {{F(1), F(100), R(0.01f), R(1), R(10), R(1000), R(10000), R(1000000)},
          {F(0.01f), F(1), R(1), R(100), R(1000), R(100000), R(1000000), R(100000000)},
          {R(0.01f), R(1), F(1), F(100), F(1000), F(100000), F(1000000), F(100000000)},
          {R(1), R(100), F(0.01f), F(1), F(10), F(1000), F(10000), F(1000000)},
          {R(10), R(1000), F(0.001f), F(0.1f), F(1), F(100), F(1000), F(100000)},
          {R(1000), R(100000), F(0.00001f), F(0.001f), F(0.01f), F(1), F(10), F(1000)},
          {R(10000), R(1000000), F(0.000001f), F(0.0001f), F(0.001f), F(0.1f), F(1), F(100)},
          {R(1000000), R(100000000), F(0.00000001f), F(0.000001f), F(0.00001f), F(0.001f), F(0.01f), F(1)}}},
        {kUnitFlow,
         {{F(1), F(0.016666668f), F(3.785412f), F(0.0630902f)},
          {F(60), F(1), F(227.12473f), F(3.785412f)},
          {F(0.26417202f), F(0.004402867f), F(1), F(0.016666668f)},
          {F(15.850322f), F(0.26417202f), F(60), F(1)}}},
        {kUnitTransmissivity,
         {{F(1), F(60), F(86400), F(0.09290304f), F(5.5741825f), F(8026.8228f)},
          {F(0.016666668f), F(1), F(1440), F(0.0015483841f), F(0.09290304f), F(133.78038f)},
          {F(0.000011574074f), F(0.00069444446f), F(1), F(0.0000010752667f), F(0.000064516f), F(0.09290304f)},
          {F(10.76391f), F(645.8346f), F(930001.8f), F(1), F(60), F(86400)},
          {F(0.1793985f), F(10.76391f), F(15500.03f), F(0.016666668f), F(1), F(1440)},
          {F(0.0001245823f), F(0.0074749375f), F(10.76391f), F(0.000011574074f), F(0.00069444446f), F(1)}}},
        {kUnitTime,
         {{F(1), F(0.016666668f), F(1000), F(1000000)},
          {F(60), F(1), F(60000), F(60000000)},
          {F(0.001f), F(0.000016666667f), F(1), F(1000)},
          {F(0.000001f), F(0.000000016666666f), F(0.001f), F(1)}}},
        {kUnitVolume,
         {{F(1), F(0.03703704f), F(0.02831685f), F(28.31685f), F(7.48052f)},
          {F(26.999998f), F(1), F(0.7645549f), F(764.5549f), F(201.97403f)},
          {F(35.314663f), F(1.3079505f), F(1), F(1000), F(264.17203f)},
          {F(0.035314664f), F(0.0013079506f), F(0.001f), F(1), F(0.26417202f)},
          {F(0.13368055f), F(0.0049511315f), F(0.003785412f), F(3.785412f), F(1)}}},
        {kUnitTemperature, {{F(1), F(1.8f)}, {F(0.5555556f), F(1)}}},
    };
    return tables;
}

// Position of a canonical unit in its family, used as a table row or column. The match is exact:
// "ft" gives 0 in the length family, while "FT" and "feet" give -1, so raw file texts have to pass
// through ClassifyUnit first.
int IndexOfUnit(const FamilyRow& f, std::string_view unit) {
    for (size_t i = 0; i < f.units.size(); ++i)
        if (unit == f.units[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Folds the text to upper case and makes one hash lookup in SpellingIndex: "Feet" becomes "FEET"
// and returns kUnitLength with "ft". The returned canonical text is the form that ConversionFactor
// expects.
CUnitClass ClassifyUnit(std::string_view text) {
    std::string upper(text);
    // toupper is defined only for EOF and values that fit an unsigned char. Without the cast, a
    // byte above 127 would be negative where char is signed.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto& index = SpellingIndex();
    auto it = index.find(upper);
    // An empty text ends here too, as no row lists an empty spelling.
    if (it == index.end()) return {};
    return {it->second->family, it->second->canonical};
}

const char* FamilyName(int family) {
    const FamilyRow* f = FindFamily(family);
    return f ? f->name : "Unknown";
}

std::vector<std::string> FamilyUnits(int family) {
    const FamilyRow* f = FindFamily(family);
    if (!f) return {};
    // The braces pick the iterator-range constructor, because the iterators themselves are not
    // strings. Each literal is copied into a std::string, so the caller owns the list and may
    // change it.
    return {f->units.begin(), f->units.end()};
}

// Compares family codes after classification, so every listed spelling counts, not just the
// canonical one. Asking for kUnitUnknown gives true for exactly the texts that ClassifyUnit does
// not recognise.
bool IsUnitOfFamily(std::string_view text, int family) { return ClassifyUnit(text).family == family; }

// Keeps word lists of its own, and they differ from the spelling table: "F" means feet here but
// Deg F in ClassifyUnit, and "METER", "METRE" and "FOOT" are accepted here though no length row
// lists them. Replacing one function by the other would change how depth columns are read.
DepthUnitWord ClassifyDepthUnit(std::string_view text) {
    std::string upper(text);
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* m : {"M", "METER", "METERS", "METRE", "METRES", "MTR", "MTRS"})
        if (upper == m) return DepthUnitWord::Metres;
    for (const char* f : {"F", "FT", "FOOT", "FEET"})
        if (upper == f) return DepthUnitWord::Feet;
    return DepthUnitWord::Other;
}

// Maps both texts to positions and reads the cell at [from][to]. From us/ft to ft/s it returns
// 1000000 with reciprocal set, so 100 us/ft becomes 10000 ft/s. An unknown family, an unlisted
// text and equal units share one neutral result, so a caller cannot tell "nothing to do" from "not
// convertible" and has to check the units beforehand.
CConversion ConversionFactor(int family, std::string_view from, std::string_view to) {
    const FamilyRow* f = FindFamily(family);
    if (!f) return {};
    int i = IndexOfUnit(*f, from), j = IndexOfUnit(*f, to);
    // Catching the -1 of an unlisted unit here keeps the casts to size_t below within the table.
    if (i < 0 || j < 0 || i == j) return {};
    for (const auto& t : Tables()) {
        if (t.family != family) continue;
        const Cell& c = t.cells[static_cast<size_t>(i)][static_cast<size_t>(j)];
        return {c.factor, c.reciprocal};
    }
    // Reached only if a family is listed in Families() without a conversion table; at present each
    // of them has one.
    return {};
}

// Applies a factor and flag from ConversionFactor to one number. Pass the family they were looked
// up for, since it decides whether the offset of 32 comes in. Nothing is tested for missing data:
// a null marker is calculated like any other number.
float ConvertValue(int family, float factor, bool reciprocal, float v) {
    // The direction is told from the size of the factor: 0.5555556 means Deg F to Deg C, 1.8 the
    // reverse and 1 no change. The limits 0.9 and 1.1 merely separate these three without
    // comparing floats for equality. So 212 gives 0.5555556 × (212 - 32) = 100, and 100 gives 100
    // × 1.8 + 32 = 212. The reciprocal flag plays no part here.
    if (family == kUnitTemperature) {
        if (factor < 0.9f) return factor * (v - 32.0f);
        if (factor > 1.1f) return v * factor + 32.0f;
        return v;
    }
    // A reciprocal pair reverses the order of positive values: 100 us/ft becomes 10000 ft/s but
    // 200 us/ft becomes 5000 ft/s, so the smallest value of a trace turns into its largest.
    return reciprocal ? factor / v : factor * v;
}

}  // namespace sq
