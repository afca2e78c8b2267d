// Curve roles: which of a document's curves a method's trace list opens on, told by the
// curve families (built in, or a repository's own), without a window.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "RepoTestUtil.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "repository/CurveRoles.h"
#include "repository/ImportLayout.h"
#include "repository/Repository.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {

struct CCurve {
    const char* name;
    const char* units;
};

std::unique_ptr<CStrataquillDoc> DocWith(const std::vector<CCurve>& curves) {
    auto doc = std::make_unique<CStrataquillDoc>();
    for (const CCurve& c : curves) test::AddLine(*doc, test::MakeLine(c.name, c.units, {{1.0f, 1.0f}, {2.0f, 2.0f}}));
    return doc;
}

// The lists a method's dialog opens filled: parameter id -> trace name.
std::map<std::string, std::string> Opened(const CStrataquillDoc& doc, const std::string& method,
                                          const std::vector<CCurveFamiliesRecord>& families,
                                          const CParamValues& chosen = {}) {
    const CMethod* m = FindMethod(method);
    EXPECT_NE(m, nullptr) << method;
    std::map<std::string, std::string> out;
    if (!m) return out;
    const std::vector<CParamSpec> specs = m->Params(&doc);
    for (const CTracePreselection& p : PreselectedTraces(doc, specs, chosen, FamiliesForRoles(families))) {
        const CParamSpec* spec = FindParam(specs, p.key);
        EXPECT_NE(spec, nullptr) << p.key;
        if (spec) out[spec->id] = doc.TraceAt(p.trace)->name;
    }
    return out;
}

}  // namespace

TEST(CurveRoles, FamiliesByTheirNameWithoutAUnit) {
    EXPECT_EQ(CurveFamilyBaseName("Caliper (in)"), "Caliper");
    EXPECT_EQ(CurveFamilyBaseName(" Gamma ray "), "Gamma ray");
    EXPECT_EQ(CurveFamilyBaseName("Odd (name"), "Odd (name");
    CCurveFamiliesRecord f;
    f.name = "caliper (FT)";
    EXPECT_TRUE(FamilyHasRole(f, kRoleCaliper));
    f.name = "Deep resistivity";
    EXPECT_TRUE(FamilyHasRole(f, kRoleResistivity));
    EXPECT_FALSE(FamilyHasRole(f, kRoleFluidResistivity));
    f.name = "Other resistivity";  // any curve in ohm-m is not yet a formation resistivity
    EXPECT_FALSE(FamilyHasRole(f, kRoleResistivity));
    f.name = "Bit size (in)";
    EXPECT_FALSE(FamilyHasRole(f, kRoleCaliper));
}

TEST(CurveRoles, ADialogOpensOnTheOnlyCurveOfEachRole) {
    struct Case {
        const char* what;
        std::vector<CCurve> curves;
        const char* method;
        std::map<std::string, std::string> opened;  // id -> curve
    };
    const Case cases[] = {
        {"the only gamma curve", {{"CALI", "IN"}, {"GR", "GAPI"}, {"ILD", "OHMM"}}, "gamma-calibration",
         {{"trace", "GR"}}},
        {"a gamma curve by its full name, unit unknown", {{"Gamma", ""}, {"Temp", "degC"}}, "gamma-calibration",
         {{"trace", "Gamma"}}},
        {"two gamma curves: no guess", {{"GR", "API"}, {"SGR", "API"}}, "gamma-calibration", {}},
        {"no gamma curve", {{"TENS", "LBF"}}, "gamma-calibration", {}},
        {"a caliper beside the bit size", {{"BS", "IN"}, {"CALI", "MM"}, {"GR", "API"}}, "bh-volume",
         {{"outer_diameter", "CALI"}}},
        {"two calipers: no guess", {{"CALX", "IN"}, {"CALY", "IN"}}, "bh-volume", {}},
        {"fluid resistivity and temperature, a formation resistivity beside them",
         {{"RESISTIVITY", "OHM-M"}, {"FLUID_RESISTIVITY", "OHM-M"}, {"TEMPERATURE", "DEGC"}}, "salinity",
         {{"fluid_resistivity", "FLUID_RESISTIVITY"}, {"temperature", "TEMPERATURE"}}},
        {"the first resistivity list takes the only one; an unknown ohm-m curve is not one",
         {{"LN", "OHMM"}, {"XYZ", "OHMM"}, {"Caliper", "in"}, {"Fluid Resistivity", "ohm-m"}},
         "resistivity-bh-corrections",
         {{"trace_1", "LN"}, {"caliper", "Caliper"}, {"fluid_resistivity", "Fluid Resistivity"}}},
        {"two formation resistivities: no guess", {{"ILD", "OHMM"}, {"SFLU", "OHMM"}}, "resistivity-bh-corrections",
         {}},
        {"the program's own fluid velocity output", {{"Fluid Velocity", "m/s"}, {"CALI", "IN"}}, "cement-bond-log",
         {{"fluid_velocity", "Fluid Velocity"}, {"caliper", "CALI"}}},
        {"a bulk density for the mechanical properties", {{"RHOB", "G/CC"}, {"DRHO", "G/CC"}},
         "mechanical-properties", {{"density", "RHOB"}}},
        {"a list whose role is not told stays empty", {{"GR", "API"}}, "filter", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Opened(*DocWith(c.curves), c.method, DefaultCurveFamilies()), c.opened);
    }
}

