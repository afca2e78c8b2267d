#pragma once
// Unit families: the canonical unit texts of each family, the spellings that files
// use for them, recognition of a unit text and the conversion factors between the
// canonical units of a family.
#include <string>
#include <string_view>
#include <vector>

namespace sq {

enum UnitFamily : int {
    kUnitUnknown = 0,
    kUnitLength = 1,
    kUnitVelocitySlowness = 2,
    kUnitResistivityConductivity = 3,
    kUnitFlow = 4,
    kUnitTransmissivity = 5,
    kUnitTime = 9,
    kUnitVolume = 10,
    kUnitTemperature = 11,
};

struct CUnitClass {
    int family = kUnitUnknown;
    std::string canonical = "Unknown";
    bool operator==(const CUnitClass&) const = default;
};

struct CConversion {
    float factor = 1.0f;
    bool reciprocal = false;  // result = factor ÷ value
    bool operator==(const CConversion&) const = default;
};

// Family and canonical text of a unit text: the text is upper-cased and compared for
// exact equality (no trimming) with the known spellings; family 0 and "Unknown" when
// none matches.
CUnitClass ClassifyUnit(std::string_view text);
// "Unknown" for 0 and for codes that are no family.
const char* FamilyName(int family);
// Canonical units of a family in the order they are offered; empty for Unknown.
std::vector<std::string> FamilyUnits(int family);
bool IsUnitOfFamily(std::string_view text, int family);

// What a depth column's unit text says about its depths, in any case: metres for M,
// METER, METERS, METRE, METRES, MTR and MTRS, feet for F, FT, FOOT and FEET; Other for
// every other text (the reader of the file then decides by its own rule).
enum class DepthUnitWord { Other, Metres, Feet };
DepthUnitWord ClassifyDepthUnit(std::string_view text);
// Factor from one canonical unit to another of the family; factor 1 without
// reciprocal for equal units and for pairs the tables do not hold.
CConversion ConversionFactor(int family, std::string_view from, std::string_view to);
float ConvertValue(int family, float factor, bool reciprocal, float v);
inline float ConvertValue(int family, CConversion c, float v) { return ConvertValue(family, c.factor, c.reciprocal, v); }

}  // namespace sq
