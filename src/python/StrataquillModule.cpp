// The compiled part of the `strataquill` Python package: documents, their traces as
// NumPy arrays, the importers and exporters, and the methods of the one registry run
// exactly as `strataquill-cli run` runs them. The package's Python files add pandas
// frames and batch runs on top.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/MessageSink.h"
#include "base/Text.h"
#include "document/DocumentFile.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "io/ClpImport.h"
#include "io/ImageExport.h"
#include "io/ImportDataChoice.h"
#include "io/LasExport.h"
#include "io/LasImport.h"
#include "io/OpenBorehole.h"
#include "io/RawDataImport.h"
#include "io/TextExport.h"
#include "io/TextImport.h"
#include "processing/Method.h"
#include "processing/Recipe.h"
#include "repository/LazyRepository.h"
#include "repository/Repository.h"

namespace py = pybind11;

namespace sq::python {
namespace {

const char* const kKindNames[] = {"line", "image", "sonic", "spectral"};

std::string KindName(int32_t kind) { return kind >= 0 && kind < 4 ? kKindNames[kind] : "unknown"; }

// ---- the repository of method runs -----------------------------------------------------

std::mutex& RepositoryMutex() {
    static std::mutex m;
    return m;
}
std::string& RepositoryPathSetting() {
    static std::string path;
    return path;
}

std::string RepositoryPath() {
    std::lock_guard lock(RepositoryMutex());
    if (!RepositoryPathSetting().empty()) return RepositoryPathSetting();
    const char* env = std::getenv(kRepositoryEnvVar);
    return env && *env ? std::string(env) : std::string();
}

// ---- Python values and messages -----------------------------------------------------------

// A parameter's value as the text `--set` gives it.
std::string ParamText(const std::string& key, const py::handle& value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "1" : "0";
    if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
    if (py::isinstance<py::float_>(value)) {
        // The shortest text that reads back as the same double.
        const double v = value.cast<double>();
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, p);
    }
    throw py::type_error("the value of \"" + key + "\" must be a str, int, float or bool, not " +
                         std::string(py::str(value.get_type().attr("__name__"))));
}

ParamTexts ParamTextsOf(const py::object& params) {
    ParamTexts out;
    if (params.is_none()) return out;
    if (!py::isinstance<py::dict>(params)) throw py::type_error("params must be a dict of keys and values");
    for (auto item : params.cast<py::dict>()) {
        if (!py::isinstance<py::str>(item.first)) throw py::type_error("parameter keys must be str");
        const std::string key = item.first.cast<std::string>();
        out.emplace_back(key, ParamText(key, item.second));
    }
    return out;
}

py::object PyOfJson(const CJsonValue& v) {
    switch (v.type) {
    case CJsonValue::Type::Null: return py::none();
    case CJsonValue::Type::Bool: return py::bool_(v.boolean);
    case CJsonValue::Type::Number: return py::float_(v.number);
    case CJsonValue::Type::String: return py::str(v.text);
    case CJsonValue::Type::Array: {
        py::list l;
        for (const auto& item : v.items) l.append(PyOfJson(item));
        return l;
    }
    case CJsonValue::Type::Object: {
        py::dict d;
        for (const auto& m : v.members) d[py::str(m.key)] = PyOfJson(m.value);
        return d;
    }
    }
    return py::none();
}

// The object `run --json` prints.
py::dict RunDict(const std::string& method, bool ok, const CMethodResult& r, const std::vector<std::string>& messages) {
    py::dict d;
    d["method"] = method;
    d["ok"] = ok;
    d["added"] = r.added;
    d["changed"] = r.changed;
    d["messages"] = messages;
    d["results"] = r.results.type == CJsonValue::Type::Object ? PyOfJson(r.results) : py::dict();
    return d;
}

// The exception types live as long as the interpreter (never destroyed after it).
py::object& RefusedType() {
    static auto* t = new py::object();
    return *t;
}
py::object& FailedType() {
    static auto* t = new py::object();
    return *t;
}

// Raises `type(text)` with .messages (and .step when given) set on the exception.
[[noreturn]] void Raise(py::handle type, const std::string& text, const std::vector<std::string>& messages,
                        size_t step = 0) {
    py::object e = type(text);
    e.attr("messages") = messages;
    e.attr("step") = step ? py::object(py::int_(step)) : py::object(py::none());
    PyErr_SetObject(type.ptr(), e.ptr());
    throw py::error_already_set();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// ---- the document -------------------------------------------------------------------------

class PyDocument {
public:
    PyDocument() = default;

    CStrataquillDoc& Doc() { return doc_; }

    // A method run releases the interpreter; meanwhile the document is not to be touched.
    void CheckIdle() const {
        if (busy_) throw std::runtime_error("the document is busy with a method run in another thread");
    }

    const CTrace& TraceOf(const py::object& key, size_t* indexOut = nullptr) {
        CheckIdle();
        size_t index = 0;
        if (py::isinstance<py::int_>(key)) {
            const int64_t i = key.cast<int64_t>();
            const int64_t n = static_cast<int64_t>(doc_.TraceCount());
            if (i < -n || i >= n) throw py::index_error("trace index " + std::to_string(i) + " is out of range");
            index = static_cast<size_t>(i < 0 ? i + n : i);
        } else if (py::isinstance<py::str>(key)) {
            const std::string name = key.cast<std::string>();
            // As the dialogs and `--set` take a name: the last trace of that name.
            bool found = false;
            for (size_t i = 0; i < doc_.TraceCount(); ++i)
                if (doc_.TraceAt(i)->name == name) {
                    index = i;
                    found = true;
                }
            if (!found) throw py::key_error("no trace named \"" + name + "\"");
        } else {
            throw py::type_error("a trace is given by its name (str) or its index (int)");
        }
        if (indexOut) *indexOut = index;
        return *doc_.TraceAt(index);
    }

    py::dict Run(const std::string& name, const py::object& params, const py::object& index, bool yes) {
        const CMethod* method = FindMethod(name);
        if (!method) throw py::key_error("unknown method \"" + name + "\" (see strataquill.methods())");
        const ParamTexts given = ParamTextsOf(params);
        CRecordingSink sink;
        sink.defaultAnswer = yes;
        const int32_t depthIndex = index.is_none() ? -1 : index.cast<int32_t>();
        if (depthIndex < -1) throw py::value_error("index must not be negative");
        CMethodRunOutcome out;
        {
            Busy busy(*this);
            py::gil_scoped_release release;
            CLazyRepository repo = RunRepository(sink);
            CMethodContext ctx{doc_, sink};
            ctx.repository = repo.Opener();
            ctx.depthIndex = depthIndex;
            out = RunMethodWithText(*method, ctx, given);
        }
        using S = CMethodRunOutcome::Status;
        switch (out.status) {
        case S::Ok: break;
        case S::BadInput:
            if (out.reason == "unknown key") throw py::key_error("\"" + out.badKey + "\": unknown key of " + name);
            throw py::value_error("\"" + out.badKey + "\": " + out.reason);
        case S::Refused: Raise(RefusedType(), Joined(out.messages), out.messages);
        case S::Failed: Raise(FailedType(), Joined(sink.Texts()), sink.Texts());
        }
        return RunDict(name, true, out.result, sink.Texts());
    }

    py::list RunRecipeOn(const CRecipe& recipe, bool yes, bool restore) {
        CRecordingSink sink;
        sink.defaultAnswer = yes;
        CRecipeOutcome out;
        {
            Busy busy(*this);
            py::gil_scoped_release release;
            CLazyRepository repo = RunRepository(sink);
            CMethodContext ctx{doc_, sink};
            ctx.repository = repo.Opener();
            out = RunRecipe(recipe, ctx, restore);
        }
        if (!out.Ok()) {
            std::string text = DescribeRecipeStop(out);
            if (!out.restored) text += " (the steps before it could not all be taken back)";
            if (out.status == CRecipeOutcome::Status::BadInput &&
                (out.reason == "unknown method" || out.reason == "unknown key"))
                throw py::key_error(text);
            if (out.status == CRecipeOutcome::Status::BadInput) throw py::value_error(text);
            Raise(out.status == CRecipeOutcome::Status::Refused ? RefusedType() : FailedType(), text, out.messages,
                  out.stoppedAt);
        }
        py::list steps;
        for (size_t i = 0; i < out.results.size(); ++i)
            steps.append(RunDict(recipe[i].method, true, out.results[i], out.stepMessages[i]));
        return steps;
    }

private:
    struct Busy {
        explicit Busy(PyDocument& d) : doc(d) {
            if (doc.busy_.exchange(true))
                throw std::runtime_error("the document is busy with a method run in another thread");
        }
        ~Busy() { doc.busy_ = false; }
        PyDocument& doc;
    };
    // The repository of a run, opened when a method first asks for it.
    static CLazyRepository RunRepository(CMessageSink& sink) {
        return CLazyRepository(sink, [] { return RepositoryPath(); },
                               "Error: no model repository (set strataquill.set_repository(path) or " +
                                   std::string(kRepositoryEnvVar) + ")");
    }

    CStrataquillDoc doc_;
    std::atomic<bool> busy_{false};
};

// Messages of a failed import or export, as one exception text.
[[noreturn]] void RaiseIo(const std::string& what, const CRecordingSink& sink) {
    const auto texts = sink.Texts();
    throw std::runtime_error(what + (texts.empty() ? std::string() : ": " + Joined(texts)));
}

std::unique_ptr<PyDocument> OpenDocument(const std::string& path) {
    auto d = std::make_unique<PyDocument>();
    CRecordingSink sink;
    std::string error;
    if (!OpenBorehole(d->Doc(), path, sink, error)) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
    return d;
}

template <class F>
std::unique_ptr<PyDocument> Imported(const std::string& what, F&& import) {
    auto d = std::make_unique<PyDocument>();
    CRecordingSink sink;
    if (!import(d->Doc(), sink)) RaiseIo(what, sink);
    return d;
}

template <class F>
void Exported(const std::string& what, F&& exportFn) {
    CRecordingSink sink;
    if (!exportFn(sink)) RaiseIo(what, sink);
}

// NullValue <-> NaN at the module's edge.
py::array_t<float> ValuesOut(const std::vector<float>& v) {
    py::array_t<float> a(static_cast<py::ssize_t>(v.size()));
    float* p = a.mutable_data();
    for (size_t i = 0; i < v.size(); ++i) p[i] = v[i] == NullValue ? std::numeric_limits<float>::quiet_NaN() : v[i];
    return a;
}

py::array_t<float> DepthsOut(const CTrace& t) {
    py::array_t<float> a(static_cast<py::ssize_t>(t.SampleCount()));
    float* p = a.mutable_data();
    for (size_t i = 0; i < t.SampleCount(); ++i) p[i] = t.DepthAt(i);
    return a;
}

std::vector<float> FloatsIn(const py::handle& obj, const char* what, bool nanIsNull) {
    auto a = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(obj);
    if (!a) throw py::type_error(std::string(what) + " must be a 1-D array of numbers");
    if (a.ndim() != 1) throw py::value_error(std::string(what) + " must be 1-D");
    std::vector<float> v(a.data(), a.data() + a.size());
    for (float& x : v)
        if (std::isnan(x)) {
            if (!nanIsNull) throw py::value_error(std::string(what) + " must not hold NaN");
            x = NullValue;
        }
    return v;
}

}  // namespace
}  // namespace sq::python

