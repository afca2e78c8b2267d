#pragma once
// Samples that an importer puts at either end of a trace, in linear time for either
// depth order. The importer asks where a sample goes (as PlaceOfSample would answer for
// the trace with every sample so far in place), appends the sample's row to the trace
// whatever the answer (unless it is dropped) and says where it went; Commit puts the
// rows in depth order once at the end. Until then the trace's rows are in arrival
// order, so nothing else may read the trace's order in between.
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/Trace.h"
#include "io/RawDataRecord.h"

namespace sq {

class CEndStager {
public:
    explicit CEndStager(CTrace& trace) : trace_(trace), base_(trace.depths.size()) {
        if (base_ > 0) {
            first_ = trace.depths.front();
            last_ = trace.depths.back();
        }
    }

    ESamplePlace Place(float pos) const {
        if (std::isnan(pos)) return ESamplePlace::Drop;
        if (base_ + rows_ == 0) return ESamplePlace::Append;
        if (pos < first_) return ESamplePlace::Front;
        if (pos > last_) return ESamplePlace::Append;
        return ESamplePlace::Drop;
    }

    // The row just appended to the trace went to `place` (Front or Append).
    void Appended(ESamplePlace place, float pos) {
        if (base_ + rows_ == 0) first_ = last_ = pos;
        else if (place == ESamplePlace::Front) first_ = pos;
        else last_ = pos;
        if (place == ESamplePlace::Front) front_.push_back(base_ + rows_);
        ++rows_;
    }

    // Puts the rows in order: the front rows last-first, the rows the trace had, the
    // appended rows in arrival order.
    void Commit() {
        if (front_.empty()) return;
        const size_t n = base_ + rows_;
        std::vector<size_t> order;
        order.reserve(n);
        order.insert(order.end(), front_.rbegin(), front_.rend());
        for (size_t i = 0; i < base_; ++i) order.push_back(i);
        size_t f = 0;
        for (size_t i = base_; i < n; ++i) {
            if (f < front_.size() && front_[f] == i) {
                ++f;
                continue;
            }
            order.push_back(i);
        }
        trace_.ReorderSamples(order);
        front_.clear();
        base_ = n;
        rows_ = 0;
    }

private:
    CTrace& trace_;
    size_t base_;       // rows the trace had before staging
    size_t rows_ = 0;   // rows appended since
    float first_ = 0.0f, last_ = 0.0f;
    std::vector<size_t> front_;  // appended rows that belong in front, in arrival order
};

// One stager per trace of an import; every trace is committed when the import's scope
// ends, however it ends.
class CEndStagers {
public:
    CEndStagers() = default;
    CEndStagers(const CEndStagers&) = delete;
    CEndStagers& operator=(const CEndStagers&) = delete;
    ~CEndStagers() { CommitAll(); }

    CEndStager& For(CTrace& trace) {
        auto it = stagers_.find(&trace);
        if (it == stagers_.end()) it = stagers_.emplace(&trace, std::make_unique<CEndStager>(trace)).first;
        return *it->second;
    }
    void CommitAll() {
        for (auto& [trace, stager] : stagers_) stager->Commit();
    }

    // Places one sample: `append` appends its row to the trace unless it is dropped.
    template <class AppendFn>
    void Store(CTrace& trace, float pos, AppendFn&& append) {
        CEndStager& s = For(trace);
        const ESamplePlace place = s.Place(pos);
        if (place == ESamplePlace::Drop) return;
        append();
        s.Appended(place, pos);
    }

private:
    std::unordered_map<CTrace*, std::unique_ptr<CEndStager>> stagers_;
};

}  // namespace sq
