#pragma once
// How much an operation may make from a document before it asks the user: ten samples
// (or rows) for each sample the document holds, plus a million. The exports ask before
// writing more rows; the methods ask before adding more samples.
namespace sq {

inline double SampleBudget(double documentSamples) { return 10.0 * documentSamples + 1e6; }

inline bool WithinSampleBudget(double count, double documentSamples) {
    return count <= SampleBudget(documentSamples);  // an estimate that is no number asks too
}

}  // namespace sq