using namespace sq;
using namespace sq::python;

PYBIND11_MODULE(_strataquill, m) {
    m.doc() = "Compiled core of the strataquill package (see help(strataquill)).";

    RefusedType() = py::reinterpret_borrow<py::object>(
        PyErr_NewExceptionWithDoc("strataquill.MethodRefused",
                                  "A method refused its parameters or the document: the messages its dialog shows "
                                  "(.messages, a list; .step, the recipe step's number or None).",
                                  PyExc_ValueError, nullptr));
    FailedType() = py::reinterpret_borrow<py::object>(
        PyErr_NewExceptionWithDoc("strataquill.MethodFailed",
                                  "A method ran and reported failure (.messages: what it said; .step: the recipe "
                                  "step's number or None).",
                                  PyExc_RuntimeError, nullptr));
    m.attr("MethodRefused") = RefusedType();
    m.attr("MethodFailed") = FailedType();
    m.attr("NULL_VALUE") = NullValue;

    m.def(
        "methods",
        [] {
            py::list out;
            for (const CMethod* method : AllMethods()) {
                const CMethodInfo info = method->Info();
                std::string menu;
                for (char c : info.menuText)
                    if (c != '&') menu += c;
                py::dict d;
                d["name"] = info.name;
                d["menu"] = menu;
                d["summary"] = info.summary;
                d["command"] = info.commandId;
                d["plot_mode"] = info.plotMode >= 0 ? py::object(py::int_(info.plotMode)) : py::object(py::none());
                out.append(d);
            }
            return out;
        },
        "Every method of the registry, in name order: a list of dicts with name (what run() takes), menu (the "
        "program's menu text), summary, command (the menu command number) and plot_mode (None unless the program "
        "runs it in a plot view).");
    m.def(
        "method_help",
        [](const std::string& name, PyDocument* doc) {
            const CMethod* method = FindMethod(name);
            if (!method) throw py::key_error("unknown method \"" + name + "\" (see strataquill.methods())");
            if (doc) doc->CheckIdle();
            return MethodHelpText(*method, doc ? &doc->Doc() : nullptr);
        },
        py::arg("name"), py::arg("doc") = nullptr,
        "The parameters of a method as `strataquill-cli run METHOD --help` lists them: key, kind, default, range or "
        "choices. With doc, choices that follow the document (its traces) are listed as that document offers them.");
    m.def(
        "set_repository",
        [](const std::string& path) {
            std::lock_guard lock(RepositoryMutex());
            RepositoryPathSetting() = path;
        },
        py::arg("path"),
        "The model repository file that methods reading models use (created when missing). Without it the "
        "STRATAQUILL_REPOSITORY environment variable names it; an empty path goes back to that.");
    m.def(
        "parse_recipe",
        [](const std::string& json) {
            CRecipe r;
            std::string error;
            if (!ParseRecipe(json, r, error)) throw py::value_error(error);
            py::list out;
            for (const auto& step : r) {
                py::dict params;
                for (const auto& [k, v] : step.params) params[py::str(k)] = v;
                py::dict d;
                d["method"] = step.method;
                d["params"] = params;
                out.append(d);
            }
            return out;
        },
        py::arg("json"),
        "Reads a recipe's JSON text into a list of {'method': name, 'params': {key: text}}; ValueError naming the "
        "step when it is malformed.");
    m.def(
        "_check_recipe",
        [](const std::string& json) {
            CRecipe r;
            std::string error;
            if (!ParseRecipe(json, r, error)) throw py::value_error(error);
            const CRecipeOutcome check = CheckRecipe(r);
            if (!check.Ok()) throw py::key_error(DescribeRecipeStop(check));
        },
        py::arg("json"),
        "Looks up every step's method and keys without running anything: ValueError when the recipe is malformed, "
        "KeyError naming the step for an unknown method or key.");
    m.def(
        "_escape_for_message",
        [](const std::string& text, size_t limit) {
            return EscapeForMessage(limit ? ShortenForMessage(text, limit) : text);
        },
        py::arg("text"), py::arg("limit") = 200,
        "A user's text as messages hold it: control characters escaped, shortened past `limit` bytes (0: never).");

    py::class_<PyDocument>(m, "Document",
                           "The logs of one borehole: its traces (line, image, sonic, spectral), its header and "
                           "settings. Open one with Document.open(), import one with strataquill.import_las() and "
                           "the like, or start an empty one with Document().")
        .def(py::init<>(), "An empty document.")
        .def_static("open", &OpenDocument, py::arg("path"),
                    "Opens a document file (.stv) or, for a path ending in .las, imports the LAS file into a new "
                    "document. OSError with the reason when the file cannot be read or is not a document.")
        .def(
            "save",
            [](PyDocument& self, const std::string& path) {
                self.CheckIdle();
                std::string error;
                if (!SaveDocument(self.Doc(), path, error)) {
                    PyErr_SetString(PyExc_OSError, error.c_str());
                    throw py::error_already_set();
                }
            },
            py::arg("path"),
            "Saves the document file. The file is written whole or not at all (a temporary file beside it "
            "takes its place when complete).")
        .def_property(
            "borehole_id", [](PyDocument& self) { return self.Doc().header.boreholeId; },
            [](PyDocument& self, const std::string& id) {
                self.CheckIdle();
                self.Doc().header.boreholeId = id;
            },
            "The borehole ID of the header band.")
        .def_property_readonly(
            "vertical_unit", [](PyDocument& self) { return std::string(VerticalUnitLabel(self.Doc().VerticalUnit())); },
            "The vertical unit of the document's first trace, in which depths() gives positions (Meters when the "
            "document is empty).")
        .def_property_readonly(
            "title", [](PyDocument& self) { return self.Doc().title; }, "The document's title.")
        .def("__len__", [](PyDocument& self) { return self.Doc().TraceCount(); }, "The number of traces.")
        .def_property_readonly(
            "trace_names",
            [](PyDocument& self) {
                self.CheckIdle();
                std::vector<std::string> names;
                for (size_t i = 0; i < self.Doc().TraceCount(); ++i) names.push_back(self.Doc().TraceAt(i)->name);
                return names;
            },
            "The names of the traces, in document order.")
        .def_property_readonly(
            "traces",
            [](PyDocument& self) {
                self.CheckIdle();
                py::list out;
                for (size_t i = 0; i < self.Doc().TraceCount(); ++i) {
                    const CTrace& t = *self.Doc().TraceAt(i);
                    py::dict d;
                    d["index"] = i;
                    d["name"] = t.name;
                    d["kind"] = KindName(self.Doc().KindAt(i));
                    d["units"] = t.units;
                    d["samples"] = t.SampleCount();
                    d["vertical_unit"] = std::string(VerticalUnitLabel(t.verticalUnit));
                    d["track"] = t.trackIndex;
                    out.append(d);
                }
                return out;
            },
            "One dict per trace, in document order: index, name, kind ('line', 'image', 'sonic', 'spectral'), "
            "units, samples, vertical_unit, track.")
        .def(
            "units", [](PyDocument& self, const py::object& trace) { return self.TraceOf(trace).units; },
            py::arg("trace"), "The unit text of a trace (by name: the last trace of that name; or by index).")
        .def(
            "kind",
            [](PyDocument& self, const py::object& trace) {
                size_t i = 0;
                self.TraceOf(trace, &i);
                return KindName(self.Doc().KindAt(i));
            },
            py::arg("trace"), "The kind of a trace: 'line', 'image', 'sonic' or 'spectral'.")
        .def(
            "depths", [](PyDocument& self, const py::object& trace) { return DepthsOut(self.TraceOf(trace)); },
            py::arg("trace"),
            "The positions of a trace's samples (float32), in the trace's vertical unit (depth or time).")
        .def(
            "values",
            [](PyDocument& self, const py::object& trace) {
                const auto* line = dynamic_cast<const CLineTrace*>(&self.TraceOf(trace));
                if (!line) throw py::type_error("values() reads line traces; use image() for the others");
                std::vector<float> v(line->SampleCount());
                for (size_t i = 0; i < v.size(); ++i) v[i] = line->ValueAt(i);
                return ValuesOut(v);
            },
            py::arg("trace"),
            "The values of a line trace (float32), one per sample of depths(); a missing value (the program's "
            "null, -9999.99) is NaN.")
        .def(
            "image",
            [](PyDocument& self, const py::object& trace) {
                size_t index = 0;
                const auto* image = dynamic_cast<const CImageTrace*>(&self.TraceOf(trace, &index));
                if (!image) throw py::type_error("image() reads image, sonic and spectral traces");
                size_t width = 0;
                for (size_t i = 0; i < image->SampleCount(); ++i) width = std::max(width, image->VectorAt(i).size());
                py::array_t<uint16_t> data({static_cast<py::ssize_t>(image->SampleCount()),
                                            static_cast<py::ssize_t>(width)});
                auto w = data.mutable_unchecked<2>();
                for (size_t i = 0; i < image->SampleCount(); ++i) {
                    const auto& v = image->VectorAt(i);
                    for (size_t k = 0; k < width; ++k)
                        w(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(k)) = k < v.size() ? v[k] : 0;
                }
                py::array_t<double> axis(static_cast<py::ssize_t>(width));
                std::string axisName = "element";
                if (const auto* sonic = dynamic_cast<const CSonicTrace*>(image)) {
                    for (size_t k = 0; k < width; ++k) axis.mutable_data()[k] = sonic->SampleTime(k, width);
                    axisName = "time (microseconds)";
                } else {
                    for (size_t k = 0; k < width; ++k) axis.mutable_data()[k] = static_cast<double>(k);
                    if (dynamic_cast<const CSpectralTrace*>(image)) axisName = "channel";
                }
                py::dict d;
                d["depths"] = DepthsOut(*image);
                d["data"] = data;
                d["axis"] = axis;
                d["axis_name"] = axisName;
                d["kind"] = KindName(self.Doc().KindAt(index));
                return d;
            },
            py::arg("trace"),
            "An image, sonic or spectral trace as a dict: depths (float32, one per row), data (uint16, rows x "
            "columns: one waveform or spectrum per sample; shorter vectors are padded with 0), axis (float64, one "
            "per column: the time in microseconds of each waveform sample for sonic traces, the channel for "
            "spectral traces, the element index otherwise), axis_name and kind.")
        .def(
            "add_line",
            [](PyDocument& self, const std::string& name, const py::object& depths, const py::object& values,
               const std::string& units, int track) {
                self.CheckIdle();
                if (name.empty()) throw py::value_error("a trace needs a name");
                const std::vector<float> d = FloatsIn(depths, "depths", false);
                const std::vector<float> v = FloatsIn(values, "values", true);
                if (d.size() != v.size()) throw py::value_error("depths and values differ in length");
                for (size_t i = 1; i < d.size(); ++i)
                    if (!(d[i] > d[i - 1])) throw py::value_error("depths must increase");
                CStrataquillDoc& doc = self.Doc();
                auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
                // As the methods make their outputs: the vertical unit and depth scale of
                // the document's first trace.
                t->verticalUnit = doc.VerticalUnit();
                if (doc.TraceCount()) t->depthScale = doc.TraceAt(0)->depthScale;
                for (size_t i = 0; i < d.size(); ++i) t->AppendSample(ToCanonical(t->verticalUnit, d[i]), v[i]);
                t->UpdatePlotRatio();
                doc.AddTrace(std::move(t), kLineTraceKind, track);
                doc.SetModified();
                return doc.TraceCount() - 1;
            },
            py::arg("name"), py::arg("depths"), py::arg("values"), py::arg("units") = "", py::arg("track") = 0,
            "Adds a line trace from arrays: depths (increasing, in the document's vertical_unit) and values (NaN for "
            "a missing value, stored as the program's null). Returns the new trace's index.")
        .def(
            "run",
            [](PyDocument& self, const std::string& name, const py::object& params, const py::object& index,
               bool yes) { return self.Run(name, params, index, yes); },
            py::arg("name"), py::arg("params") = py::none(), py::arg("index") = py::none(), py::arg("yes") = false,
            "Runs a method of the registry on the document, exactly as `strataquill-cli run NAME --set KEY=VALUE` "
            "does: params maps the command line's keys (the dialog's labels, see method_help(name)) to values "
            "(str, int, float; bool for check boxes); traces are given by name. index: the one depth sample of a "
            "plot-view method (None: all depths). yes: the answer to the method's questions (default No).\n\n"
            "Returns the `--json` object as a dict (method, ok, added, changed, messages, results). Raises KeyError "
            "for an unknown method or key, ValueError for an unusable value, MethodRefused (a ValueError) with the "
            "dialog's messages for a value out of range or a failed check (the document is then unchanged), and "
            "MethodFailed (a RuntimeError) when the method ran and failed. The interpreter's lock is released while "
            "the method runs.")
        .def(
            "_run_recipe_json",
            [](PyDocument& self, const std::string& json, bool yes, bool restore) {
                CRecipe recipe;
                std::string error;
                if (!ParseRecipe(json, recipe, error)) throw py::value_error(error);
                return self.RunRecipeOn(recipe, yes, restore);
            },
            py::arg("json"), py::arg("yes") = false, py::arg("restore") = true,
            "Runs a recipe given as JSON text (see run_recipe). restore=False leaves the document as the stopped "
            "recipe left it (for a caller that discards it).")
        .def(
            "export_las",
            [](PyDocument& self, const std::string& path) {
                self.CheckIdle();
                Exported("LAS export failed", [&](CMessageSink& s) { return ExportLas(self.Doc(), path, s); });
            },
            py::arg("path"), "Exports the line traces as a LAS 2.0 file.")
        .def(
            "export_text",
            [](PyDocument& self, const std::string& path) {
                self.CheckIdle();
                Exported("text export failed", [&](CMessageSink& s) { return ExportText(self.Doc(), path, s); });
            },
            py::arg("path"), "Exports the line traces as a delimited text table.")
        .def(
            "export_image",
            [](PyDocument& self, const py::object& trace, const std::string& path) {
                const auto* image = dynamic_cast<const CImageTrace*>(&self.TraceOf(trace));
                if (!image) throw py::type_error("export_image() writes image, sonic and spectral traces");
                Exported("image export failed", [&](CMessageSink& s) { return WriteImageAscii(*image, path, s); });
            },
            py::arg("trace"), py::arg("path"),
            "Exports an image, sonic or spectral trace as an image table (.dat): one text line per sample with its "
            "depth and its whole vector.");

    m.def(
        "import_las",
        [](const std::string& path) {
            return Imported("LAS import failed", [&](CStrataquillDoc& d, CMessageSink& s) { return ImportLas(d, path, s); });
        },
        py::arg("path"), "Imports a LAS file into a new Document (every curve but the depth curve is a line trace).");
    m.def(
        "import_text",
        [](const std::string& path, int verticalAxis) {
            if (verticalAxis < 0 || verticalAxis > 3) throw py::value_error("vertical_axis must be 0, 1, 2 or 3");
            return Imported("text import failed", [&](CStrataquillDoc& d, CMessageSink& s) {
                CFixedImportDataChoice chooser(verticalAxis);
                return ImportText(d, path, chooser, s);
            });
        },
        py::arg("path"), py::arg("vertical_axis") = 0,
        "Imports a delimited text table into a new Document. vertical_axis answers the question a Time column "
        "asks: 0 traces versus depth, 1 traces versus time, 2 points versus depth, 3 points versus time.");
    m.def(
        "import_raw",
        [](const std::string& path) {
            return Imported("raw-data import failed",
                            [&](CStrataquillDoc& d, CMessageSink& s) { return ImportRawData(d, path, s); });
        },
        py::arg("path"), "Imports a logging system's raw data file (.rd) into a new Document.");
    m.def(
        "import_clp",
        [](const std::string& path, int holdoff, int nearGain, int farGain, double depthOffset) {
            CClpImportParams p;
            p.holdoff = holdoff;
            p.nearGain = nearGain;
            p.farGain = farGain;
            p.depthOffset = depthOffset;
            std::string fault;
            if (!p.InRange(fault)) throw py::value_error(fault);
            return Imported("CLP import failed",
                            [&](CStrataquillDoc& d, CMessageSink& s) { return ImportClp(d, path, p, s); });
        },
        py::arg("path"), py::arg("holdoff") = 110, py::arg("near_gain") = 1, py::arg("far_gain") = 1,
        py::arg("depth_offset") = 0.0,
        "Imports a CLP sonic data file and its wave file into a new Document with the sonic traces \"Near RX\" "
        "and \"Far RX\"; the acquisition values are those the import dialog asks for.");
}
