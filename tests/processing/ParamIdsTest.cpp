// Parameter ids: one short script name per parameter beside its label, accepted
// wherever a key is (--set, --params, recipes), with the labels and their earlier
// spellings still taken; method names compare without regard to case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Json.h"
#include "document/DocumentFile.h"
#include "document/MethodParams.h"
#include "document/StrataquillDoc.h"
#include "io/IoTestUtil.h"
#include "processing/Method.h"
#include "support/RunCli.h"

using namespace sq;
using sq::test::CTempDir;
using sq::test::ReadFile;
using sq::test::RunCli;
using sq::test::WriteFile;

namespace {

// Built from a compile-time source path, so it does not depend on the working directory. The tests
// share this document as input and send their outputs to a CTempDir.
const std::string kExample = std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.stv";

// Wraps a text for the shell, so that blanks, parentheses and "=" in labels reach the program as
// one argument. The text must not contain a single quote itself, since nothing is escaped.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Ends each entry with a newline, so an empty list gives "" and one note gives the note plus "\n".
// Comparing joined text makes a failed check print the entries themselves.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

TEST(ParamIds, EveryMethodDeclaresUniqueSnakeCaseIds) {
    CStrataquillDoc example;
    std::string error;
    ASSERT_TRUE(LoadDocument(example, kExample, error)) << error;
    const auto methods = AllMethods();
    ASSERT_FALSE(methods.empty());
    for (const CMethod* m : methods) {
        // Without a document and with one: lists that follow the document keep their keys.
        const std::vector<const CStrataquillDoc*> docs{nullptr, &example};
        for (const CStrataquillDoc* doc : docs) {
            const std::vector<CParamSpec> specs = m->Params(doc);
            // An empty fault list joins to "", so a failure shows which keys of which method
            // clash.
            EXPECT_EQ(Joined(ParamKeyFaults(specs)), "") << m->Info().name;
        }
    }
}

// In a metre document a method's lengths open in metres (their numbers converted); without
// a document (and in a feet document) they keep the defaults as written.
TEST(ParamIds, LengthsDefaultToTheDocumentsUnit) {
    CStrataquillDoc metres;
    std::string error;
    ASSERT_TRUE(LoadDocument(metres, kExample, error)) << error;
    // Each row names a unit parameter, a number measured in it, and the defaults of both without
    // and with the metre document. The numbers are exact conversions: -3 ft * 0.3048 = -0.9144 m,
    // 1.5 in * 25.4 = 38.1 mm, 4 in * 2.54 = 10.16 cm; 0 stays "0". A method that gains such a
    // length needs a row here.
    const struct {
        const char* method;
        const char* unitId;
        const char* feetUnit;
        const char* metricUnit;
        const char* numberId;
        const char* feetNumber;
        const char* metricNumber;
    } cases[] = {
        {"mode-velocity", "offset_units", "Feet", "Meters", "offset_1", "-3", "-0.9144"},
        {"arrival-velocity", "offset_units", "Feet", "Meters", "far_offset", "-4", "-1.2192"},
        {"fluid-velocity", "offset_units", "Feet", "Meters", "offset_2", "4", "1.2192"},
        {"fluid-velocity", "probe_units", "Inches", "Millimeters", "probe_diameter", "1.5", "38.1"},
        {"amplitude", "offset_units", "Feet", "Meters", "offset", "-3", "-0.9144"},
        {"cement-bond-log", "offset_units", "Feet", "Meters", "near_offset", "-3", "-0.9144"},
        {"resistivity-bh-corrections", "spacing_units", "Inches", "Centimeters", "spacing_1", "0", "0"},
        {"spectral-bh-corrections", "model_diameter_units", "Inches", "Centimeters", "model_diameter", "4", "10.16"},
    };
    for (const auto& c : cases) {
        const CMethod* m = FindMethod(c.method);
        ASSERT_TRUE(m) << c.method;
        for (const bool metric : {false, true}) {
            // The null document stands for the feet case; the example supplies the metre case.
            const std::vector<CParamSpec> specs = m->Params(metric ? &metres : nullptr);
            const CParamSpec* unit = FindParam(specs, c.unitId);
            const CParamSpec* number = FindParam(specs, c.numberId);
            // FindParam gives a pointer that is dereferenced just below, so a renamed id has to
            // stop the test here.
            ASSERT_TRUE(unit && number) << c.method;
            // Defaults are compared as text, so a converted number must also be written without
            // rounding residue: "-0.9144", not a longer decimal.
            EXPECT_EQ(unit->defaultValue, metric ? c.metricUnit : c.feetUnit) << c.method;
            EXPECT_EQ(number->defaultValue, metric ? c.metricNumber : c.feetNumber) << c.method << " " << c.numberId;
        }
    }
}

// A script that gives a length but not its unit hears which unit was taken.
TEST(ParamIds, AScriptedLengthWithoutItsUnitIsNamed) {
    CStrataquillDoc metres;
    std::string error;
    ASSERT_TRUE(LoadDocument(metres, kExample, error)) << error;
    const CMethod* m = FindMethod("arrival-velocity");
    ASSERT_TRUE(m);
    using KV = std::vector<std::pair<std::string, std::string>>;
    const std::string note =
        "offset_units not given: Meters, the document's unit (offset_units=Feet reads the numbers in feet)";
    // One offset without its unit gives exactly one note, which names the parameter by id and
    // tells how to get the other reading.
    EXPECT_EQ(Joined(DocumentUnitNotes(*m, metres, KV{{"near_offset", "-3"}})), note + "\n");
    // The unit is given as "Units" here and not by its id. The note must stay away all the same,
    // so the check has to resolve keys as a run does and not compare spellings.
    EXPECT_EQ(Joined(DocumentUnitNotes(*m, metres, KV{{"near_offset", "-3"}, {"Units", "Feet"}})), "");
    EXPECT_EQ(Joined(DocumentUnitNotes(*m, metres, KV{{"name", "Vp"}})), "");  // no number given
    // Through the command line, on standard error, and the run goes on in metres.
    CTempDir dir;
    const std::string out = dir / "out.stv";
    // Gamma serves as both arrivals because only the exit status and the note matter here, not the
    // velocities. The far offset is left at its default.
    const auto r = RunCli("run arrival-velocity " + Quote(kExample) + " -o " + Quote(out) +
                          " --set name=V --set near_arrival=Gamma --set far_arrival=Gamma --set near_offset=-1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
}

TEST(ParamIds, TheKeyCheckFindsEveryKindOfClash) {
    // The misspelt alias is deliberate: it stands for an earlier label that must stay reserved,
    // and the last case below collides with it.
    const auto start = CParamSpec::Number("start_depth", "Beginning depth", 0).Alias("Begining depth");
    const auto end = CParamSpec::Number("end_depth", "Ending depth", 0);
    // Only the id and the label matter to the key check, so the default value is fixed at 0.
    auto number = [](const char* id, const char* label) { return CParamSpec::Number(id, label, 0); };
    // The first two sets are accepted: an id may equal its own label, since both lead to the same
    // parameter. Clashes between different parameters ignore case: "Start_Depth" collides with the
    // id start_depth, and "begining depth" with the alias "Begining depth". The cases between them
    // cover the form of an id: lower case, starting with a letter, single underscores, none at the
    // end.
    const struct {
        const char* what;
        std::vector<CParamSpec> specs;
        bool faulty;
    } cases[] = {
        {"distinct", {start, end}, false},
        {"an id equal to its own label", {number("depth", "Depth"), end}, false},
        {"no id", {start, number("", "Ending depth")}, true},
        {"capitals", {number("StartDepth", "Beginning depth")}, true},
        {"a blank", {number("start depth", "Beginning depth")}, true},
        {"a leading digit", {number("1st_depth", "Beginning depth")}, true},
        {"a double underscore", {number("start__depth", "Beginning depth")}, true},
        {"a trailing underscore", {number("start_", "Beginning depth")}, true},
        {"one id twice", {start, number("start_depth", "Ending depth")}, true},
        {"an id that is another's label", {start, number("end_depth", "Start_Depth")}, true},
        {"a label that is another's id", {number("depth", "Top"), number("bottom", "depth")}, true},
        {"one label twice", {start, number("end_depth", "Beginning depth")}, true},
        {"an earlier label that is another's label", {start, number("end_depth", "begining depth")}, true},
    };
    // Only whether there are faults is compared, so the wording of a fault can change without
    // touching this table.
    for (const auto& c : cases) EXPECT_EQ(ParamKeyFaults(c.specs).empty(), !c.faulty) << c.what;
}

TEST(ParamIds, KeysResolveByIdLabelAndEarlierLabel) {
    const CMethod* arrival = FindMethod("first-arrival");
    const CMethod* filter = FindMethod("filter");
    ASSERT_TRUE(arrival && filter);
    // Case and outer blanks of a key are ignored, but "half width" is refused: a blank does not
    // stand for the underscore of an id. The first-arrival labels contain "=", so their pairs
    // arrive cut in the wrong place. Key "... (0 " and value " none) 2=5" rejoin to "... (0 =
    // none) 2=5", which gives the label ending in "2" and the value 5.
    const struct {
        const CMethod* method;
        std::vector<std::pair<std::string, std::string>> given;
        std::string badKey;  // "" when every key resolves
    } cases[] = {
        {filter, {{"half_width", "1"}, {"TRACE", "GR"}}, ""},
        {filter, {{" Enter number of points in half filter ", "1"}}, ""},
        {filter, {{"half_widht", "1"}}, "half_widht"},
        {filter, {{"half width", "1"}}, "half width"},
        {arrival, {{"high_pass_2", "5"}}, ""},
        // Split at the first "=" of the label: put back together, the old spelling too.
        {arrival, {{"High Pass Filter Frequency (KHz)  (0 ", " none) 2=5"}}, ""},
        {arrival, {{"High Pass Filter Frequncy (KHz)  (0 ", " none) 2=5"}}, ""},
        {arrival, {{"High Pass Filter Frequncy (KHz)  (0 ", " nothing) 2=5"}}, "High Pass Filter Frequncy (KHz)  (0 "},
    };
    for (const auto& c : cases) {
        std::string badKey;
        EXPECT_EQ(CheckMethodKeys(*c.method, c.given, badKey), c.badKey.empty()) << c.given[0].first;
        // A bad key is reported as it was given. In the last case that is the piece before the
        // first "=", because the rejoined text matches no label either. When every key resolves,
        // badKey stays empty.
        EXPECT_EQ(badKey, c.badKey);
    }
}

TEST(ParamIds, MethodNamesCompareWithoutCase) {
    for (const char* name : {"filter", "Filter", "FILTER", "Depth-Shift"}) {
        const CMethod* m = FindMethod(name);
        ASSERT_NE(m, nullptr) << name;
        std::string lower = name;
        // The cast to unsigned char is needed because std::tolower is undefined for negative char
        // values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Whatever case was asked for, the method found reports its own lower-case name.
        EXPECT_EQ(m->Info().name, lower);
    }
    // Only a whole name matches: "filters" does not fall back to "filter", and an empty name
    // yields null instead of some first method.
    EXPECT_EQ(FindMethod("filters"), nullptr);
    EXPECT_EQ(FindMethod(""), nullptr);
}

// The same run given by ids, by labels (any case) and by the labels' earlier spellings
// writes the same document and answers the same.
TEST(ParamIds, IdsLabelsAndOldLabelsGiveTheSameRun) {
    CTempDir dir;
    // The first way of each case is the reference and the later ones must reproduce it, so all
    // ways of a case have to carry the same values. The third filter way gives the trace twice, by
    // id and by label, with the same value, so the result does not depend on which of them counts.
    // The first-arrival labels contain "=", which takes the rejoining of split keys through the
    // command line as well.
    const struct {
        std::string method;
        std::vector<std::vector<std::string>> ways;  // each: the --set texts of one run
    } cases[] = {
        {"filter",
         {{"trace=Gamma", "half_width=3"},
          {"Select Trace=Gamma", "Enter number of points in half filter=3"},
          {"TRACE=Gamma", "select trace=Gamma", "Half_Width=3"}}},
        {"create-log",
         {{"log=Ramp", "units=m", "start_depth=100", "end_depth=120", "start_value=1", "end_value=5"},
          {"Log to create or change=Ramp", "Units for new trace=m", "Beginning depth=100", "Ending depth=120",
           "Beginning log value=1", "Ending log value=5"},
          {"Log to create or change=Ramp", "Units for new trace=m", "Begining depth=100", "Ending depth=120",
           "Begining log value=1", "Ending log value=5"}}},
        {"bh-volume",
         {{"name=Vol", "outer_diameter=Caliper", "start_depth=50", "end_depth=60"},
          {"Log to add=Vol", "Outer diameter log=Caliper", "Begining depth=50", "Ending depth=60"}}},
        {"first-arrival",
         {{"threshold_1=2100", "high_pass_1=5", "low_pass_2=30"},
          {"Threshold (0-4095) 1=2100", "High Pass Filter Frequency (KHz)  (0 = none) 1=5",
           "Low Pass Filter Frequency (KHz)  (0 = none) 2=30"},
          {"Threshold (0-4095) 1=2100", "High Pass Filter Frequncy (KHz)  (0 = none) 1=5",
           "Low Pass Filter Frequncy (KHz)  (0 = none) 2=30"}}},
    };
    for (const auto& c : cases) {
        std::string firstOut, firstFile;
        for (size_t w = 0; w < c.ways.size(); ++w) {
            SCOPED_TRACE(c.method + " way " + std::to_string(w));
            // The way number in the file name keeps the runs of one case from overwriting each
            // other.
            const std::string out = dir / (c.method + std::to_string(w) + ".stv");
            std::string args = "run " + c.method + " " + Quote(kExample) + " --json -o " + Quote(out);
            for (const auto& s : c.ways[w]) args += " --set " + Quote(s);
            const auto r = RunCli(args);
            ASSERT_EQ(r.status, 0) << r.out;
            const std::string file = ReadFile(out);
            // Two empty texts would compare equal below, so an output that could not be read must
            // fail here.
            ASSERT_FALSE(file.empty());
            if (w == 0) {
                firstOut = r.out;
                firstFile = file;
                // The run changed something: the keys were not passed over.
                EXPECT_NE(file, ReadFile(kExample));
            } else {
                // Each way writes to a different path, so this also requires that the JSON answer
                // does not contain the output path.
                EXPECT_EQ(r.out, firstOut);
                // A plain comparison inside EXPECT_TRUE keeps a failure from printing two whole
                // documents.
                EXPECT_TRUE(file == firstFile);
            }
        }
    }
}

// --params and a recipe take ids too, and a recipe's method name without case.
TEST(ParamIds, ParamsFilesAndRecipesTakeIds) {
    CTempDir dir;
    // The reference file is written with labels; the two runs below use ids and must produce the
    // same bytes.
    const auto bySet = RunCli("run filter " + Quote(kExample) + " --set 'Select Trace=Gamma' --set "
                              "'Enter number of points in half filter=4' -o " + Quote(dir / "set.stv"));
    ASSERT_EQ(bySet.status, 0) << bySet.out;
    // half_width is a JSON number here but text in --set; both forms must lead to the same value.
    WriteFile(dir / "p.json", R"({"trace": "Gamma", "half_width": 4})");
    const auto byParams =
        RunCli("run Filter " + Quote(kExample) + " --params " + Quote(dir / "p.json") + " -o " + Quote(dir / "params.stv"));
    ASSERT_EQ(byParams.status, 0) << byParams.out;
    // A recipe is an array of steps, each with its method and its params. The single step here
    // repeats the run above.
    WriteFile(dir / "r.json", R"([{"method": "FILTER", "params": {"trace": "Gamma", "half_width": 4}}])");
    const auto byRecipe =
        RunCli("recipe " + Quote(dir / "r.json") + " " + Quote(kExample) + " -o " + Quote(dir / "recipe.stv"));
    ASSERT_EQ(byRecipe.status, 0) << byRecipe.out;
    EXPECT_TRUE(ReadFile(dir / "params.stv") == ReadFile(dir / "set.stv"));
    EXPECT_TRUE(ReadFile(dir / "recipe.stv") == ReadFile(dir / "set.stv"));
}

TEST(ParamIds, AnUnknownIdExitsTwoNamingTheKey) {
    CTempDir dir;
    // The trace key is valid and only the second one is misspelt, so the message has to pick out
    // the right key. It also shows the method as "filter" although the command said "Filter".
    const auto r = RunCli("run Filter " + Quote(kExample) + " --set trace=Gamma --set half_widht=3 -o " +
                          Quote(dir / "o.stv"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\"half_widht\": unknown key (see: strataquill-cli run filter --help)"), std::string::npos)
        << r.out;
    // A refused key must leave no output behind, not even a copy of the input.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.stv"));
}

// Looks up a member and falls back to a shared default-constructed value, so nested calls on a
// missing key end in a failed expectation and not in a null dereference. The reference points into
// the object passed in, which must therefore outlive it.
const CJsonValue& Member(const CJsonValue& object, const std::string& key) {
    static const CJsonValue missing;
    const CJsonValue* v = object.Find(key);
    return v ? *v : missing;
}

// Keeps the order in which the members are stored, so comparing with a list fixes the order of the
// keys as well as their presence.
std::vector<std::string> Keys(const CJsonValue& object) {
    std::vector<std::string> keys;
    for (const auto& m : object.members) keys.push_back(m.key);
    return keys;
}

TEST(ParamIds, HelpAsJsonListsEveryParameter) {
    for (const CMethod* m : AllMethods()) {
        const std::string name = m->Info().name;
        SCOPED_TRACE(name);
        const auto r = RunCli("run " + name + " --help --json");
        ASSERT_EQ(r.status, 0) << r.out;
        CJsonValue root;
        std::string error;
        ASSERT_TRUE(ParseJson(r.out, root, error)) << error << "\n" << r.out;
        EXPECT_EQ(Keys(root), (std::vector<std::string>{"method", "title", "params"}));
        EXPECT_EQ(Member(root, "method").text, name);
        EXPECT_FALSE(Member(root, "title").text.empty());
        // The help run is given no document, so the parameters to compare with are also those for
        // a null document.
        const std::vector<CParamSpec> specs = m->Params(nullptr);
        const CJsonValue& params = Member(root, "params");
        // The loop indexes both lists with the same i, so unequal sizes must stop the test first.
        ASSERT_EQ(params.items.size(), specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            const CJsonValue& p = params.items[i];
            // All nine keys are required for every parameter, whatever its kind. What does not
            // apply is written as null, not left out.
            EXPECT_EQ(Keys(p), (std::vector<std::string>{"id", "label", "kind", "default", "min", "max", "choices",
                                                         "units", "help"}));
            EXPECT_EQ(Member(p, "id").text, specs[i].id);
            // The label is the text from Key(), the same one that given parameters are matched by,
            // so it can be copied from the help into --set.
            EXPECT_EQ(Member(p, "label").text, specs[i].Key());
            EXPECT_EQ(Member(p, "kind").text, ParamKindName(specs[i].kind));
        }
    }
    // The values of a few parameters, each kind's shape.
    const auto read = [](const std::string& method) {
        CJsonValue root;
        std::string error;
        EXPECT_TRUE(ParseJson(RunCli("run " + method + " --help --json").out, root, error)) << error;
        return root;
    };
    using T = CJsonValue::Type;
    const CJsonValue filter = read("filter");
    EXPECT_EQ(Member(filter, "title").text, "Filter Trace");
    // at() throws when a parameter is missing, where plain indexing would read past the end.
    const CJsonValue& trace = Member(filter, "params").items.at(0);
    EXPECT_EQ(Member(trace, "id").text, "trace");
    // A trace parameter has neither a default nor a list of choices here, and both are null.
    EXPECT_EQ(Member(trace, "default").type, T::Null);
    EXPECT_EQ(Member(trace, "choices").type, T::Null);
    const CJsonValue& half = Member(filter, "params").items.at(1);
    EXPECT_EQ(Member(half, "id").text, "half_width");
    EXPECT_EQ(Member(half, "label").text, "Enter number of points in half filter");
    EXPECT_EQ(Member(half, "kind").text, "integer");
    // The default of an integer parameter is a JSON number, not text. The allowed half width runs
    // from 0 to 25.
    EXPECT_EQ(Member(half, "default").type, T::Number);
    EXPECT_EQ(Member(half, "default").number, 0.0);
    EXPECT_EQ(Member(half, "min").number, 0.0);
    EXPECT_EQ(Member(half, "max").number, 25.0);
    const CJsonValue merge = read("depth-merge");
    const CJsonValue& overlap = Member(merge, "params").items.at(3);
    EXPECT_EQ(Member(overlap, "id").text, "overlap");
    // A choice gives its default as the text of the option and not as an index. It has no range,
    // so min is null.
    EXPECT_EQ(Member(overlap, "default").text, "Use shallow log values");
    EXPECT_EQ(Member(overlap, "min").type, T::Null);
    ASSERT_EQ(Member(overlap, "choices").items.size(), 2u);
    EXPECT_EQ(Member(overlap, "choices").items[1].text, "Use deeper log values");
    const CJsonValue create = read("create-log");
    const CJsonValue& whole = Member(create, "params").items.at(2);
    EXPECT_EQ(Member(whole, "id").text, "whole_depth_range");
    // A yes/no parameter has a real JSON boolean as its default, not "true" as text or 1.
    EXPECT_EQ(Member(whole, "default").type, T::Bool);
    // The help shows the present spelling "Beginning depth"; the earlier "Begining depth" is still
    // accepted as a key but not listed as the label.
    EXPECT_EQ(Member(Member(create, "params").items.at(3), "label").text, "Beginning depth");
}

}  // namespace
