/*
 * Follows a unit from free text to converted samples. ClassifyUnit turns a spelling into a family
 * and a canonical name, ConversionFactor looks up the factor for two canonical names of one
 * family, and ConvertValue applies it. RunUnitConversion joins these steps for a trace in a
 * document, after the checks that ValidateUnitConversion also offers on its own. The family has to
 * accompany the factor, because temperatures need an offset that the factor does not carry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "units/UnitConversion.h"
#include "units/Units.h"

using namespace sq;

TEST(UnitsClassify, Spellings) {
    struct Case {
        const char* text;
        int family;
        const char* canonical;
    };
    // Case is ignored ("US/MTR" is us/m), but blanks are not trimmed: "feet " and " ft" are
    // Unknown. The text is matched as a whole, so "m" is a length while "m/m" is a speed in metres
    // per minute.
    const Case cases[] = {
        {"feet", kUnitLength, "ft"},
        {"Feet", kUnitLength, "ft"},
        {"FEET", kUnitLength, "ft"},
        {"feet ", kUnitUnknown, "Unknown"},
        {" ft", kUnitUnknown, "Unknown"},
        {"us/m", kUnitVelocitySlowness, "us/m"},
        {"US/MTR", kUnitVelocitySlowness, "us/m"},
        {"micro-seconds/ft", kUnitVelocitySlowness, "us/ft"},
        {"mS/cm", kUnitResistivityConductivity, "mmho/cm"},
        {"uS/cm", kUnitResistivityConductivity, "umho/cm"},
        {"ohm-m", kUnitResistivityConductivity, "ohm-m"},
        {"OHMM", kUnitUnknown, "Unknown"},
        {"ms", kUnitTime, "ms"},
        {"M", kUnitLength, "m"},
        {"m/m", kUnitVelocitySlowness, "m/min"},
        {"gpm", kUnitUnknown, "Unknown"},
        {"G/M", kUnitFlow, "gal/min"},
        {"gal", kUnitVolume, "gal"},
        {"sq ft/day", kUnitTransmissivity, "ft^2/day"},
        {"Mtr^2/Second", kUnitTransmissivity, "m^2/s"},
        {"min", kUnitTime, "min"},
        {"cubic yards", kUnitVolume, "yards^3"},
        {"degc", kUnitTemperature, "Deg C"},
        {"Celcius", kUnitTemperature, "Deg C"},
        {"Celsius", kUnitUnknown, "Unknown"},
        {"F", kUnitTemperature, "Deg F"},
        {"", kUnitUnknown, "Unknown"},
    };
    for (const auto& c : cases) {
        CUnitClass u = ClassifyUnit(c.text);
        EXPECT_EQ(u.family, c.family) << c.text;
        EXPECT_EQ(u.canonical, c.canonical) << c.text;
    }
    EXPECT_TRUE(IsUnitOfFamily("MTRS", kUnitLength));
    EXPECT_FALSE(IsUnitOfFamily("MTRS", kUnitVelocitySlowness));
}

TEST(UnitsClassify, EveryCanonicalUnitIsItsOwnSpelling) {
    // The numbers 6 to 8 are left out; 6, for one, has no units.
    for (int family : {1, 2, 3, 4, 5, 9, 10, 11}) {
        for (const auto& u : FamilyUnits(family)) {
            // The metre transmissivities are spelt METER^2/..., MTRS^2/... and the like,
            // never M^2/...
            if (u.rfind("m^2/", 0) == 0) {
                // The canonical metre names can therefore be used with ConversionFactor, but not
                // be classified again.
                EXPECT_EQ(ClassifyUnit(u).family, kUnitUnknown) << u;
                continue;
            }
            CUnitClass c = ClassifyUnit(u);
            EXPECT_EQ(c.family, family) << u;
            EXPECT_EQ(c.canonical, u);
        }
    }
}

TEST(UnitsFamilies, NamesAndUnits) {
    EXPECT_STREQ(FamilyName(0), "Unknown");
    EXPECT_STREQ(FamilyName(3), "Resistivity-Conductivity");
    // A number without a family gives the name "Unknown" rather than a null pointer.
    EXPECT_STREQ(FamilyName(7), "Unknown");
    EXPECT_STREQ(FamilyName(11), "Temperature");
    EXPECT_TRUE(FamilyUnits(0).empty());
    EXPECT_TRUE(FamilyUnits(6).empty());
    EXPECT_EQ(FamilyUnits(9), (std::vector<std::string>{"s", "min", "ms", "us"}));
    EXPECT_EQ(FamilyUnits(10), (std::vector<std::string>{"ft^3", "yards^3", "m^3", "liters", "gal"}));
}

TEST(UnitsConvert, FactorsAndValues) {
    CConversion c = ConversionFactor(kUnitResistivityConductivity, "ohm-m", "mmho/cm");
    // The true flag marks a reciprocal conversion, in which the factor is divided by the value: 10
    // / 100 ohm-m = 0.1 mmho/cm, and 10 / 25 = 0.4.
    EXPECT_EQ(c, (CConversion{10.0f, true}));
    EXPECT_FLOAT_EQ(ConvertValue(kUnitResistivityConductivity, c, 100.0f), 0.1f);
    EXPECT_FLOAT_EQ(ConvertValue(kUnitResistivityConductivity, c, 25.0f), 0.4f);
    c = ConversionFactor(kUnitVelocitySlowness, "us/ft", "ft/s");
    EXPECT_EQ(c, (CConversion{1000000.0f, true}));
    // 1000000 / 200 us/ft = 5000 ft/s.
    EXPECT_FLOAT_EQ(ConvertValue(kUnitVelocitySlowness, c, 200.0f), 5000.0f);
    c = ConversionFactor(kUnitTemperature, "Deg F", "Deg C");
    EXPECT_EQ(c.factor, 0.5555556f);
    // ConvertValue takes off 32 before it multiplies: (212 - 32) x 0.5555556 is 100 but for
    // rounding. The way back multiplies by 1.8 and then adds 32.
    EXPECT_NEAR(ConvertValue(kUnitTemperature, c, 212.0f), 100.0f, 1e-4);
    c = ConversionFactor(kUnitTemperature, "Deg C", "Deg F");
    EXPECT_FLOAT_EQ(ConvertValue(kUnitTemperature, c, 100.0f), 212.0f);
    c = ConversionFactor(kUnitTemperature, "Deg C", "Deg C");
    EXPECT_EQ(c, (CConversion{1.0f, false}));
    // Converting a unit to itself must also skip the offset of 32, so 37.5 comes back exactly.
    EXPECT_EQ(ConvertValue(kUnitTemperature, c, 37.5f), 37.5f);
    c = ConversionFactor(kUnitVolume, "liters", "gal");
    EXPECT_EQ(ConvertValue(kUnitVolume, c, 1.0f), 0.26417202f);
    // Compared exactly, so the table's own single-precision value counts here, not the rounded 27.
    EXPECT_EQ(ConversionFactor(kUnitVolume, "yards^3", "ft^3").factor, 26.999998f);
    // A unit from another family, or an unknown family, gives the neutral factor 1 and no error.
    // Callers have to check the units beforehand.
    EXPECT_EQ(ConversionFactor(kUnitLength, "ft", "m^3"), (CConversion{1.0f, false}));
    EXPECT_EQ(ConversionFactor(kUnitUnknown, "x", "y"), (CConversion{1.0f, false}));
    // Slowness in us/m to speed in feet.
    c = ConversionFactor(kUnitVelocitySlowness, "us/m", "ft/s");
    // 1000 us/m is 1000 m/s, or about 3280.84 ft/s; per minute that is 60 times as much.
    EXPECT_FLOAT_EQ(ConvertValue(kUnitVelocitySlowness, c, 1000.0f), 3280.8398f);
    c = ConversionFactor(kUnitVelocitySlowness, "us/m", "ft/min");
    EXPECT_FLOAT_EQ(ConvertValue(kUnitVelocitySlowness, c, 1000.0f), 196850.38f);
    // A reciprocal conversion of 0 gives an infinite value.
    c = ConversionFactor(kUnitVelocitySlowness, "us/ft", "m/s");
    EXPECT_TRUE(std::isinf(ConvertValue(kUnitVelocitySlowness, c, 0.0f)));
}

// Every pair of every table converts forth and back to the same value: catches a
// misplaced cell.
TEST(UnitsConvert, TablesAreMutuallyInverse) {
    // Temperature, family 11, is not in this list; its conversions are checked by value in the
    // test above.
    for (int family : {1, 2, 3, 4, 5, 9, 10}) {
        auto units = FamilyUnits(family);
        for (const auto& a : units) {
            for (const auto& b : units) {
                float v = 7.25f;
                float there = ConvertValue(family, ConversionFactor(family, a, b), v);
                float back = ConvertValue(family, ConversionFactor(family, b, a), there);
                // The tolerance is relative, 0.000725 for 7.25, and absorbs the rounding of the
                // single-precision factors. The start value must not be 0, which a reciprocal
                // conversion would turn into infinity.
                EXPECT_NEAR(back, v, 1e-4 * v) << FamilyName(family) << " " << a << " -> " << b;
            }
        }
    }
}

TEST(UnitsConversionCommand, ConvertsTraceInPlace) {
    CStrataquillDoc doc;
    auto t = std::make_unique<CLineTrace>("GR", 0, 0, 0, 0.0f, 100.0f, "FT");
    t->AppendSample(1.0f, 10.0f);
    t->AppendSample(2.0f, 20.0f);
    t->AppendSample(3.0f, NullValue);
    doc.AddTrace(std::move(t), kLineTraceKind, 0);
    // Cleared after the trace is added, so that a true flag at the end comes from the conversion.
    doc.modified = false;
    EXPECT_EQ(UnitConversionLabel("FT"), "Units: ft; Type: Length");
    EXPECT_EQ(UnitConversionLabel("gpm"), "Units: Unknown; Type: Unknown");

    CRecordingSink sink;
    // The request holds the trace index and the new unit. The old unit comes from the trace, where
    // "FT" is classified as ft.
    ASSERT_TRUE(RunUnitConversion(doc, {0, "m"}, sink));
    EXPECT_TRUE(sink.entries.empty());
    auto* lt = dynamic_cast<CLineTrace*>(doc.TraceAt(0));
    EXPECT_EQ(lt->units, "m");
    EXPECT_FLOAT_EQ(lt->values[0], 3.048f);
    EXPECT_FLOAT_EQ(lt->values[1], 6.096f);
    // The null sample goes through the same factor as the others: 0.3048 times the null marker is
    // about -3048.
    EXPECT_NEAR(lt->values[2], -3047.997f, 0.01f);
    EXPECT_TRUE(doc.modified);
}

TEST(UnitsConversionCommand, Validation) {
    CStrataquillDoc empty;
    CRecordingSink sink;
    EXPECT_FALSE(RunUnitConversion(empty, {}, sink));
    // The checks do not stop at the first failure; the messages are collected and reported
    // together.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: You must select a trace.",
                                                      "Error: You must select the new units.",
                                                      "Error: The selected trace must have units assigned."}));
    CStrataquillDoc doc;
    // "gpm" is unit text, so the message about missing units does not appear, but it belongs to no
    // family and "m" cannot be chosen for it.
    doc.AddTrace(std::make_unique<CLineTrace>("X", 0, 0, 0, 0.0f, 100.0f, "gpm"), kLineTraceKind, 0);
    // An unknown unit offers no new units.
    EXPECT_EQ(ValidateUnitConversion(doc, {0, "m"}),
              (std::vector<std::string>{"Error: You must select the new units."}));
    // An index of -1 means that no trace is selected.
    EXPECT_EQ(ValidateUnitConversion(doc, {-1, ""}),
              (std::vector<std::string>{"Error: You must select a trace.", "Error: You must select the new units."}));
}
