/*
 * Turns flow, time, level, diameter and delimiter traces into a time series per flow unit, ready
 * for fitting. The delimiter trace marks the units, which leaves n + 1 intervals around n units.
 * Readings are sorted into those intervals and split at the begin time into ambient and transient
 * ones. The yield of a unit is then the transient flow above it less that below it. The unit
 * factors and the begin time parser supply the numbers that the preparation expects, and
 * CheckFlowUnit judges its result, so it comes after it.
 */
#include "flow/FlowData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "document/LineTrace.h"

namespace sq {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The four periods have the same order in `shortForm`, in `factors` and in the period list of
// FlowSpellings; one index serves all three.
struct CRateGroup {
    std::vector<std::string> stems;      // "L", "LTR", ... joined to a period with "/"
    std::vector<std::string> shortForm;  // per second, minute, hour, day ("LPS", ...)
    double factors[4];
};

// Built once on first use, giving cubic metres per second. Each stem is joined to each period
// spelling, so "GAL/MIN", "G/M" and the short "GPM" all give 6.30833383e-05. Keys must be upper
// case, as Lookup raises only the text it is asked for.
const std::map<std::string, double>& FlowSpellings() {
    static const std::map<std::string, double> table = [] {
        const std::vector<std::vector<std::string>> periods = {
            {"S", "SEC", "SECOND"}, {"M", "MIN", "MINUTE"}, {"H", "HOUR"}, {"D", "DAY"}};
        const std::vector<CRateGroup> groups = {
            {{"L", "LTR", "LTRS", "LITERS"},
             {"LPS", "LPM", "LPH", "LPD"},
             {0.001, 1.66666669e-05, 2.77777787e-07, 1.15740741e-08}},
            {{"G", "GAL", "GALS", "GALLONS"},
             {"GPS", "GPM", "GPH", "GPD"},
             {0.003785, 6.30833383e-05, 1.05138895e-06, 4.38078729e-08}},
            {{"CF", "CUBIC FT", "CUBIC FEET"},
             {"CFS", "CFM", "CFH", "CFD"},
             {0.02832, 0.000472, 7.86666624e-06, 3.27777769e-07}},
            {{"CUBIC MTR", "CUBIC MTRS", "CUBIC METERS"},
             {"CMS", "CMM", "CMH", "CMD"},
             {1.0, 0.0166666675, 0.000277777785, 1.15740741e-05}},
        };
        std::map<std::string, double> t;
        for (const auto& g : groups)
            for (size_t p = 0; p < 4; ++p) {
                t[g.shortForm[p]] = g.factors[p];
                for (const auto& stem : g.stems)
                    for (const auto& period : periods[p]) t[stem + "/" + period] = g.factors[p];
            }
        return t;
    }();
    return table;
}

// Apart from case the spelling must match fully; blanks are not trimmed, so " FT" is unknown.
std::optional<double> Lookup(const std::map<std::string, double>& table, const std::string& units) {
    auto it = table.find(Upper(units));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<double> FlowUnitFactor(const std::string& units) { return Lookup(FlowSpellings(), units); }

// Factors to seconds; an unknown spelling gives no value rather than a default of 1.
std::optional<double> TimeUnitFactor(const std::string& units) {
    static const std::map<std::string, double> table = {
        {"SEC", 1.0},     {"SECS", 1.0},     {"SECOND", 1.0}, {"SECONDS", 1.0}, {"MIN", 60.0},
        {"MINS", 60.0},   {"MINUTE", 60.0},  {"MINUTES", 60.0}, {"HRS", 3600.0}, {"HOUR", 3600.0},
        {"HOURS", 3600.0}, {"DAY", 86400.0}, {"DAYS", 86400.0}};
    return Lookup(table, units);
}

// Factors to metres, with the same treatment of unknown spellings.
std::optional<double> LengthUnitFactor(const std::string& units) {
    static const std::map<std::string, double> table = {
        {"FT", 0.3048},     {"FEET", 0.3048}, {"IN", 0.0254},   {"INCH", 0.0254}, {"INCHES", 0.0254},
        {"METERS", 1.0},    {"MTRS", 1.0},    {"CM", 0.01},     {"MM", 0.001}};
    return Lookup(table, units);
}

// Letters and the listed signs are refused, among them the minus, so a negative time cannot be
// entered. Digits, colon, point and blank pass, and so does an empty text. The order of the
// characters is not checked.
bool IsValidBeginTime(const std::string& text) {
    static const char* refused = ",/<>?;'\"[]{}`-=\\~!@#$%^&*()_+|";
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
        // strchr also finds the terminating zero of the list, so a zero character has to be kept
        // away from it.
        if (c != '\0' && std::strchr(refused, c)) return false;
    }
    return true;
}

// Without a colon the text is a plain number of seconds. Otherwise the fields are weighted from
// the right by 1, 60 and 3600: "1:02:30" gives 30 + 120 + 3600 = 3750. An empty field counts as 0.
double ParseBeginTime(const std::string& text) {
    if (text.find(':') == std::string::npos) return std::atof(text.c_str());
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    double seconds = 0.0, factor = 1.0;
    for (size_t i = fields.size(); i-- > 0;) {
        seconds += std::atof(fields[i].c_str()) * factor;
        factor *= 60.0;
    }
    return seconds;
}

// Drops the fraction and pads with blanks, not zeros: 3750.9 becomes " 1: 2:30". ParseBeginTime
// reads that back as 3750, since atof skips leading blanks.
std::string FormatBeginTime(double seconds) {
    const long total = static_cast<long>(seconds);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2i:%2i:%2i", static_cast<int>(total / 3600), static_cast<int>(total % 3600 / 60),
                  static_cast<int>(total % 60));
    return buf;
}

