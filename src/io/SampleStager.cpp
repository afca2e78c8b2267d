#include "io/SampleStager.h"

namespace sq {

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

void CSampleStager::InsertInner(float key, float stored, float value) {
    // A position that is not a number lies between no two samples; neither can
    // anything lie between samples when the only sample is not a number.
    if (std::isnan(key) || hasNan_ || Size() < 2) return;
    MakeOrdered();
    auto it = map_.lower_bound(key);
    if (it != map_.end() && it->first == key) return;
    map_.emplace_hint(it, key, Sample{stored, value});
}

void CSampleStager::Commit() {
    trace_->ClearSamples();
    size_t n = Size();
    trace_->depths.reserve(n);
    trace_->values.reserve(n);
    if (ordered_) {
        for (const auto& [k, s] : map_) trace_->AppendSample(s.stored, s.value);
    } else {
        for (auto it = front_.rbegin(); it != front_.rend(); ++it) trace_->AppendSample(it->stored, it->value);
        for (const auto& s : back_) trace_->AppendSample(s.stored, s.value);
    }
    front_ = {};
    back_ = {};
    map_.clear();
    ordered_ = false;
}

}  // namespace sq
