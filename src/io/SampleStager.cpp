/*
 * Turns samples staged in a front list, a back list and an inner list into one trace ordered by
 * position, and words the warnings about rows that were changed or skipped. Samples stay in the
 * lists until InsertInner first needs to place one between neighbours, which moves them into a map
 * keyed by display position. Commit must come last: it writes whichever form is in use to the
 * trace and empties the staging.
 */
#include "io/SampleStager.h"

#include <algorithm>

namespace sq {

namespace {
std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

// The order of the warnings is fixed, and the result is empty when all four counts are zero.
std::vector<std::string> RowCountWarnings(size_t nonNumbers, size_t nonNumberLines, size_t sortedIn, size_t repeats) {
    std::vector<std::string> w;
    if (nonNumbers > 0)
        w.push_back("Warning: " + Counted(nonNumbers, "value that is not a number was", "values that are not numbers were") +
                    " stored as missing (-9999.99).");
    if (nonNumberLines > 0)
        w.push_back("Warning: " + Counted(nonNumberLines, "data line that does not start with a number was",
                                          "data lines that do not start with a number were") + " skipped.");
    if (sortedIn > 0)
        w.push_back("Warning: " + Counted(sortedIn, "row whose depth runs back was", "rows whose depth runs back were") +
                    " sorted into place.");
    if (repeats > 0)
        w.push_back("Warning: " + Counted(repeats, "row repeats the depth of an earlier row and was",
                                          "rows repeat the depth of an earlier row and were") +
                    " skipped (the first row at a depth is kept).");
    return w;
}

// Walks front_ backwards, since its last element is the first sample, then back_ forwards. The
// keys thus arrive in order and the end hint keeps each insertion cheap. Later calls do nothing.
void CSampleStager::MakeOrdered() {
    if (ordered_) return;
    for (auto it = front_.rbegin(); it != front_.rend(); ++it) map_.emplace_hint(map_.end(), Key(it->stored), *it);
    for (const auto& s : back_) map_.emplace_hint(map_.end(), Key(s.stored), s);
    front_.clear();
    front_.shrink_to_fit();
    back_.clear();
    back_.shrink_to_fit();
    ordered_ = true;
}

// `key` is the display position used for ordering, while `stored` is the canonical one that
// reaches the trace.
void CSampleStager::InsertInner(float key, float stored, float value) {
    // A position that is not a number lies between no two samples; neither can
    // anything lie between samples when the only sample is not a number.
    if (std::isnan(key) || hasNan_ || Size() < 2) return;
    MakeOrdered();
    // Finds the first sample not before the key; an equal key is a repeat, otherwise the new
    // sample goes just in front of it.
    auto it = map_.lower_bound(key);
    if (it != map_.end() && it->first == key) {
        ++repeats_;
        return;
    }
    map_.emplace_hint(it, key, Sample{stored, value});
}

void CSampleStager::Commit() {
    if (!inner_.empty() && !ordered_) {
        // Merge the ordered samples with those that came inside their range, sorted by
        // position (stable: at one position the earliest wins; an inner sample always
        // came after an ordered one at the same position).
        std::vector<Sample> main;
        main.reserve(front_.size() + back_.size());
        for (auto it = front_.rbegin(); it != front_.rend(); ++it) main.push_back(*it);
        main.insert(main.end(), back_.begin(), back_.end());
        auto less = [](const Sample& a, const Sample& b) { return a.stored < b.stored; };
        std::stable_sort(inner_.begin(), inner_.end(), less);
        std::vector<Sample> merged;
        merged.reserve(main.size() + inner_.size());
        size_t i = 0, k = 0;
        while (i < main.size() || k < inner_.size()) {
            // On a tie the main sample goes first, so the inner one is then seen as the repeat.
            // Main 10, 20, 30 with inner 20, 15 gives 10, 15, 20, 30, with one sorted in and one
            // repeat.
            const bool takeMain = k == inner_.size() || (i < main.size() && !(inner_[k].stored < main[i].stored));
            const Sample s = takeMain ? main[i++] : inner_[k++];
            if (!merged.empty() && merged.back().stored == s.stored) {
                ++repeats_;
                continue;
            }
            if (!takeMain) ++sortedIn_;
            merged.push_back(s);
        }
        front_.clear();
        // The merged run goes wholly into back_ with front_ empty, so Size() and the plain copy
        // below work unchanged.
        back_ = std::move(merged);
    }
    inner_ = {};
    trace_->ClearSamples();
    // Taken after the merge, so dropped repeats are not counted, and before the lists are emptied.
    size_t n = Size();
    trace_->depths.reserve(n);
    trace_->values.reserve(n);
    if (ordered_) {
        for (const auto& [k, s] : map_) trace_->AppendSample(s.stored, s.value);
    } else {
        for (auto it = front_.rbegin(); it != front_.rend(); ++it) trace_->AppendSample(it->stored, it->value);
        for (const auto& s : back_) trace_->AppendSample(s.stored, s.value);
    }
    // sortedIn_ and repeats_ are left alone, because callers read them after Commit.
    front_ = {};
    back_ = {};
    map_.clear();
    ordered_ = false;
}

}  // namespace sq