// A unit opens at the first positive sample and closes only at a sample of exactly 0, whose depth
// becomes its bottom. Null or negative samples in between leave it open: values 0, 1, null, 0 at
// depths 10 to 13 give one unit from 11 to 13.
std::vector<std::pair<float, float>> FindFlowUnits(const CLineTrace& delimiter) {
    std::vector<std::pair<float, float>> units;
    const size_t n = delimiter.SampleCount();
    bool inside = false;
    float top = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float v = delimiter.ValueAt(i);
        const bool positive = v > 0.0f && !IsNull(v);
        if (positive && !inside) {
            inside = true;
            top = delimiter.DepthAt(i);
        } else if (!positive && inside && v == 0.0f) {
            inside = false;
            units.push_back({top, delimiter.DepthAt(i)});
        }
    }
    // A unit still open at the end of the trace is closed at the last sample.
    if (inside && n > 0) units.push_back({top, delimiter.DepthAt(n - 1)});
    return units;
}

namespace {

// The value of a trace for the flow sample i at display depth d: the same sample
// when both traces share their depths, else the value at that depth.
float ValueForSample(const CLineTrace& trace, const CLineTrace& flow, size_t i, float d) {
    // Samples that repeat a depth can be told apart only by their index, which a lookup by depth
    // would lose.
    if (trace.depths == flow.depths) return trace.ValueAt(i);
    return trace.ValueAtDepth(d);
}

// Keeps the series sorted, which TransientFlowAt relies on; a reading of equal time goes after
// those already there.
void InsertByTime(std::vector<CFlowReading>& series, const CFlowReading& r) {
    auto it = std::upper_bound(series.begin(), series.end(), r.time,
                               [](double t, const CFlowReading& x) { return t < x.time; });
    series.insert(it, r);
}

// Transient flow of an interval at elapsed time t: reading less the ambient flow,
// interpolated in time, held outside the readings.
double TransientFlowAt(const CFlowInterval& iv, double beginTime, double t) {
    const auto& s = iv.transient;
    if (s.empty()) return 0.0;
    const double ambient = iv.AmbientFlow();
    auto at = [&](size_t k) { return s[k].flow - ambient; };
    auto el = [&](size_t k) { return s[k].time - beginTime; };
    // These two tests leave only times strictly between the first and last reading, so the search
    // below finds a neighbour on either side.
    if (t <= el(0)) return at(0);
    if (t >= el(s.size() - 1)) return at(s.size() - 1);
    size_t hi = 1;
    while (hi < s.size() && el(hi) < t) ++hi;
    const size_t lo = hi - 1;
    const double span = el(hi) - el(lo);
    if (span <= 0.0) return at(hi);
    // With 2 at 10 s and 4 at 20 s, a time of 15 s gives 2 + 2 x 5 / 10 = 3.
    return at(lo) + (at(hi) - at(lo)) * (t - el(lo)) / span;
}

}  // namespace

