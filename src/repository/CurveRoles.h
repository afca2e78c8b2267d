#pragma once
// Which curve a method's input wants, told by the curve families of the import layout:
// a role names the families whose curves fill it, by the family's name without a unit
// in brackets ("Caliper" covers "Caliper (in)", "Caliper (mm)" and a user's own
// "Caliper (ft)"), compared without regard to case. A curve belongs to the family that
// lays it out (MatchCurveFamily: by mnemonic, then unit).
//
// A method's dialog opens each trace list that holds no choice on the document's only
// trace the list wants: the only curve of its role, or, for waveform, spectral and
// image lists, the only trace of their kind. Several lists of one role or kind (near
// and far receiver, several resistivities): the first takes it.
#include <cstddef>
#include <string>
#include <vector>

#include "document/MethodParams.h"
#include "repository/RepositoryRecords.h"

namespace sq {

class CStrataquillDoc;

// The roles of method inputs (families separated by commas).
inline constexpr const char* kRoleGammaRay = "Gamma ray";
inline constexpr const char* kRoleCaliper = "Caliper";
// Formation resistivities (not a borehole fluid's, nor any curve merely in ohm-m).
inline constexpr const char* kRoleResistivity =
    "Deep resistivity,Medium resistivity,Shallow resistivity,Micro resistivity,Resistivity";
inline constexpr const char* kRoleFluidResistivity = "Fluid resistivity";
inline constexpr const char* kRoleFluidVelocity = "Fluid velocity";
inline constexpr const char* kRoleTemperature = "Temperature";
inline constexpr const char* kRoleBulkDensity = "Bulk density";

// A family's name without a unit in brackets, trimmed: "Caliper (in)" gives "Caliper".
std::string CurveFamilyBaseName(const std::string& familyName);

// True when the family is one of the role's families.
bool FamilyHasRole(const CCurveFamiliesRecord& family, const std::string& role);

// The families that tell roles: the given ones (a repository's), and for each role
// family none of them is named after (a repository made before the family was built
// in) the built-in families of that name.
std::vector<CCurveFamiliesRecord> FamiliesForRoles(const std::vector<CCurveFamiliesRecord>& families);

// True when the line trace's family has the role. `families` as FamiliesForRoles gives.
bool CurveHasRole(const std::vector<CCurveFamiliesRecord>& families, const std::string& name,
                  const std::string& unit, const std::string& role);

// The trace a dialog's list opens on.
struct CTracePreselection {
    std::string key;   // the parameter's key (CParamSpec::Key)
    size_t trace = 0;  // the trace's index in the document
};

// For every Trace parameter without a chosen trace in `chosen` (none, or index -1):
// the document's only trace of its role among the traces it lists, or, for a list of
// waveform, spectral or image traces, its only trace of those kinds; with several
// parameters of one role (or one set of kinds) only the first. `families` as
// FamiliesForRoles gives.
std::vector<CTracePreselection> PreselectedTraces(const CStrataquillDoc& doc, const std::vector<CParamSpec>& specs,
                                                  const CParamValues& chosen,
                                                  const std::vector<CCurveFamiliesRecord>& families);

// The same with the families of the repository at `repositoryPath` (the built-in ones
// when there is none or it cannot be read: a list that opens empty is no fault).
std::vector<CTracePreselection> PreselectedTraces(const CStrataquillDoc& doc, const std::vector<CParamSpec>& specs,
                                                  const CParamValues& chosen, const std::string& repositoryPath);

}  // namespace sq
