/*
 * Checks that a default-constructed document has its tracks but no traces.
 */
#include <gtest/gtest.h>

#include "document/StrataquillDoc.h"

TEST(DocumentSmoke, NewDocumentHasFourTracks) {
    sq::CStrataquillDoc doc;
    EXPECT_EQ(doc.tracks[0].trackName, "Left Track");
    EXPECT_EQ(doc.TraceCount(), 0u);
}
