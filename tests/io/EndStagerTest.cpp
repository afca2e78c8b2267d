// Samples staged at either end of a trace come out as inserting each one at the front
// or appending it would have left them, for any arrival order.
#include <gtest/gtest.h>

#include <random>

#include "document/LineTrace.h"
#include "document/SpectralTrace.h"
#include "io/EndStager.h"
#include "io/RawDataRecord.h"

using namespace sq;

namespace {

TEST(EndStager, MatchesInsertingAtTheEnds) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0.0f, 100.0f);
    for (int round = 0; round < 200; ++round) {
        CLineTrace naive("n", 0, 0, 0, 0, 100, ""), staged("s", 0, 0, 0, 0, 100, "");
        if (round % 3 == 0) {  // a trace that already holds samples
            naive.AppendSample(50.0f, -1.0f);
            staged.AppendSample(50.0f, -1.0f);
        }
        CEndStager stager(staged);
        const int n = 1 + round % 40;
        for (int i = 0; i < n; ++i) {
            // Mostly monotonic runs with turns, repeats and NaN, as real files bring them.
            float p = round % 2 ? 100.0f - float(i) : float(i);
            if (i % 7 == 3) p = pos(rng);
            if (i % 11 == 5) p = std::nanf("");
            const float v = float(i);
            switch (PlaceOfSample(naive, p)) {
            case ESamplePlace::Append: naive.AppendSample(p, v); break;
            case ESamplePlace::Front: naive.InsertSample(0, p, v); break;
            case ESamplePlace::Drop: break;
            }
            const ESamplePlace place = stager.Place(p);
            if (place == ESamplePlace::Drop) continue;
            staged.AppendSample(p, v);
            stager.Appended(place, p);
        }
        stager.Commit();
        ASSERT_EQ(staged.depths, naive.depths) << round;
        ASSERT_EQ(staged.values, naive.values) << round;
    }
}

TEST(EndStager, SpectraKeepTheirPerSampleArraysInStep) {
    CSpectralTrace t("S", 0, 4, "Channel");
    CEndStagers stagers;
    for (int i = 0; i < 5; ++i) {
        const float p = 10.0f - float(i);  // deepest first
        stagers.Store(t, p, [&] { t.AddSpectrum(p, float(i), 0.0f, 20.0f + float(i), 800.0f, {uint16_t(i)}); });
    }
    stagers.CommitAll();
    EXPECT_EQ(t.depths, (std::vector<float>{6, 7, 8, 9, 10}));
    EXPECT_EQ(t.acquisitionTimes, (std::vector<float>{4, 3, 2, 1, 0}));
    EXPECT_EQ(t.temperatures, (std::vector<float>{24, 23, 22, 21, 20}));
    EXPECT_EQ(t.VectorAt(0), (std::vector<uint16_t>{4}));
}

}  // namespace
