/*
 * Turns two logs into fraction logs for one to three constituents, each given as a point in the
 * plane of the two logs. MakeFractionLogs checks the model's geometry, pairs the samples by depth,
 * has ModelFractions work out each pair and adds one trace per constituent to the document.
 * ValidateGraphicalModel applies stricter rules to a model being entered, while
 * GraphicalModelDefect refuses just what cannot be computed. Two converters map between the model
 * and its repository record.
 */
#include "formation/GraphicalModel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "repository/RepositoryRecords.h"

namespace sq {

int CGraphicalModel::Constituents() const {
    switch (type) {
    case kModelUnary: return 1;
    case kModelBinary: return 2;
    case kModelTernary: return 3;
    default: return 0;
    }
}

CGraphicalModel GraphicalModelFromRecord(const CGraphicalModelsRecord& r) {
    CGraphicalModel m;
    m.name = r.name;
    m.description = r.description;
    // The type is taken over unchecked; ValidateGraphicalModel and GraphicalModelDefect both
    // reject values outside the three known ones.
    m.type = r.modelType;
    for (size_t k = 0; k < 3; ++k) {
        m.constituentNames[k] = r.constituentNames[k];
        m.x[k] = r.constituentX[k];
        m.y[k] = r.constituentY[k];
    }
    m.xLogName = r.logNames[0];
    m.yLogName = r.logNames[1];
    return m;
}

// The record has room for four constituents with Z values and three log names. The model uses
// less, so the rest is explicitly cleared, and a record converted to a model and back loses
// whatever it held there.
CGraphicalModelsRecord GraphicalModelRecord(const CGraphicalModel& m) {
    CGraphicalModelsRecord r;
    r.name = m.name;
    r.description = m.description;
    for (size_t k = 0; k < 3; ++k) {
        r.constituentNames[k] = m.constituentNames[k];
        r.constituentX[k] = m.x[k];
        r.constituentY[k] = m.y[k];
        r.constituentZ[k] = 0.0f;
    }
    r.constituentNames[3].clear();
    r.constituentX[3] = r.constituentY[3] = r.constituentZ[3] = 0.0f;
    r.modelType = static_cast<int16_t>(m.type);
    r.logNames = {m.xLogName, m.yLogName, std::string()};
    return r;
}

namespace {

// Twice the signed area of the triangle a, b, c.
float Cross(float ax, float ay, float bx, float by, float cx, float cy) {
    // The sign tells the direction: (0,0), (1,0), (0,1) gives 1, and swapping two points gives -1.
    // ModelFractions relies on it to detect samples outside the triangle.
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool Collinear(const CGraphicalModel& m) {
    const float area = Cross(m.x[0], m.y[0], m.x[1], m.y[1], m.x[2], m.y[2]);
    // Relative to the size of the triangle's sides, so that units do not matter.
    float scale = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        scale = std::max(scale, std::hypot(m.x[j] - m.x[i], m.y[j] - m.y[i]));
    }
    // The scale is the longest side. For (0,0), (100,0), (0,100) the area term is 10000 against a
    // limit of about 0.02. The negated comparison also makes three identical points and NaN
    // coordinates count as collinear.
    return !(std::fabs(area) > 1e-6f * scale * scale);
}

}  // namespace

// Collects the messages instead of stopping at the first; an empty list means the model is valid.
// An unknown type does end the checks, since the number of names and the geometry rules depend on
// it.
std::vector<std::string> ValidateGraphicalModel(const CGraphicalModel& m, const std::string& newName, bool isNew,
                                                const std::vector<std::string>& existingNames) {
    std::vector<std::string> out;
    if (isNew) {
        if (newName.empty()) out.push_back("Error: no name specified.");
        else if (std::find(existingNames.begin(), existingNames.end(), newName) != existingNames.end())
            out.push_back("Error: a model with this name already exists in the repository!");
    }
    if (m.type < kModelUnary || m.type > kModelTernary) {
        out.push_back("Error: no model type selected.");
        return out;
    }
    const int n = m.Constituents();
    for (int k = 0; k < n; ++k)
        if (m.constituentNames[static_cast<size_t>(k)].empty()) {
            out.push_back("Error: names of constituents must be specified.");
            break;
        }
    const auto& x = m.x;
    const auto& y = m.y;
    if ((m.type == kModelBinary && y[0] == y[1]) ||
        (m.type == kModelTernary && (y[0] == y[1] || y[0] == y[2] || y[1] == y[2])))
        out.push_back("Error: equal Y values cause singularity.");
    if ((m.type == kModelBinary && x[0] == x[1]) ||
        (m.type == kModelTernary && (x[0] == x[1] || x[0] == x[2] || x[1] == x[2])))
        out.push_back("Error: equal X values cause singularity.");
    if (m.type == kModelUnary && (x[0] == 0.0f || y[0] == 0.0f))
        out.push_back("Error: xero X or Y values cause singularity.");
    // Distinct X and Y values can still put three points on one line.
    if (m.type == kModelTernary && out.empty() && Collinear(m))
        out.push_back("Error: the constituent points lie on one line.");
    return out;
}

// Allows points that share one coordinate: the triangle (0,0), (1,0), (0,1) passes here but not in
// ValidateGraphicalModel. A unary model fails only at the origin, because ModelFractions uses the
// origin as its second point.
std::string GraphicalModelDefect(const CGraphicalModel& m) {
    switch (m.type) {
    case kModelUnary:
        if (m.x[0] == 0.0f && m.y[0] == 0.0f) return "Error: the constituent point lies at the origin.";
        return {};
    case kModelBinary:
        if (m.x[0] == m.x[1] && m.y[0] == m.y[1]) return "Error: the constituent points coincide.";
        return {};
    case kModelTernary:
        if (Collinear(m)) return "Error: the constituent points lie on one line.";
        return {};
    default: return "Error: the model has no type.";
    }
}

std::array<float, 3> ModelFractions(const CGraphicalModel& m, float x, float y) {
    std::array<float, 3> f{0.0f, 0.0f, 0.0f};
    // Negative shares become 0. The upper limit is 100, not 1; the division by the sum afterwards
    // brings the shares into the range 0 to 1.
    auto limit = [](float v) { return v > 100.0f ? 100.0f : (v < 0.0f ? 0.0f : v); };
    if (m.type == kModelUnary || m.type == kModelBinary) {
        const float x1 = m.x[0], y1 = m.y[0];
        const float x2 = m.type == kModelUnary ? 0.0f : m.x[1];
        const float y2 = m.type == kModelUnary ? 0.0f : m.y[1];
        // Position along the line from one point to the other: the share of the
        // segment between the sample's foot and the other end.
        const float dx = x1 - x2, dy = y1 - y2;
        const float len2 = dx * dx + dy * dy;
        // Coinciding points would divide by zero; the result is all zeros instead.
        if (!(len2 > 0.0f)) return f;
        // With points (0,0) and (10,0), the sample (2.5,3) gives 0.75 and 0.25; its distance from
        // the line has no effect. At (-5,0) the raw shares 1.5 and -0.5 end as 1 and 0.
        f[0] = limit(((x - x2) * dx + (y - y2) * dy) / len2);
        f[1] = limit(((x - x1) * -dx + (y - y1) * -dy) / len2);
        const float sum = f[0] + f[1];
        if (sum > 0.0f) {
            f[0] /= sum;
            f[1] /= sum;
        }
        return f;
    }
    if (m.type == kModelTernary) {
        const float area = Cross(m.x[0], m.y[0], m.x[1], m.y[1], m.x[2], m.y[2]);
        if (!(std::fabs(area) > 0.0f)) return f;
        // Barycentric weights: the sub-triangle opposite each constituent.
        f[0] = limit(Cross(x, y, m.x[1], m.y[1], m.x[2], m.y[2]) / area);
        f[1] = limit(Cross(m.x[0], m.y[0], x, y, m.x[2], m.y[2]) / area);
        f[2] = limit(Cross(m.x[0], m.y[0], m.x[1], m.y[1], x, y) / area);
        // Clipping a negative weight leaves a sum above 1, so the rest is rescaled. For the
        // triangle (0,0), (1,0), (0,1) and the sample (1,1), the weights -1, 1, 1 become 0, 0.5,
        // 0.5.
        const float sum = f[0] + f[1] + f[2];
        if (sum > 0.0f)
            for (float& v : f) v /= sum;
    }
    return f;
}

// The vertical log supplies Y and the depths of the output; the horizontal log supplies X, sampled
// at those depths. All fractions are computed before the first trace is added, so a return of 0
// leaves the document unchanged.
int MakeFractionLogs(CStrataquillDoc& doc, const CGraphicalModel& model, const CLineTrace& vertical,
                     const CLineTrace& horizontal, CMessageSink& sink, std::vector<std::string>* addedNames) {
    if (const std::string defect = GraphicalModelDefect(model); !defect.empty()) {
        sink.Warn(defect);
        return 0;
    }
    const int n = model.Constituents();
    const size_t count = vertical.SampleCount();
    std::vector<std::array<float, 3>> fractions(count);
    std::vector<float> depths(count);
    CTraceSampler sampler(horizontal);
    size_t common = 0;
    for (size_t k = 0; k < count; ++k) {
        const float d = vertical.DepthAt(k);
        const float yv = vertical.ValueAt(k);
        const float xv = sampler.ValueAtDepth(d);
        depths[k] = d;
        if (IsNull(xv) || IsNull(yv)) {
            // A gap in either log keeps its row as nulls, so the output has one sample for each
            // sample of the vertical log.
            fractions[k] = {NullValue, NullValue, NullValue};
            continue;
        }
        ++common;
        fractions[k] = ModelFractions(model, xv, yv);
    }
    if (common == 0) {
        sink.Warn("Error: the vertical and horizontal logs have no samples in common.");
        return 0;
    }
    for (int c = 0; c < n; ++c) {
        auto t = std::make_unique<CLineTrace>(model.constituentNames[static_cast<size_t>(c)], 0, 0, 0, 0.0f, 1.0f,
                                              "fraction");
        // The unit must be set before the samples are appended, as the depth conversion below
        // reads it from the trace.
        t->verticalUnit = vertical.verticalUnit;
        t->depthScale = vertical.depthScale;
        t->depths.reserve(count);
        t->values.reserve(count);
        for (size_t k = 0; k < count; ++k)
            t->AppendSample(ToCanonical(t->verticalUnit, depths[k]), fractions[k][static_cast<size_t>(c)]);
        // The document takes ownership and t is empty after the move, so the name is read through
        // the returned pointer.
        CTrace* added = doc.AddTrace(std::move(t), kLineTraceKind, 0);
        if (addedNames) addedNames->push_back(added->name);
    }
    doc.SetModified();
    doc.UpdateAllViews(0);
    return n;
}

}  // namespace sq
