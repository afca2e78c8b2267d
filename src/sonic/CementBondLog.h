#pragma once
// The cement bond log: from a near and a far waveform trace in a cased borehole, the
// travel time of the casing (steel) arrival to each receiver, the peak-to-peak
// amplitude in a window from that time, and the percentage of bond between a
// completely bonded and an unbonded reference amplitude (a CBL model, kept in the
// repository table CBL).
#include <optional>
#include <string>
#include <vector>

#include "repository/RepositoryRecords.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CRepository;
class CLineTrace;

// Slowness of the steel casing, s/m, and the probe's diameter, m.
inline constexpr double kSteelSlowness = 0.00018700787;
inline constexpr double kProbeDiameter = 0.0381;

struct CCementBondParams {
    // Document traces by index (-1: none chosen).
    int fluidVelocity = -1;
    int caliper = -1;
    int near = -1;
    int far = -1;
    float nearOffset = -3.0f;
    float farOffset = -4.0f;
    int offsetUnits = 0;  // 0 feet, 1 metres
    float bondedDepth = 0.0f;
    float unbondedDepth = 0.0f;
    // The current model.
    double bondedAmplitude = 0.0;
    double unbondedAmplitude = 0.0;
    int windowLength = 100;  // us
};

// The checks of "Use Current" (withDepths) and "Apply Model": every failing one, in
// order.
std::vector<std::string> CheckCementBondInputs(const CStrataquillDoc& doc, const CCementBondParams& p, bool withDepths);

// What the log finds at one depth (display units).
struct CCementBondAt {
    bool defined = false;  // false: no steel-arrival angle (fluid velocity <= 0, >= 1/slowness, missing)
    double nearArrival = 0.0, farArrival = 0.0;  // us
    double nearAmplitude = 0.0, farAmplitude = 0.0;
    double amplitude = 0.0;  // mean of the two
};
// Needs inputs that passed the checks.
CCementBondAt CementBondAt(const CStrataquillDoc& doc, const CCementBondParams& p, float depth);

// "Use Current": the amplitudes at the bonded and unbonded depths become the model's.
// False (messages to the sink, nothing changed) when a check fails.
bool UseCurrentCementBond(const CStrataquillDoc& doc, CCementBondParams& p, CMessageSink& sink);

// "Apply Model": adds "Steel Arrival1", "Steel Arrival2" and "CBL". False (messages to
// the sink, nothing added) when a check fails. added: the new traces' names.
bool ApplyCementBondModel(CStrataquillDoc& doc, const CCementBondParams& p, CMessageSink& sink,
                          std::vector<std::string>* added = nullptr);

// The percentage of bond of a mean amplitude between the model's two amplitudes.
double PercentBonded(double amplitude, double bonded, double unbonded);

// The CBL models of the repository, as the dialog edits them. Operations on a
// repository that fails throw CRepositoryError (the caller reports it).
class CCementBondModels {
public:
    explicit CCementBondModels(CRepository& repository);
    // Opens the table; false (reported) when it is not there.
    bool Open(CMessageSink& sink);
    std::vector<std::string> Names();
    // The first model with exactly this name.
    std::optional<CCBLModelsRecord> Find(const std::string& name);
    // "Save": rewrites the first model called `name`. Refused (false, message) when
    // bonded >= unbonded; false without message when there is no such model.
    bool Save(const std::string& name, const std::string& description, double bonded, double unbonded,
              int windowLength, CMessageSink& sink);
    // "Delete": the first model called `name`. False when there is none.
    bool Delete(const std::string& name);
    // "Add": refused for an empty name, a name any model has (compared without regard
    // to case) or bonded >= unbonded.
    bool Add(const std::string& name, const std::string& description, double bonded, double unbonded,
             int windowLength, CMessageSink& sink);

private:
    CRepository& repository_;
    bool open_ = false;
};

inline constexpr const char* kCblAmplitudeOrder = "Error: Unbonded amplitude must be greater than bonded amplitude.";

}  // namespace sq
