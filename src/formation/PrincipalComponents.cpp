/*
 * Turns a set of logs into uncorrelated component logs. The logs are read at the first log's
 * depths into one matrix, incomplete depths are dropped, and mean and covariance are formed from
 * what remains. PrincipalAxes then supplies the directions onto which the centred samples are
 * projected. The checks and the decomposition finish before the first trace is added, so a refused
 * run leaves the document as it was.
 */
#include "formation/PrincipalComponents.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <Eigen/SVD>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "formation/FormationLogs.h"
#include "io/TraceSampler.h"

namespace sq {

// At most one message comes back, for the first rule broken. {"A", "", "B"} fails as not
// contiguous, {"A", "A"} as duplicate and {"A"} for having fewer than two logs.
std::vector<std::string> ValidatePrincipalComponentLogs(const std::vector<std::string>& names) {
    if (names.empty() || names[0].empty()) return {"Error: Not enough logs selected."};
    // k becomes the length of the leading run of chosen names; a name found after it proves a gap.
    size_t k = 0;
    while (k < names.size() && !names[k].empty()) ++k;
    for (size_t j = k; j < names.size(); ++j)
        if (!names[j].empty()) return {"Error: Selected logs must be contiguous beginning with the first log."};
    for (size_t a = 0; a < k; ++a)
        for (size_t b = a + 1; b < k; ++b)
            if (names[a] == names[b]) return {"Error: No duplicate logs allowed."};
    if (k < 2) return {"Error: At least two logs required."};
    return {};
}

bool PrincipalAxes(const Eigen::MatrixXf& K, Eigen::MatrixXf& axes, Eigen::VectorXf& variances) {
    // A covariance matrix is symmetric and not negative: its singular vectors are its
    // eigenvectors, and the singular values (sorted, largest first) its variances.
    Eigen::JacobiSVD<Eigen::MatrixXf> svd(K, Eigen::ComputeFullU);
    if (svd.info() != Eigen::Success) return false;
    axes = svd.matrixU();
    variances = svd.singularValues();
    // The sign of an axis is arbitrary in the decomposition. Fixing it by the largest entry keeps
    // a component from flipping between runs: (0.6, -0.8) becomes (-0.6, 0.8).
    for (Eigen::Index j = 0; j < axes.cols(); ++j) {
        Eigen::Index big = 0;
        axes.col(j).cwiseAbs().maxCoeff(&big);
        if (axes(big, j) < 0.0f) axes.col(j) *= -1.0f;
    }
    // Guards the projections against NaN or infinite entries even when the decomposition reports
    // success.
    return axes.allFinite();
}

bool RunPrincipalComponents(CStrataquillDoc& doc, const std::vector<std::string>& logNames, CMessageSink& sink,
                            std::vector<std::string>* addedNames, Eigen::VectorXf* variancesOut) {
    std::vector<const CLineTrace*> logs;
    for (const auto& name : logNames) {
        // Names after the first empty one are ignored, so the list may be passed with its empty
        // rows.
        if (name.empty()) break;
        const CLineTrace* t = FindLastLineTrace(doc, name);
        if (!t) {
            sink.Warn("Error: Not enough logs selected.");
            return false;
        }
        logs.push_back(t);
    }
    const Eigen::Index n = static_cast<Eigen::Index>(logs.size());
    if (n < 2) {
        sink.Warn("Error: At least two logs required.");
        return false;
    }
    // The samples: at every depth of the first log, the values of all logs; a depth
    // where any is missing takes part in nothing.
    const CLineTrace& first = *logs[0];
    const size_t S = first.SampleCount();
    std::vector<std::optional<CTraceSampler>> samplers(static_cast<size_t>(n));
    // Slot 0 stays empty, since the first log supplies the depths and is read by index. The others
    // are read at those depths and need not share its sampling.
    for (Eigen::Index j = 1; j < n; ++j) samplers[static_cast<size_t>(j)].emplace(*logs[static_cast<size_t>(j)]);
    // Sized for the case that no depth is dropped; only the first used columns hold samples later.
    Eigen::MatrixXf X(n, static_cast<Eigen::Index>(S));  // one column per complete depth
    std::vector<float> depths;
    depths.reserve(S);
    Eigen::Index used = 0;
    for (size_t k = 0; k < S; ++k) {
        const float d = first.DepthAt(k);
        bool complete = true;
        for (Eigen::Index j = 0; j < n && complete; ++j) {
            const float v = j == 0 ? first.ValueAt(k) : samplers[static_cast<size_t>(j)]->ValueAtDepth(d);
            complete = !IsNull(v);
            // The value is written before completeness is known. A rejected depth does not advance
            // used, so the next depth overwrites its partial column.
            X(j, used) = v;
        }
        if (!complete) continue;
        depths.push_back(d);
        ++used;
    }
    if (used == 0) {
        sink.Warn("Error: No depth has data in every selected log.");
        return false;
    }
    // Mean and covariance over the complete depths; sums in double, block by block, so
    // that a long log keeps its precision.
    constexpr Eigen::Index kBlock = 4096;
    Eigen::VectorXd mean = Eigen::VectorXd::Zero(n);
    for (Eigen::Index b = 0; b < used; b += kBlock) {
        const Eigen::Index w = std::min(kBlock, used - b);
        mean += X.middleCols(b, w).cast<double>().rowwise().sum();
    }
    mean /= static_cast<double>(used);
    Eigen::MatrixXd cov = Eigen::MatrixXd::Zero(n, n);
    Eigen::MatrixXd block;
    for (Eigen::Index b = 0; b < used; b += kBlock) {
        const Eigen::Index w = std::min(kBlock, used - b);
        // Needs the finished mean, hence a second pass over the samples.
        block = X.middleCols(b, w).cast<double>().colwise() - mean;
        cov.noalias() += block * block.transpose();
    }
    // Divides by the number of samples, not by one less: the values 1 and 3 have variance (1 + 1)
    // / 2 = 1. A single depth therefore gives zero variance instead of a division by zero.
    cov /= static_cast<double>(used);
    Eigen::MatrixXf axes;
    Eigen::VectorXf variances;
    if (!PrincipalAxes(cov.cast<float>(), axes, variances)) {
        sink.Warn("Error: No convergence in 30 svdcmp iterations.");
        return false;
    }
    // Projections of the centred samples onto the axes.
    const Eigen::VectorXf meanF = mean.cast<float>();
    // The mean must be removed here as it was for the covariance. Row p of Y is the log of
    // component p, column i belongs to depths[i].
    const Eigen::MatrixXf Y = axes.transpose() * (X.leftCols(used).colwise() - meanF);
    for (Eigen::Index p = 0; p < n; ++p) {
        auto t = MakeOutputLog(doc, "Component " + std::to_string(p + 1), "");
        t->depths.resize(static_cast<size_t>(used));
        t->values.resize(static_cast<size_t>(used));
        for (Eigen::Index i = 0; i < used; ++i) {
            t->depths[static_cast<size_t>(i)] = ToCanonical(t->verticalUnit, depths[static_cast<size_t>(i)]);
            t->values[static_cast<size_t>(i)] = Y(p, i);
        }
        CTrace* added = doc.AddTrace(std::move(t), kLineTraceKind, 0);
        // The name is taken from the trace in the document, because t is empty after the move.
        if (addedNames) addedNames->push_back(added->name);
    }
    if (variancesOut) *variancesOut = variances;
    // The document is marked and its views refreshed once, after the last component is in place.
    doc.SetModified();
    doc.UpdateAllViews(0);
    return true;
}

}  // namespace sq
