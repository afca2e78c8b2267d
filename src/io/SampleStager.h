#pragma once
#include <string>
// Collects the samples an importer gives one line trace, in linear time for data that
// arrive in increasing or decreasing order: samples put before the first go to a
// reversed front list, samples put after the last to a back list, and the trace is
// filled once at the end. Put() keeps samples that arrive inside the covered range
// aside and sorts them into place at the end (the first sample at a position wins);
// InsertInner (points data) switches to an ordered map.
#include <cmath>
#include <map>
#include <vector>

#include "document/LineTrace.h"

namespace sq {

class CSampleStager {
public:
    struct Sample {
        float stored;  // canonical position (metres or minutes)
        float value;
    };

    explicit CSampleStager(CLineTrace* trace) : trace_(trace) {}
    CLineTrace* Trace() const { return trace_; }

    size_t Size() const { return ordered_ ? map_.size() : front_.size() + back_.size(); }
    bool Empty() const { return Size() == 0; }
    // Canonical positions of the first and last sample; Size() must not be 0.
    float FirstStored() const {
        if (ordered_) return map_.begin()->second.stored;
        return front_.empty() ? back_.front().stored : front_.back().stored;
    }
    float LastStored() const {
        if (ordered_) return map_.rbegin()->second.stored;
        return back_.empty() ? front_.front().stored : back_.back().stored;
    }
    // Display positions of the first and last sample, as the trace would show them.
    float FirstDisplay() const { return ToDisplay(trace_->verticalUnit, FirstStored()); }
    float LastDisplay() const { return ToDisplay(trace_->verticalUnit, LastStored()); }

    void PushFront(float stored, float value) {
        if (std::isnan(stored)) hasNan_ = true;
        if (ordered_) map_.emplace_hint(map_.begin(), Key(stored), Sample{stored, value});
        else front_.push_back({stored, value});
    }
    void PushBack(float stored, float value) {
        if (std::isnan(stored)) hasNan_ = true;
        if (ordered_) map_.emplace_hint(map_.end(), Key(stored), Sample{stored, value});
        else back_.push_back({stored, value});
    }
    // Curve data: a sample before the first or after the last goes there; one inside
    // the covered range is sorted into place at Commit, unless a sample at its position
    // came first (then it is dropped and counted as a repeat).
    void Put(float stored, float value) {
        if (Empty() || stored > LastStored()) PushBack(stored, value);
        else if (stored < FirstStored()) PushFront(stored, value);
        else inner_.push_back({stored, value});
    }
    // After Commit: samples of Put that were sorted into place, and those dropped
    // because an earlier sample had their position.
    size_t SortedIn() const { return sortedIn_; }
    size_t Repeats() const { return repeats_; }

    // Points data: a sample strictly inside the covered range (display position key)
    // goes between its neighbours; one at the position of an inner sample is dropped.
    void InsertInner(float key, float stored, float value);

    // Moves the samples into the trace (after its present samples are cleared).
    void Commit();

private:
    float Key(float stored) const { return ToDisplay(trace_->verticalUnit, stored); }
    void MakeOrdered();

    CLineTrace* trace_;
    std::vector<Sample> front_;  // reversed: front_.back() is the first sample
    std::vector<Sample> back_;
    std::multimap<float, Sample> map_;
    std::vector<Sample> inner_;  // Put inside the covered range, in arrival order
    size_t sortedIn_ = 0, repeats_ = 0;
    bool ordered_ = false;
    bool hasNan_ = false;
};

// The warnings of an import that counts what it had to change or skip in its rows: values
// that are not numbers (stored as missing), data lines that do not start with a number,
// rows sorted into place and rows whose depth repeats an earlier one. None for zeros.
std::vector<std::string> RowCountWarnings(size_t nonNumbers, size_t nonNumberLines, size_t sortedIn, size_t repeats);

}  // namespace sq