TEST(CurveRoles, AChosenTraceIsKept) {
    const auto owned = DocWith({{"GR", "API"}, {"CALI", "IN"}});
    const CStrataquillDoc& doc = *owned;
    CParamValue v;
    v.index = 1;
    const CMethod* m = FindMethod("gamma-calibration");
    ASSERT_NE(m, nullptr);
    const auto specs = m->Params(&doc);
    const CParamSpec* trace = FindParam(specs, "trace");
    ASSERT_NE(trace, nullptr);
    CParamValues byKey;
    byKey.Set(trace->Key(), v);
    EXPECT_TRUE(PreselectedTraces(doc, specs, byKey, DefaultCurveFamilies()).empty());
    CParamValues none;
    CParamValue unset;
    none.Set(trace->Key(), unset);  // index -1: nothing chosen
    const auto opened = PreselectedTraces(doc, specs, none, DefaultCurveFamilies());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].trace, 0u);
}

TEST(CurveRoles, WaveformListsOpenOnTheOnlyTraceOfTheirKind) {
    CParamSpec near = CParamSpec::Trace("near", "Near", kSonicTraces, true);
    CParamSpec far = CParamSpec::Trace("far", "Far", kSonicTraces, true);
    CParamSpec any = CParamSpec::Trace("any", "Any", kAnyTraces, true);
    for (int receivers : {1, 2}) {
        const auto owned = DocWith({{"GR", "API"}});
        CStrataquillDoc& doc = *owned;
        for (int k = 0; k < receivers; ++k) {
            auto s = std::make_unique<CSonicTrace>();
            s->name = k ? "Far RX" : "Near RX";
            doc.AddTrace(std::move(s), kSonicTraceKind, 1);
        }
        const auto opened = PreselectedTraces(doc, {any, near, far}, {}, DefaultCurveFamilies());
        if (receivers == 1) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].key, "Near");  // the first list of the kind
            EXPECT_EQ(opened[0].trace, 1u);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

TEST(CurveRoles, TheRepositorysFamiliesTellRolesAndOlderRepositoriesGetTheMissingOnes) {
    // A user's family names a caliper mnemonic the built-in ones do not know.
    std::vector<CCurveFamiliesRecord> families = DefaultCurveFamilies();
    CCurveFamiliesRecord hole;
    hole.name = "Caliper (ft)";
    hole.mnemonics = "HOLE";
    hole.units = "FT";
    hole.track = 0;
    families.push_back(hole);
    EXPECT_EQ(Opened(*DocWith({{"HOLE", "FT"}}), "bh-volume", families),
              (std::map<std::string, std::string>{{"outer_diameter", "HOLE"}}));
    EXPECT_TRUE(Opened(*DocWith({{"HOLE", "FT"}}), "bh-volume", DefaultCurveFamilies()).empty());

    // A repository made before the fluid families: its table lacks them, the built-in
    // ones tell the roles; a family it holds is not added twice.
    std::vector<CCurveFamiliesRecord> older;
    for (const auto& f : DefaultCurveFamilies())
        if (f.name.rfind("Fluid", 0) != 0 && f.name != "Temperature") older.push_back(f);
    ASSERT_LT(older.size(), DefaultCurveFamilies().size());
    EXPECT_EQ(FamiliesForRoles(older).size(), DefaultCurveFamilies().size());
    EXPECT_EQ(FamiliesForRoles(DefaultCurveFamilies()).size(), DefaultCurveFamilies().size());
    EXPECT_EQ(Opened(*DocWith({{"Fluid Velocity", "m/s"}}), "cement-bond-log", older),
              (std::map<std::string, std::string>{{"fluid_velocity", "Fluid Velocity"}}));

    // Read from a repository file; none, or one that cannot be read: the built-in ones.
    sqtest::CTempDir dir;
    const std::string path = dir.File("SQRepository.mdb");
    CRecordingSink sink;
    {
        auto repo = CRepository::Open(path, sink, CRepository::OpenMode::CreateIfMissing);
        ASSERT_TRUE(repo) << sink.Texts().size();
        CCurveFamiliesRepository set(*repo);
        ASSERT_TRUE(set.Open(sink));
        set.Add(hole);
    }
    const auto owned = DocWith({{"HOLE", "FT"}, {"GR", "API"}});
    const CStrataquillDoc& doc = *owned;
    const auto specs = FindMethod("bh-volume")->Params(&doc);
    auto opened = PreselectedTraces(doc, specs, {}, path);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].trace, 0u);
    EXPECT_TRUE(PreselectedTraces(doc, specs, {}, dir.File("none.mdb")).empty());
    sqtest::WriteFileText(dir.File("junk.mdb"), "not a database");
    EXPECT_TRUE(PreselectedTraces(doc, specs, {}, dir.File("junk.mdb")).empty());
}