// Returns an empty text on success, else the message. Units and intervals are rebuilt on each
// call, and an error can leave them partly filled, so the series are usable only after an empty
// result.
std::string PrepareFlowData(const CFlowInputs& in, CFlowData& data) {
    const auto bounds = FindFlowUnits(*in.delimiter);
    const size_t n = bounds.size();
    data.units.assign(n, CFlowUnit{});
    data.intervals.assign(n + 1, CFlowInterval{});
    if (n == 0) return "Error: Ambient flow not defined between all flow units.";
    for (size_t k = 0; k < n; ++k) {
        data.units[k].top = bounds[k].first;
        data.units[k].bottom = bounds[k].second;
    }
    const float firstDepth = in.delimiter->FirstDepth(), lastDepth = in.delimiter->LastDepth();
    // Interval k runs from the bottom of unit k - 1 to the top of unit k.
    auto intervalTop = [&](size_t k) { return k == 0 ? firstDepth : data.units[k - 1].bottom; };
    auto intervalBottom = [&](size_t k) { return k == n ? lastDepth : data.units[k].top; };

    // Starts below any time, so the first reading of an interval never counts as going backwards.
    std::vector<double> lastTime(n + 1, -HUGE_VAL);
    bool backwards = false;
    struct CWellPoint {
        double time, level;
    };
    std::vector<CWellPoint> well;
    const CLineTrace& flow = *in.flow;
    for (size_t i = 0; i < flow.SampleCount(); ++i) {
        const float d = flow.DepthAt(i);
        const float fv = flow.ValueAt(i);
        const float tv = ValueForSample(*in.time, flow, i, d);
        const float lv = ValueForSample(*in.level, flow, i, d);
        if (IsNull(fv) || IsNull(tv) || IsNull(lv)) continue;  // a missing reading is no reading
        CFlowReading r{tv * in.timeFactor, fv * in.flowFactor, lv * in.levelFactor};
        // Taken before the interval is looked for, so the whole-well record also has readings made
        // inside a flow unit.
        if (r.time > in.beginTime) well.push_back({r.time - in.beginTime, r.level});
        for (size_t k = 0; k <= n; ++k) {
            // Both bounds are strict: a reading inside a unit or exactly on its edge belongs to no
            // interval.
            if (!(d > intervalTop(k) && d < intervalBottom(k))) continue;
            // The readings of one zone are taken in time order.
            if (r.time < lastTime[k]) backwards = true;
            lastTime[k] = r.time;
            CFlowInterval& iv = data.intervals[k];
            // A reading exactly at the begin time is transient, with elapsed time 0.
            if (r.time < in.beginTime) {
                iv.ambientFlowSum += r.flow;
                ++iv.ambientCount;
                // Interval k touches unit k - 1 above and unit k below, so its level counts for
                // both; the first and last intervals have one neighbour only.
                if (k > 0) data.units[k - 1].ambientLevelSum += r.level, ++data.units[k - 1].ambientLevelCount;
                if (k < n) data.units[k].ambientLevelSum += r.level, ++data.units[k].ambientLevelCount;
            } else {
                InsertByTime(iv.transient, r);
            }
            break;
        }
    }
    // The whole-well record is kept from the first preparation that found the traces.
    if (data.wellTimes.empty()) {
        std::stable_sort(well.begin(), well.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        // Drawdown of the whole well is measured from the ambient level of the deepest unit.
        const double ambient = data.units[n - 1].AmbientLevel();
        for (const auto& p : well) {
            data.wellTimes.push_back(p.time);
            data.wellDrawdowns.push_back(p.level - ambient);
        }
    }
    if (backwards) return "Error: Time trace values go backwards within a flow interval.";

    CFlowInterval& deepest = data.intervals[n];
    // Below the deepest unit, missing ambient readings are taken as no flow. The count of 1 with a
    // sum of 0 lets the interval pass the check that follows.
    if (deepest.ambientCount == 0) deepest.ambientCount = 1;  // one reading of 0
    if (deepest.transient.size() < 2) {
        const double level = data.units[n - 1].AmbientLevel();
        // Two readings of zero flow replace a record of fewer than two, and the flag on them keeps
        // their invented times out of the unit's series.
        deepest.transient = {{in.beginTime + 0.1, 0.0, level, true}, {in.beginTime + 0.2, 0.0, level, true}};
    }
    for (const auto& iv : data.intervals)
        if (iv.ambientCount == 0) return "Error: Ambient flow not defined between all flow units.";
    for (const auto& iv : data.intervals)
        if (iv.transient.size() < 2) return "Error: At least two transient flow measurement required between each flow unit.";

    for (size_t k = 0; k < n; ++k) {
        CFlowUnit& u = data.units[k];
        const CFlowInterval& above = data.intervals[k];
        const CFlowInterval& below = data.intervals[k + 1];
        // Merges the times of both neighbouring intervals: 10 and 30 above with 20 and 30 below
        // give 10, 20, 30. For a shared time the level of the interval above is kept.
        std::vector<std::pair<double, double>> times;  // elapsed time, water level of that reading
        for (const auto* iv : {&above, &below})
            for (const auto& r : iv->transient) {
                if (r.filled) continue;
                const double t = r.time - in.beginTime;
                bool seen = false;
                for (const auto& x : times) seen = seen || x.first == t;
                if (!seen) times.push_back({t, r.level});
            }
        std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        u.series = CFlowUnitSeries{};
        const double ambientLevel = u.AmbientLevel();
        for (const auto& [t, level] : times) {
            u.series.times.push_back(t);
            // Both flows are less their own ambient flow and interpolated to the same time: 5
            // above and 2 below mean that the unit gives 3.
            u.series.flows.push_back(TransientFlowAt(above, in.beginTime, t) - TransientFlowAt(below, in.beginTime, t));
            u.series.drawdowns.push_back(level - ambientLevel);
        }
        const float dia = in.diameter->ValueAtDepth(u.Middle());
        // A missing diameter becomes radius 0, which CheckFlowUnit then refuses.
        u.series.radius = IsNull(dia) ? 0.0 : dia * in.diameterFactor / 2.0;
    }

    return "";
}

std::string CheckFlowUnit(const CFlowData& data, size_t unit, bool storageFree) {
    if (unit >= data.units.size()) return "Error: No flow unit at this depth.";
    const CFlowUnitSeries& s = data.units[unit].series;
    char buf[160];
    // Written as a negated comparison so that NaN is refused too.
    if (!(s.radius > 0.0) || !std::isfinite(s.radius)) {
        std::snprintf(buf, sizeof buf, "Error: The borehole diameter of flow unit %i is not positive.",
                      static_cast<int>(unit + 1));
        return buf;
    }
    size_t counted = 0;
    // Only readings after the begin time count, so one at elapsed time 0 does not help to reach
    // the minimum of two for a storage-free fit or one otherwise.
    for (double t : s.times) counted += t > 0.0 ? 1 : 0;
    if (counted < (storageFree ? 2u : 1u)) {
        std::snprintf(buf, sizeof buf, "Error: Flow unit %i has fewer measurements than parameters to fit.",
                      static_cast<int>(unit + 1));
        return buf;
    }
    return "";
}

}  // namespace sq
