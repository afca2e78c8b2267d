// Work areas that cannot be allocated are reported with the message of their kind and
// stop the computation; areas that fit run it.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <limits>

#include "base/MessageSink.h"
#include "numerics/WorkAreas.h"

namespace sq {
namespace {

// A matrix side whose square overflows the index, and a vector length whose bytes fit in
// a size_t (so that no size computation wraps) but that no machine can allocate.
constexpr Eigen::Index kHuge = std::numeric_limits<Eigen::Index>::max() / 2;
constexpr Eigen::Index kHugeVector = std::numeric_limits<Eigen::Index>::max() / 64;

TEST(WorkAreas, FailedAllocationReportsItsKindAndStops) {
    struct Case {
        EWorkArea kind;
        const char* message;
    };
    for (const Case& c : {Case{EWorkArea::Vector, "allocation failure in vector()"},
                          Case{EWorkArea::IntVector, "allocation failure in ivector()"},
                          Case{EWorkArea::Matrix, "allocation failure 1 in matrix()"}}) {
        CRecordingSink sink;
        bool reachedTheWork = false;
        const bool ok = WithWorkArea(c.kind, sink, [&] {
            if (c.kind == EWorkArea::Matrix) {
                Eigen::MatrixXf m;
                m.resize(kHuge, kHuge);
            } else if (c.kind == EWorkArea::IntVector) {
                Eigen::VectorXi v;
                v.resize(kHugeVector);
            } else {
                Eigen::VectorXf v;
                v.resize(kHugeVector);
            }
            reachedTheWork = true;
        });
        EXPECT_FALSE(ok);
        EXPECT_FALSE(reachedTheWork);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, c.message);
    }
}

TEST(WorkAreas, AreasThatFitRunTheWorkQuietly) {
    CRecordingSink sink;
    Eigen::MatrixXf m;
    EXPECT_TRUE(WithWorkArea(EWorkArea::Matrix, sink, [&] { m.setIdentity(1024, 5); }));
    EXPECT_EQ(m.rows(), 1024);
    EXPECT_TRUE(sink.entries.empty());
}

}  // namespace
}  // namespace sq
