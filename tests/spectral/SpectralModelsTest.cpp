/*
 * Tests the two ways of turning a gamma spectrum into concentrations: window rates times solved
 * weights, and a least-squares fit of basis spectra. Helpers build model records from small
 * tables, the models are constructed from those records, and measurements with a known answer are
 * passed through them. Faults found while a model is built or fitted arrive as text in the
 * recording sink, so the tests compare its whole content and clear it between cases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/MessageSink.h"
#include "spectral/BasisModel.h"
#include "spectral/SpectrumMath.h"
#include "spectral/WindowModel.h"

namespace sq {
namespace {

CWSpectraModelsRecord WindowRecord(int n, const std::vector<std::vector<float>>& rates,
                                   const std::vector<std::vector<float>>& concentrations) {
    // Row k of both tables is a standard; a column is a window in the rates and an isotope in the
    // concentrations. The concentrations are read with the indices of the rates, so they need at
    // least as many rows and columns. Standards without a row of rates keep the record's initial
    // values, which the singular-matrix test relies on.
    CWSpectraModelsRecord r;
    r.name = "M";
    for (int j = 0; j < n; ++j) {
        r.isoNames[size_t(j)] = "I" + std::to_string(j + 1);
        r.windowNames[size_t(j)] = "W" + std::to_string(j + 1);
    }
    for (size_t k = 0; k < rates.size(); ++k)
        for (size_t j = 0; j < rates[k].size(); ++j) {
            r.cps[k][j] = rates[k][j];
            r.iso[k][j] = concentrations[k][j];
        }
    return r;
}

// Standard k holds isotope j at conc[k][j]; an asymmetric table, so that taking a row
// where a column belongs gives other numbers.
const std::vector<std::vector<float>> kConc = {{5.0f, 1.0f, 0.5f}, {0.2f, 8.0f, 3.0f}, {2.0f, 0.7f, 12.0f}};
// Rates of the same three standards: row k is the standard, column j the window.
const std::vector<std::vector<float>> kRates = {{40.0f, 6.0f, 2.0f}, {9.0f, 30.0f, 5.0f}, {14.0f, 11.0f, 25.0f}};

TEST(WindowModel, MeasuringAStandardGivesThatStandardsConcentrations) {
    CRecordingSink sink;
    CWindowModel m(WindowRecord(3, kRates, kConc), sink);
    ASSERT_TRUE(m.Solved());
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(m.IsotopeCount(), 3);
    // The weights of isotope s solve rates times weights = column s of the concentrations. Feeding
    // row k of the rates back in must therefore return row k of the concentrations.
    for (size_t k = 0; k < 3; ++k) {
        std::vector<float> c, e;
        m.Concentrations(kRates[k], 100.0f, c, e);
        ASSERT_EQ(c.size(), 3u);
        for (size_t s = 0; s < 3; ++s) EXPECT_NEAR(c[s], kConc[k][s], 1e-4f) << "standard " << k << " isotope " << s;
    }
}

TEST(WindowModel, ConcentrationsAndErrorsFollowTheHandSolve) {
    // R = [[10, 2], [1, 5]], concentrations [[4, 1], [0.5, 3]]: weights
    // y1 = (19, 1) / 48 and y2 = (-1, 29) / 48.
    CRecordingSink sink;
    // The weights can be checked by putting them back: (10 * 19 + 2 * 1) / 48 = 4 and (1 * 19 + 5
    // * 1) / 48 = 0.5, the first isotope's column.
    CWindowModel m(WindowRecord(2, {{10, 2}, {1, 5}}, {{4, 1}, {0.5f, 3}}), sink);
    EXPECT_NEAR(m.Weights(0)[0], 19.0f / 48, 1e-6f);
    EXPECT_NEAR(m.Weights(0)[1], 1.0f / 48, 1e-6f);
    EXPECT_NEAR(m.Weights(1)[0], -1.0f / 48, 1e-6f);
    EXPECT_NEAR(m.Weights(1)[1], 29.0f / 48, 1e-6f);
    std::vector<float> c, e;
    // The rates 6 and 4 give (6 * 19 + 4 * 1) / 48 = 118 / 48 and (-6 + 4 * 29) / 48 = 110 / 48.
    m.Concentrations({6.0f, 4.0f}, 100.0f, c, e);
    EXPECT_NEAR(c[0], 118.0f / 48, 1e-5f);
    EXPECT_NEAR(c[1], 110.0f / 48, 1e-5f);
    // The error of a rate is sqrt(rate / time): sqrt(6 / 100) and sqrt(4 / 100) = 0.2. These are
    // summed with the signed weights and the absolute value is taken at the end, so a negative
    // weight lowers the result.
    const double s1 = std::sqrt(0.06), s2 = 0.2;
    EXPECT_NEAR(e[0], (s1 * 19 + s2) / 48, 1e-5);
    EXPECT_NEAR(e[1], std::fabs(-s1 + s2 * 29) / 48, 1e-5);
    // A rate of 0 contributes no error; fewer rates than isotopes give zeros.
    m.Concentrations({0.0f, 4.0f}, 100.0f, c, e);
    EXPECT_NEAR(e[0], s2 / 48, 1e-6);
    // The vectors still hold the previous answer here, so this also shows that they are
    // overwritten.
    m.Concentrations({6.0f}, 100.0f, c, e);
    EXPECT_EQ(c, (std::vector<float>{0.0f, 0.0f}));
}

TEST(WindowModel, OneIsotopeScalesItsRate) {
    CRecordingSink sink;
    // The single weight is 3 / 20 = 0.15, and 10 * 0.15 = 1.5.
    CWindowModel m(WindowRecord(1, {{20}}, {{3}}), sink);
    std::vector<float> c, e;
    m.Concentrations({10.0f}, 1.0f, c, e);
    EXPECT_FLOAT_EQ(c[0], 1.5f);
}

TEST(WindowModel, AnUnmeasuredStandardIsASingularMatrix) {
    CRecordingSink sink;
    // Three isotopes but two rows of rates: the third row of the matrix stays unfilled and the
    // system cannot be solved.
    CWindowModel m(WindowRecord(3, {{40, 6, 2}, {9, 30, 5}}, kConc), sink);
    EXPECT_FALSE(m.Solved());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Singular matrix in routine ludcmp"});
    // Two standards that measured the same rates.
    sink.Clear();
    // Equal rows make the determinant 4 * 2 - 2 * 4 = 0, however much the concentrations differ.
    CWindowModel twin(WindowRecord(2, {{4, 2}, {4, 2}}, {{1, 0}, {0, 1}}), sink);
    EXPECT_FALSE(twin.Solved());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Singular matrix in routine ludcmp"});
}

TEST(WindowModel, NamesWithAGapCountAndUseTheFirstColumns) {
    CWSpectraModelsRecord r = WindowRecord(3, kRates, kConc);
    // I1 and I3 remain. The count is the number of names filled in, not the position of the last
    // one, and each weight vector has that length.
    r.isoNames[1].clear();
    CRecordingSink sink;
    CWindowModel m(r, sink);
    EXPECT_EQ(m.IsotopeCount(), 2);
    EXPECT_EQ(m.Weights(0).size(), 2u);
}

// ---- basis spectra ----

std::vector<float> Peak(float centre, float width, float height) {
    // A Gaussian whose width is its standard deviation in channels, on a weak exponential
    // background of 2% of the height. The background reaches across the whole spectrum, so the
    // isotopes overlap as well as having their own peaks.
    std::vector<float> s(1024);
    for (size_t i = 0; i < s.size(); ++i) {
        const float d = (float(i) - centre) / width;
        s[i] = height * std::exp(-0.5f * d * d) + 0.02f * height * std::exp(-float(i) / 300.0f);
    }
    return s;
}

std::vector<float> Mix(const std::vector<std::pair<float, std::vector<float>>>& parts) {
    // The first part sets the length, so the list must not be empty and no later part may be
    // shorter.
    std::vector<float> s(parts.front().second.size(), 0.0f);
    for (const auto& [a, b] : parts)
        for (size_t i = 0; i < s.size(); ++i) s[i] += a * b[i];
    return s;
}

CBSpectraModelsRecord BasisRecord(const std::vector<std::vector<float>>& unit, const std::vector<std::vector<float>>& conc,
                                  float left, float right) {
    CBSpectraModelsRecord r;
    r.name = "B";
    for (size_t k = 0; k < unit.size(); ++k) {
        r.testNames[k] = "I" + std::to_string(k + 1);
        std::vector<std::pair<float, std::vector<float>>> parts;
        // Standard k holds isotopes 0 to k, so its row of conc needs k + 1 entries. With {1.5,
        // 6.0} the second standard is 1.5 * unit[0] + 6 * unit[1]; taking off the first term and
        // dividing by 6 gives back unit[1].
        for (size_t j = 0; j <= k; ++j) {
            r.iso[k][j] = conc[k][j];
            r.err[k][j] = 0.1f;
            parts.push_back({conc[k][j], unit[j]});
        }
        r.spectrum[k] = FormatStoredSpectrum(Mix(parts));
        r.leftSpectrum[k] = left;
        r.rightSpectrum[k] = right;
        r.timeSpectrum[k] = 1000.0f;
    }
    return r;
}

TEST(BasisModel, StoredSpectraReadBack) {
    const std::vector<float> s = {0.0f, 1.5f, 123.45678901f, 0.00000002f};
    const std::string text = FormatStoredSpectrum(s);
    // A value takes twelve characters with eight decimals, then a comma. 123.45678901 fills the
    // twelve exactly.
    EXPECT_EQ(text.size(), 13 * s.size());
    EXPECT_EQ(text.substr(0, 13), "  0.00000000,");
    const auto back = ParseStoredSpectrum(text);
    ASSERT_EQ(back.size(), s.size());
    EXPECT_NEAR(back[2], 123.456789f, 1e-4f);
    // Text that is not a number reads as 0, and a last value with no comma after it is dropped.
    EXPECT_EQ(ParseStoredSpectrum("1,x,2,3"), (std::vector<float>{1.0f, 0.0f, 2.0f}));
}

TEST(BasisModel, OneIsotopeFitsAMultipleOfItsBasis) {
    const auto u = Peak(500, 12, 2.0f);
    CRecordingSink sink;
    // The standard is stored as 4 * u at concentration 4, so the basis is u itself and a spectrum
    // of 2.5 * u must fit as 2.5.
    CBasisModel m(BasisRecord({u}, {{4.0f}}, 0, 3000), 0.0f, sink);
    ASSERT_TRUE(m.Problem().empty()) << m.Problem();
    std::vector<float> y(u);
    for (float& v : y) v *= 2.5f;
    std::vector<float> c, e;
    ASSERT_TRUE(m.FitSpectrum(y, 100.0f, 0, 3000, c, e, sink));
    EXPECT_NEAR(c[0], 2.5f, 1e-4f);
    EXPECT_GT(e[0], 0.0f);
}

TEST(BasisModel, StripsTheStandardsAndRecoversAMixture) {
    const std::vector<std::vector<float>> unit = {Peak(500, 12, 2.0f), Peak(600, 14, 0.8f), Peak(890, 18, 0.5f)};
    const std::vector<std::vector<float>> conc = {{3.0f}, {1.5f, 6.0f}, {0.5f, 2.0f, 10.0f}};
    // Recorded on the common axis, and on a wider axis that is rebinned (with cutoff).
    for (float right : {3000.0f, 3300.0f}) {
        CRecordingSink sink;
        CBasisModel m(BasisRecord(unit, conc, 0, right), 100.0f, sink);
        ASSERT_TRUE(m.Problem().empty()) << m.Problem();
        // The mixture is made from the unit spectra, so its multipliers are the expected
        // concentrations. On the 3300 keV axis the model and the measurement are stretched alike:
        // the peak at channel 890 moves to about 979 and stays within the 1024 channels.
        const std::vector<float> y = Mix({{2.2f, unit[0]}, {4.5f, unit[1]}, {7.0f, unit[2]}});
        std::vector<float> c, e;
        ASSERT_TRUE(m.FitSpectrum(y, 200.0f, 0, right, c, e, sink)) << right;
        EXPECT_NEAR(c[0], 2.2f, 0.01f) << right;
        EXPECT_NEAR(c[1], 4.5f, 0.01f) << right;
        EXPECT_NEAR(c[2], 7.0f, 0.01f) << right;
        EXPECT_TRUE(sink.entries.empty());
    }
}

TEST(BasisModel, FaultsOfTheModelAreReported) {
    const std::vector<std::vector<float>> unit = {Peak(500, 12, 2.0f), Peak(600, 14, 0.8f)};
    CRecordingSink sink;
    CBSpectraModelsRecord r = BasisRecord(unit, {{3.0f}, {1.5f, 6.0f}}, 0, 3000);
    r.spectrum[1].clear();
    CBasisModel missing(r, 0.0f, sink);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: basis model \"B\" has no spectrum for standard 2."});

    sink.Clear();
    // Standard 2 is 7.5 * unit[0]; without its 1.5 * unit[0] and divided by 6 it equals the first
    // basis, so the fit has two identical columns.
    r = BasisRecord({unit[0], unit[0]}, {{3.0f}, {1.5f, 6.0f}}, 0, 3000);  // standard 2 adds nothing new
    CBasisModel dependent(r, 0.0f, sink);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"gaussj: Singular Matrix-2"});

    sink.Clear();
    // An empty record is accepted without a message; the fault is reported when a fit is asked
    // for.
    CBasisModel none(CBSpectraModelsRecord{}, 0.0f, sink);
    std::vector<float> c, e;
    EXPECT_FALSE(none.FitSpectrum(unit[0], 1.0f, 0, 3000, c, e, sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"lfit: no parameters to be fitted"});
}

}  // namespace
}  // namespace sq
