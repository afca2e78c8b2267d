// The compiled part of the `strataquill` Python package: documents, their traces as
// NumPy arrays, the importers and exporters, and the methods of the one registry run
// exactly as `strataquill-cli run` runs them. The package's Python files add pandas
// frames and batch runs on top.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <initializer_list>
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
#include "document/TraceLookup.h"
#include "document/DisplayPosition.h"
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
#include "repository/ImportLayout.h"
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

// A module of the interpreter's when it has been imported already (numpy), else None.
py::object LoadedModule(const char* name) {
    py::dict modules = py::module_::import("sys").attr("modules");
    return modules.contains(name) ? py::object(modules[name]) : py::object(py::none());
}

// Text of the document as a Python str: UTF-8, with the bytes of a name stored by an
// older program in another code page escaped (\xb0) rather than refused.
py::str Text(const std::string& text) {
    PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
    if (!s) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

std::string TypeName(const py::handle& value) { return py::str(value.get_type().attr("__name__")).cast<std::string>(); }

// A parameter's value as the text `--set` gives it: str, bool, int and float, NumPy's
// scalars of those kinds, and paths.
std::string ParamText(const std::string& key, const py::handle& value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    py::object np = LoadedModule("numpy");
    if (py::isinstance<py::bool_>(value) || (!np.is_none() && py::isinstance(value, np.attr("bool_"))))
        return PyObject_IsTrue(value.ptr()) ? "1" : "0";
    if (PyIndex_Check(value.ptr())) return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())))
                                               .cast<std::string>();
    char buf[32];
    if (!np.is_none() && py::isinstance(value, np.attr("float32"))) {
        // The shortest text that reads back as the same single-precision number.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value.cast<float>());
        return std::string(buf, p);
    }
    if (py::isinstance<py::float_>(value) ||
        py::isinstance(value, py::module_::import("numbers").attr("Real"))) {
        // The shortest text that reads back as the same double.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value.cast<double>());
        return std::string(buf, p);
    }
    if (py::isinstance(value, py::module_::import("os").attr("PathLike")))
        return py::module_::import("os").attr("fsdecode")(value).cast<std::string>();
    throw py::type_error("the value of \"" + key + "\" must be a str, int, float or bool, not " + TypeName(value));
}

// The keys and values of a params mapping, then the keyword arguments (which win, as
// `--set` wins over `--params`).
ParamTexts ParamTextsOf(const py::object& params, const py::dict& keywords = py::dict()) {
    ParamTexts out;
    auto add = [&](const py::handle& mapping) {
        for (auto item : py::reinterpret_borrow<py::dict>(mapping)) {
            if (!py::isinstance<py::str>(item.first))
                throw py::type_error("parameter keys must be str, not " + TypeName(item.first));
            const std::string key = item.first.cast<std::string>();
            out.emplace_back(key, ParamText(key, item.second));
        }
    };
    if (!params.is_none()) {
        if (py::isinstance<py::dict>(params)) add(params);
        else if (py::isinstance(params, py::module_::import("collections.abc").attr("Mapping")))
            add(py::dict(params));
        else
            throw py::type_error("params must be a dict of keys and values, not " + TypeName(params));
    }
    add(keywords);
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
    auto texts = [](const std::vector<std::string>& v) {
        py::list l;
        for (const auto& t : v) l.append(Text(t));
        return l;
    };
    d["added"] = texts(r.added);
    d["changed"] = texts(r.changed);
    d["messages"] = texts(messages);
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

// The category of the warnings the module raises: what the command line prints to
// standard error (an import's, a method's or an export's messages).
py::object& WarningType() {
    static auto* t = new py::object();
    return *t;
}

// Raises each text as a Python warning of the module's category.
void WarnAll(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    py::object warn = py::module_::import("warnings").attr("warn");
    for (const auto& text : texts) warn(Text(text), WarningType(), 1);
}

// Raises a sink's messages as warnings with the text the command line prints (a
// question with the answer it got).
void WarnSink(const CRecordingSink& sink) {
    std::vector<std::string> texts;
    for (const auto& e : sink.entries) {
        std::string text = EscapeForMessage(e.text, true);
        if (e.kind == CRecordingSink::Kind::Ask) text += sink.defaultAnswer ? " [Yes]" : " [No]";
        texts.push_back(std::move(text));
    }
    WarnAll(texts);
}

// A path argument: str, bytes or os.PathLike, as the file system takes it.
std::string PathArg(const py::handle& path, const char* what = "path") {
    if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) &&
        !py::isinstance(path, py::module_::import("os").attr("PathLike")))
        throw py::type_error(std::string(what) + " must be a str, bytes or os.PathLike, not " + TypeName(path));
    const std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<py::bytes>();
    if (bytes.find('\0') != std::string::npos)
        throw py::value_error(std::string(what) + " holds a NUL character, which no file name can hold");
    if (bytes.empty()) throw py::value_error(std::string(what) + " is empty");
    return bytes;
}

// A whole number argument: int, NumPy's integers, anything with __index__. False (and
// `out` untouched) when it does not fit in 64 bits.
bool WholeArg(const py::handle& value, const char* what, int64_t& out) {
    if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be an int, not " + TypeName(value));
    py::object i = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!i) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
    if (overflow) return false;
    out = v;
    return true;
}

// Arrays out as float64 (the default) or float32.
bool WantsFloat32(const py::object& dtype) {
    if (dtype.is_none()) return false;
    const py::dtype dt = py::dtype::from_args(dtype);
    if (dt.kind() == 'f' && dt.itemsize() == 4) return true;
    if (dt.kind() == 'f' && dt.itemsize() == 8) return false;
    throw py::value_error("dtype must be float64 or float32, not " +
                          py::str(static_cast<const py::object&>(dt)).cast<std::string>());
}

// A vertical unit by one of its names ("m", "ft", "Meters", "Ft", ...); -1 when unknown.
int32_t VerticalUnitNamed(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Name {
        const char* text;
        int32_t code;
    };
    static const Name names[] = {{"ft", kFeet},      {"feet", kFeet},      {"foot", kFeet},   {"f", kFeet},
                                 {"m", kMeters},     {"meters", kMeters},  {"metres", kMeters}, {"mtrs", kMeters},
                                 {"meter", kMeters}, {"metre", kMeters},   {"s", kSeconds},   {"sec", kSeconds},
                                 {"seconds", kSeconds}, {"min", kMinutes}, {"minutes", kMinutes},
                                 {"h", kHours},      {"hrs", kHours},      {"hours", kHours}, {"d", kDays},
                                 {"days", kDays}};
    for (const auto& n : names)
        if (name == n.text) return n.code;
    return -1;
}

// The short name of a vertical unit, as frames and depth_unit give it.
std::string VerticalUnitShort(int32_t code) { return VerticalUnitSymbol(code); }

int32_t VerticalUnitArg(const py::handle& unit) {
    if (!py::isinstance<py::str>(unit)) throw py::type_error("depth_unit must be a str such as \"m\" or \"ft\"");
    const int32_t code = VerticalUnitNamed(unit.cast<std::string>());
    if (code < 0)
        throw py::value_error("unknown depth_unit \"" + unit.cast<std::string>() +
                              "\" (use m, ft, s, min, h or d)");
    return code;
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

    // A trace by its index (negative from the end) or its name: the exact name (the last
    // trace of it, as the dialogs and `--set` take a name), else the one name that
    // matches without regard to case.
    const CTrace& TraceOf(const py::handle& key, size_t* indexOut = nullptr) {
        CheckIdle();
        size_t index = 0;
        if (py::isinstance<py::str>(key)) {
            const std::string name = key.cast<std::string>();
            const CTraceLookup found = LookUpTrace(doc_, name);
            if (!found.Found()) throw py::key_error(TraceLookupMessage(found, name, "trace"));
            index = static_cast<size_t>(found.index);
        } else if (!py::isinstance<py::bool_>(key) && PyIndex_Check(key.ptr())) {
            int64_t i = 0;
            const int64_t n = static_cast<int64_t>(doc_.TraceCount());
            if (!WholeArg(key, "a trace index", i) || i < -n || i >= n)
                throw py::index_error("trace index " + py::str(key).cast<std::string>() + " is out of range (the "
                                      "document has " + std::to_string(n) + " traces)");
            index = static_cast<size_t>(i < 0 ? i + n : i);
        } else {
            throw py::type_error("a trace is given by its name (str) or its index (int), not " + TypeName(key));
        }
        if (indexOut) *indexOut = index;
        return *doc_.TraceAt(index);
    }

    // The index of a trace of this document, -1 when it is no longer in it.
    int IndexOf(const CTrace* trace) const {
        for (size_t i = 0; i < doc_.TraceCount(); ++i)
            if (doc_.TraceAt(i) == trace) return static_cast<int>(i);
        return -1;
    }

    py::dict Run(const std::string& name, const py::object& params, const py::dict& keywords, const py::object& index,
                 bool yes) {
        const CMethod* method = FindMethod(name);
        if (!method) throw py::key_error("unknown method \"" + name + "\" (see strataquill.methods())");
        const ParamTexts given = ParamTextsOf(params, keywords);
        CRecordingSink sink;
        sink.defaultAnswer = yes;
        int64_t depthIndex = -1;
        if (!index.is_none() && (!WholeArg(index, "index", depthIndex) || depthIndex < 0 ||
                                 depthIndex > std::numeric_limits<int32_t>::max()))
            throw py::index_error("index must be a depth sample's index (0 or more), not " +
                                  py::str(index).cast<std::string>());
        CMethodRunOutcome out;
        {
            Busy busy(*this);
            py::gil_scoped_release release;
            CLazyRepository repo = RunRepository(sink);
            CMethodContext ctx{doc_, sink};
            ctx.repository = repo.Opener();
            ctx.depthIndex = static_cast<int32_t>(depthIndex);
            out = RunMethodWithText(*method, ctx, given);
        }
        using S = CMethodRunOutcome::Status;
        switch (out.status) {
        case S::Ok: break;
        case S::BadInput:
            if (out.reason == "unknown key") throw py::key_error("\"" + out.badKey + "\": unknown key of " + name);
            throw py::value_error("\"" + out.badKey + "\": " + out.reason);
        case S::Refused: Raise(RefusedType(), Joined(out.messages) + NoAnswerHint(sink, yes), out.messages);
        case S::Failed: Raise(FailedType(), Joined(sink.Texts()) + NoAnswerHint(sink, yes), sink.Texts());
        }
        WarnSink(sink);
        return RunDict(name, true, out.result, sink.Texts());
    }

    // Said after the messages of a stopped run when a question was answered No.
    static std::string NoAnswerHint(const CRecordingSink& sink, bool yes) {
        if (yes) return {};
        for (const auto& e : sink.entries)
            if (e.kind == CRecordingSink::Kind::Ask)
                return "\n(the question was answered No; pass yes=True to answer Yes)";
        return {};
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
            text += NoAnswerHint(sink, yes);
            if (out.status == CRecipeOutcome::Status::BadInput &&
                (out.reason == "unknown method" || out.reason == "unknown key"))
                throw py::key_error(text);
            if (out.status == CRecipeOutcome::Status::BadInput) throw py::value_error(text);
            Raise(out.status == CRecipeOutcome::Status::Refused ? RefusedType() : FailedType(), text, out.messages,
                  out.stoppedAt);
        }
        py::list steps;
        WarnSink(sink);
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

std::unique_ptr<PyDocument> OpenDocument(const py::object& pathArg) {
    const std::string path = PathArg(pathArg);
    auto d = std::make_unique<PyDocument>();
    CRecordingSink sink;
    std::string error;
    if (!OpenBorehole(d->Doc(), path, sink, error)) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
    WarnSink(sink);
    return d;
}

// The curves of a LAS, text or raw-data import are laid out as the program and the
// command line lay them out (keepScale: the traces whose file gave their scale).
template <class F>
std::unique_ptr<PyDocument> Imported(const std::string& what, F&& import, const std::vector<bool>* keepScale = nullptr,
                                     bool layOut = true) {
    auto d = std::make_unique<PyDocument>();
    CRecordingSink sink;
    if (!import(d->Doc(), sink)) RaiseIo(what, sink);
    if (layOut) LayOutImport(d->Doc(), 0, RepositoryPath(), sink, keepScale ? *keepScale : std::vector<bool>{});
    WarnSink(sink);
    return d;
}

template <class F>
void Exported(const std::string& what, bool yes, F&& exportFn) {
    CRecordingSink sink;
    sink.defaultAnswer = yes;
    if (!exportFn(sink)) {
        std::vector<std::string> texts = sink.Texts();
        if (!yes)
            for (const auto& e : sink.entries)
                if (e.kind == CRecordingSink::Kind::Ask) {
                    texts.push_back("(the question was answered No; pass yes=True to answer Yes)");
                    break;
                }
        throw std::runtime_error(what + (texts.empty() ? std::string() : ": " + Joined(texts)));
    }
    WarnSink(sink);
}

// NullValue <-> NaN at the module's edge. float64: each value the shortest decimal that
// reads back as the stored float (123.45 stays 123.45); float32: the stored floats.
py::array ValuesOut(const CLineTrace& line, bool float32) {
    const size_t n = line.SampleCount();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (float32) {
        py::array_t<float> a(static_cast<py::ssize_t>(n));
        float* p = a.mutable_data();
        for (size_t i = 0; i < n; ++i) {
            const float v = line.ValueAt(i);
            p[i] = v == NullValue ? nan : v;
        }
        return a;
    }
    py::array_t<double> a(static_cast<py::ssize_t>(n));
    double* p = a.mutable_data();
    for (size_t i = 0; i < n; ++i) {
        const float v = line.ValueAt(i);
        p[i] = v == NullValue ? double(nan) : ShortestDouble(v);
    }
    return a;
}

// Positions in the trace's vertical unit. float64: the shortest decimal that maps to the
// stored position (5963.0 ft stays 5963.0); float32: the display floats of the views.
py::array DepthsOut(const CTrace& t, bool float32 = false) {
    const size_t n = t.SampleCount();
    if (float32) {
        py::array_t<float> a(static_cast<py::ssize_t>(n));
        float* p = a.mutable_data();
        for (size_t i = 0; i < n; ++i) p[i] = t.DepthAt(i);
        return a;
    }
    py::array_t<double> a(static_cast<py::ssize_t>(n));
    double* p = a.mutable_data();
    for (size_t i = 0; i < n; ++i) p[i] = DisplayPosition(t.verticalUnit, t.depths[i]);
    return a;
}

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

DoubleArray DoublesIn(const py::handle& obj, const char* what) {
    if (py::isinstance<py::str>(obj) || py::isinstance<py::bytes>(obj))
        throw py::type_error(std::string(what) + " must be a 1-D array of numbers, not " + TypeName(obj));
    DoubleArray a;
    try {
        a = DoubleArray::ensure(obj);
    } catch (py::error_already_set&) {
        a = {};
    }
    if (!a) {
        PyErr_Clear();
        throw py::type_error(std::string(what) + " must be a 1-D array of numbers, not " + TypeName(obj));
    }
    if (a.ndim() != 1)
        throw py::value_error(std::string(what) + " must be 1-D, not " + std::to_string(a.ndim()) + "-D");
    return a;
}

// Adds a line trace from positions in `unit` (any order) and values (NaN: missing).
// Rows are sorted by depth (stable), a repeated depth keeps its first row; what was
// sorted, dropped or made missing is returned as warnings.
size_t AddLine(CStrataquillDoc& doc, const std::string& name, const py::handle& depthsArg, const py::handle& valuesArg,
               const std::string& units, const py::handle& trackArg, const py::handle& unitArg,
               std::vector<std::string>& warnings) {
    if (name.empty()) throw py::value_error("a trace needs a name");
    int64_t track = 0;
    if (!WholeArg(trackArg, "track", track) || track < 0 || track > 3)
        throw py::value_error("track must be 0, 1, 2 or 3 (Left, Right, RLeft, RRight Track), not " +
                              py::str(trackArg).cast<std::string>());
    const int32_t docUnit = doc.VerticalUnit();
    const int32_t unit = unitArg.is_none() ? docUnit : VerticalUnitArg(unitArg);
    const DoubleArray d = DoublesIn(depthsArg, "depths");
    const DoubleArray v = DoublesIn(valuesArg, "values");
    if (d.size() != v.size())
        throw py::value_error("depths and values differ in length (" + std::to_string(d.size()) + " and " +
                              std::to_string(v.size()) + ")");
    const size_t n = static_cast<size_t>(d.size());
    std::vector<float> stored(n), values(n);
    size_t nonFinite = 0;
    for (size_t i = 0; i < n; ++i) {
        stored[i] = StoredPosition(unit, d.data()[i]);
        if (!std::isfinite(stored[i])) {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, d.data()[i]);
            throw py::value_error("depths must be finite numbers: depth " + std::to_string(i) + " is " +
                                  std::string(buf, r.ptr) + (std::isfinite(d.data()[i]) ? " (beyond a float)" : ""));
        }
        const double x = v.data()[i];
        const float f = StoredPosition(kMeters, x);  // the value as a float, infinite beyond a float's range
        if (std::isnan(x)) values[i] = NullValue;
        else if (!std::isfinite(f)) {
            values[i] = NullValue;
            ++nonFinite;
        } else values[i] = f;
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return stored[x] < stored[y]; });
    size_t moved = 0, repeated = 0;
    for (size_t k = 0; k < n; ++k)
        if (order[k] != k) ++moved;
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    // As the methods make their outputs: the vertical unit and depth scale of the
    // document's first trace (the given unit for an empty document).
    t->verticalUnit = doc.TraceCount() ? docUnit : unit;
    if (doc.TraceCount()) t->depthScale = doc.TraceAt(0)->depthScale;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        if (k && stored[i] == stored[order[k - 1]]) {
            ++repeated;
            continue;
        }
        t->AppendSample(stored[i], values[i]);
    }
    t->UpdatePlotRatio();
    doc.AddTrace(std::move(t), kLineTraceKind, static_cast<int32_t>(track));
    doc.SetModified();
    const std::string of = "\"" + EscapeForMessage(name) + "\": ";
    if (moved) warnings.push_back(of + std::to_string(moved) + " rows were not in depth order and were sorted");
    if (repeated)
        warnings.push_back(of + std::to_string(repeated) +
                           " rows repeat a depth; the first row of each depth was kept");
    if (nonFinite)
        warnings.push_back(of + std::to_string(nonFinite) + " values that are not finite (or beyond a float) are "
                           "stored as missing");
    return doc.TraceCount() - 1;
}

// The line traces on the union of their depths: the index (the document's unit, as
// DepthsOut gives it) and, per line trace, its values there (NaN elsewhere).
py::tuple FrameData(const CStrataquillDoc& doc) {
    std::vector<float> all;
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) == kLineTraceKind)
            all.insert(all.end(), doc.TraceAt(i)->depths.begin(), doc.TraceAt(i)->depths.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const int32_t unit = doc.VerticalUnit();
    py::array_t<double> index(static_cast<py::ssize_t>(all.size()));
    for (size_t k = 0; k < all.size(); ++k) index.mutable_data()[k] = DisplayPosition(unit, all[k]);
    py::list columns;
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const auto* line = dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
        if (doc.KindAt(i) != kLineTraceKind || !line) continue;
        py::array_t<double> col(static_cast<py::ssize_t>(all.size()));
        double* p = col.mutable_data();
        std::fill(p, p + all.size(), std::numeric_limits<double>::quiet_NaN());
        for (size_t s = 0; s < line->SampleCount(); ++s) {
            const size_t k =
                static_cast<size_t>(std::lower_bound(all.begin(), all.end(), line->depths[s]) - all.begin());
            const float v = line->ValueAt(s);
            if (k < all.size() && v != NullValue) p[k] = ShortestDouble(v);
        }
        columns.append(py::make_tuple(i, Text(line->name), Text(line->units), col));
    }
    return py::make_tuple(index, columns);
}

// A trace of a document as Python sees it: it follows its trace while the trace is in
// the document (names, values and track as they are now) and keeps the document alive.
struct PyTrace {
    py::object owner;  // the Document
    PyDocument* doc = nullptr;
    const CTrace* trace = nullptr;

    // The trace's index now; RuntimeError once it has left the document.
    size_t Index() const {
        doc->CheckIdle();
        const int i = doc->IndexOf(trace);
        if (i < 0) throw std::runtime_error("the trace is no longer in its document");
        return static_cast<size_t>(i);
    }
    const CTrace& Get() const { return *doc->Doc().TraceAt(Index()); }
    std::string Kind() const { return KindName(doc->Doc().KindAt(Index())); }
    const CLineTrace& Line(const char* what) const {
        const auto* line = dynamic_cast<const CLineTrace*>(&Get());
        if (!line)
            throw py::type_error(std::string(what) + " reads line traces; \"" + Get().name + "\" is " + Kind() +
                                 " (use Document.image())");
        return *line;
    }
};

// "0.5-120 m", or "no samples".
std::string RangeText(const CTrace& t) {
    if (!t.SampleCount()) return "no samples";
    char a[32], b[32];
    auto ra = std::to_chars(a, a + sizeof a, DisplayPosition(t.verticalUnit, t.depths.front()));
    auto rb = std::to_chars(b, b + sizeof b, DisplayPosition(t.verticalUnit, t.depths.back()));
    return std::string(a, ra.ptr) + "-" + std::string(b, rb.ptr) + " " + VerticalUnitShort(t.verticalUnit);
}

// Python's repr of a str (quotes and escapes as Python writes them).
std::string Repr(const std::string& text) { return py::repr(Text(text)).cast<std::string>(); }

std::string TraceRepr(const PyTrace& t) {
    const CTrace& tr = t.Get();
    return "<strataquill.Trace " + Repr(tr.name) + " (" + t.Kind() + (tr.units.empty() ? "" : ", " + Repr(tr.units)) +
           ", " + std::to_string(tr.SampleCount()) + " samples, " + RangeText(tr) + ", track " +
           std::to_string(tr.trackIndex) + ")>";
}

std::string DocumentRepr(PyDocument& d) {
    d.CheckIdle();
    const CStrataquillDoc& doc = d.Doc();
    size_t counts[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) >= 0 && doc.KindAt(i) < 4) ++counts[doc.KindAt(i)];
    std::string kinds;
    for (int k = 0; k < 4; ++k)
        if (counts[k]) kinds += (kinds.empty() ? "" : ", ") + std::to_string(counts[k]) + " " + kKindNames[k];
    std::string text = "<strataquill.Document";
    if (!doc.title.empty()) text += " " + Repr(doc.title);
    if (!doc.header.boreholeId.empty()) text += " borehole " + Repr(doc.header.boreholeId);
    text += ": " + std::to_string(doc.TraceCount()) + " traces";
    if (!kinds.empty()) text += " (" + kinds + ")";
    bool any = false;
    float lo = 0.0f, hi = 0.0f;
    for (const auto& t : doc.traces)
        for (float s : {t->depths.empty() ? 0.0f : t->depths.front(), t->depths.empty() ? 0.0f : t->depths.back()}) {
            if (t->depths.empty()) break;
            lo = any ? std::min(lo, s) : s;
            hi = any ? std::max(hi, s) : s;
            any = true;
        }
    if (any) {
        char a[32], b[32];
        const int32_t unit = doc.VerticalUnit();
        auto ra = std::to_chars(a, a + sizeof a, DisplayPosition(unit, lo));
        auto rb = std::to_chars(b, b + sizeof b, DisplayPosition(unit, hi));
        text += ", " + std::string(a, ra.ptr) + "-" + std::string(b, rb.ptr) + " " + VerticalUnitShort(unit);
    }
    return text + ">";
}

PyTrace TraceObject(const py::object& self, const py::handle& key) {
    auto& d = self.cast<PyDocument&>();
    return PyTrace{self, &d, &d.TraceOf(key)};
}

// A real number argument: int, float, NumPy's numbers, anything numbers.Real takes (not
// bool).
double RealArg(const py::handle& value, const char* what) {
    if (py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value) ||
        !py::isinstance(value, py::module_::import("numbers").attr("Real")))
        throw py::type_error(std::string(what) + " must be a number, not " + TypeName(value));
    py::object f = py::reinterpret_steal<py::object>(PyNumber_Float(value.ptr()));
    if (!f) throw py::error_already_set();
    return f.cast<double>();
}

// The choices of `export las/text` (--curves, --null, --order, --step) from the keyword
// arguments of export_las and export_text. curves: a name, a Trace, or a list of them,
// each found as doc[name] finds a line trace; the checks of the export itself then run,
// and what they refuse is a ValueError with their messages.
CLineExportOptions ExportOptionsArg(PyDocument& self, const py::object& curves, const py::object& null,
                                    const py::object& order, const py::object& step) {
    self.CheckIdle();
    CLineExportOptions o;
    const CStrataquillDoc& doc = self.Doc();
    if (!curves.is_none()) {
        std::vector<py::object> items;
        if (py::isinstance<py::str>(curves) || py::isinstance<PyTrace>(curves)) {
            items.push_back(curves);
        } else if (py::isinstance<py::bytes>(curves) ||
                   !py::isinstance(curves, py::module_::import("collections.abc").attr("Iterable"))) {
            throw py::type_error("curves must be a trace name, a Trace or a list of them, not " + TypeName(curves));
        } else {
            for (auto item : curves) items.push_back(py::reinterpret_borrow<py::object>(item));
        }
        if (items.empty()) throw py::value_error("curves needs at least one trace name (None: every line trace)");
        const auto isLine = [&doc](size_t i) { return doc.KindAt(i) == kLineTraceKind; };
        for (const py::object& item : items) {
            if (py::isinstance<PyTrace>(item)) {
                const PyTrace& t = item.cast<const PyTrace&>();
                if (t.doc != &self) throw py::value_error("the trace " + TraceRepr(t) + " is of another document");
                const size_t i = t.Index();
                if (!isLine(i))
                    throw py::value_error("\"" + EscapeForMessage(t.Get().name) + "\" is " + t.Kind() +
                                          "; only line traces are exported (export_image writes the others)");
                o.curves.push_back(t.Get().name);
                continue;
            }
            if (!py::isinstance<py::str>(item))
                throw py::type_error("curves must hold trace names (str) or Trace objects, not " + TypeName(item));
            const std::string name = item.cast<std::string>();
            const CTraceLookup found = LookUpTrace(doc, name, isLine);
            if (!found.Found()) throw py::key_error(TraceLookupMessage(found, name, "line trace"));
            o.curves.push_back(doc.TraceAt(static_cast<size_t>(found.index))->name);
        }
    }
    if (!null.is_none()) {
        const double v = RealArg(null, "null");
        o.nullValue = static_cast<float>(v);
        if (std::isfinite(v) && !std::isfinite(o.nullValue))
            throw py::value_error("null must be a number within a float's range (about 3.4e38), not " +
                                  py::repr(null).cast<std::string>());
    }
    if (!order.is_none()) {
        if (!py::isinstance<py::str>(order))
            throw py::type_error("order must be \"up\" or \"down\", not " + TypeName(order));
        const std::string text = order.cast<std::string>();
        if (text == "up") o.order = ExportOrder::Up;
        else if (text == "down") o.order = ExportOrder::Down;
        else throw py::value_error("order must be \"up\" (deepest row first) or \"down\" (shallowest first), not " +
                                   Repr(text));
    }
    if (!step.is_none()) {
        o.step = RealArg(step, "step");
        // 0 would mean "the stored samples", which None says.
        if (!(o.step > 0.0))
            throw py::value_error("step must be a number above 0 (None writes the stored samples), not " +
                                  py::repr(step).cast<std::string>());
    }
    CRecordingSink sink;
    if (!ValidateLineExport(doc, o, sink)) throw py::value_error(Joined(sink.Texts()));
    return o;
}

// The docstring of Document.run: how to call it, then every method's keys as
// `strataquill-cli run METHOD --help` lists them.
const std::string& RunDoc() {
    static const std::string text = [] {
        std::string t =
            "run(name, params=None, /, *, index=None, yes=False, **keys)\n\n"
            "Runs a method of the registry on the document, exactly as `strataquill-cli run NAME --set KEY=VALUE` "
            "does: the keys, given as keyword arguments (doc.run(\"filter\", trace=\"GR\", half_width=5)) or as "
            "a dict params (which the keyword arguments override), are the command line's keys (listed below and "
            "by method_help(name)), the values str, int, float (NumPy's too) or bool for check boxes; traces are "
            "given by name (as doc[name] finds them) or as \"#N\". index: the one depth sample of a plot-view "
            "method (None: all depths). yes: the answer to the method's questions (default No).\n\n"
            "Returns the `--json` object as a dict (method, ok, added, changed, messages, results); the messages "
            "are also raised as strataquill.StrataquillWarning. Raises KeyError for an unknown method or key, "
            "ValueError for an unusable value, MethodRefused (a ValueError) with the dialog's messages for a value "
            "out of range or a failed check (the document is then unchanged), and MethodFailed (a RuntimeError) "
            "when the method ran and failed. The interpreter's lock is released while the method runs.\n\n"
            "The methods and their keys:\n";
        for (const CMethod* method : AllMethods()) {
            t += "\n" + method->Info().name + "\n";
            std::string help = MethodHelpText(*method, nullptr);
            size_t start = 0;
            while (start < help.size()) {
                size_t end = help.find('\n', start);
                if (end == std::string::npos) end = help.size();
                if (end > start) t += "    " + help.substr(start, end - start) + "\n";
                start = end + 1;
            }
        }
        return t;
    }();
    return text;
}

// The docstring of export_las and export_text.
std::string ExportDoc(const std::string& what, const std::string& defaultOrder) {
    return "Exports the line traces as " + what + ", as `strataquill-cli export` does with --curves, --null, "
           "--order and --step.\n\n"
           "yes: the answer to the export's questions (default No). curves: the traces to write, in this order: "
           "a name, a Trace or a list of them (a name is found as doc[name] finds a line trace; every line trace "
           "of the name found is written); None: every line trace in document order. null: the number written "
           "for a missing value (default -9999.99). order: \"up\" (deepest row first) or \"down\" (shallowest "
           "first); None: \"" + defaultOrder + "\". step: resample every curve on a regular grid of this step "
           "(in the document's depth unit); None: the stored samples.\n\n"
           "KeyError for a name that finds no line trace, TypeError or ValueError for an unusable option; "
           "RuntimeError with the export's messages when the file cannot be written. What the export says "
           "(values written as the NULL value, a value that equals it) is raised as StrataquillWarning.";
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
    WarningType() = py::reinterpret_borrow<py::object>(
        PyErr_NewExceptionWithDoc("strataquill.StrataquillWarning",
                                  "What the command line prints to standard error: an import's, a method's or an "
                                  "export's warnings and notes, with the same text.",
                                  PyExc_UserWarning, nullptr));
    m.attr("StrataquillWarning") = WarningType();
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
            return PyOfJson(MethodHelpJson(*method, doc ? &doc->Doc() : nullptr));
        },
        py::arg("name"), py::arg("doc") = nullptr,
        "The parameters of a method as `strataquill-cli run METHOD --help --json` gives them: a dict with method, "
        "title and params, a list of dicts with id (the key run() takes), label (the dialog's label, also a key), "
        "kind, default, min, max, choices, units and help. With doc, choices that follow the document (its traces) "
        "are listed as that document offers them.");
    m.def(
        "set_repository",
        [](const py::object& pathArg) {
            // An empty path goes back to the environment's.
            const std::string path = py::isinstance<py::str>(pathArg) && pathArg.cast<std::string>().empty()
                                         ? std::string()
                                         : PathArg(pathArg);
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

    py::class_<PyTrace>(m, "Trace",
                        "A trace of a document (doc[\"GR\"], doc[3], doc.traces). It follows its trace: name, "
                        "values and track are read as they are now; RuntimeError once the trace has left the "
                        "document. t[\"name\"] and the like give the same fields as the attributes.")
        .def_property_readonly(
            "name", [](const PyTrace& t) { return Text(t.Get().name); }, "The trace's name.")
        .def_property_readonly(
            "units", [](const PyTrace& t) { return Text(t.Get().units); }, "The unit text of its values.")
        .def_property_readonly(
            "description", [](const PyTrace& t) { return Text(t.Get().description); },
            "What the file the trace came from says of it (a LAS curve's description).")
        .def_property_readonly(
            "kind", [](const PyTrace& t) { return t.Kind(); }, "'line', 'image', 'sonic' or 'spectral'.")
        .def_property_readonly(
            "index", [](const PyTrace& t) { return t.Index(); },
            "Its position in the document's trace list (changes when traces before it go).")
        .def_property_readonly(
            "track", [](const PyTrace& t) { return t.Get().trackIndex; },
            "Its track: 0 Left, 1 Right, 2 RLeft, 3 RRight.")
        .def_property_readonly(
            "samples", [](const PyTrace& t) { return t.Get().SampleCount(); }, "The number of samples.")
        .def_property_readonly(
            "depth_unit", [](const PyTrace& t) { return VerticalUnitShort(t.Get().verticalUnit); },
            "The unit of depths: 'm', 'ft', or for time axes 's', 'min', 'h', 'd'.")
        .def_property_readonly(
            "vertical_unit", [](const PyTrace& t) { return std::string(VerticalUnitLabel(t.Get().verticalUnit)); },
            "The unit of depths as the log view's header names it ('Mtrs', 'Ft', ...).")
        .def_property_readonly(
            "depths", [](const PyTrace& t) { return DepthsOut(t.Get()); },
            "The positions of its samples (float64): each the shortest decimal that maps to the "
            "stored position, in depth_unit.")
        .def_property_readonly(
            "values", [](const PyTrace& t) { return ValuesOut(t.Line("values"), false); },
            "The values of a line trace (float64, each the shortest decimal of the stored "
            "number), NaN where missing. to_numpy(np.float32) gives the stored floats.")
        .def(
            "to_numpy",
            [](const PyTrace& t, const py::object& dtype) {
                return ValuesOut(t.Line("to_numpy()"), WantsFloat32(dtype));
            },
            py::arg("dtype") = py::none(), "The values as float64 (default) or float32 (dtype=numpy.float32).")
        .def(
            "to_series",
            [](const PyTrace& t) {
                const CLineTrace& line = t.Line("to_series()");
                py::object pd = py::module_::import("pandas");
                const char* axis = IsTimeUnit(line.verticalUnit) ? "TIME" : "DEPT";
                py::object index = pd.attr("Index")(DepthsOut(line), py::arg("name") = axis);
                return pd.attr("Series")(ValuesOut(line, false), py::arg("index") = index, py::arg("name") = line.name);
            },
            "The values as a pandas Series indexed by depth (float64 both).")
        .def("__len__", [](const PyTrace& t) { return t.Get().SampleCount(); })
        .def("__repr__", &TraceRepr)
        .def("__eq__",
             [](const PyTrace& a, const py::object& b) {
                 return py::isinstance<PyTrace>(b) && b.cast<const PyTrace&>().trace == a.trace &&
                        b.cast<const PyTrace&>().doc == a.doc;
             })
        .def("__hash__", [](const PyTrace& t) { return std::hash<const void*>()(t.trace); })
        .def(
            "__getitem__",
            [](const PyTrace& t, const std::string& field) -> py::object {
                const CTrace& tr = t.Get();
                if (field == "index") return py::int_(t.Index());
                if (field == "name") return Text(tr.name);
                if (field == "kind") return py::str(t.Kind());
                if (field == "units") return Text(tr.units);
                if (field == "samples") return py::int_(tr.SampleCount());
                if (field == "vertical_unit") return py::str(VerticalUnitLabel(tr.verticalUnit));
                if (field == "track") return py::int_(tr.trackIndex);
                throw py::key_error("a trace has no field \"" + field +
                                    "\" (index, name, kind, units, samples, vertical_unit, track)");
            },
            py::arg("field"));

    py::class_<PyDocument>(m, "Document",
                           "The logs of one borehole: its traces (line, image, sonic, spectral), its header and "
                           "settings. Open one with Document.open(), import one with strataquill.import_las() and "
                           "the like, or start an empty one with Document(). doc[\"GR\"] and doc[3] give a Trace; "
                           "\"GR\" in doc; iterating gives the traces.")
        .def(py::init<>(), "An empty document.")
        .def_static("open", &OpenDocument, py::arg("path"),
                    "Opens a document file (.stv) or, for a path ending in .las, imports the LAS file into a new "
                    "document. OSError with the reason when the file cannot be read or is not a document.")
        .def(
            "save",
            [](PyDocument& self, const py::object& pathArg) {
                const std::string path = PathArg(pathArg);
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
            "borehole_id", [](PyDocument& self) { return Text(self.Doc().header.boreholeId); },
            [](PyDocument& self, const std::string& id) {
                self.CheckIdle();
                self.Doc().header.boreholeId = id;
            },
            "The borehole ID of the header band.")
        .def_property_readonly(
            "vertical_unit", [](PyDocument& self) { return std::string(VerticalUnitLabel(self.Doc().VerticalUnit())); },
            "The vertical unit of the document's first trace as the log view's header names it ('Mtrs', 'Ft', "
            "...; Mtrs when the document is empty). depth_unit gives it as 'm', 'ft', ...")
        .def_property_readonly(
            "depth_unit", [](PyDocument& self) { return VerticalUnitShort(self.Doc().VerticalUnit()); },
            "The unit of the document's depths: 'm' or 'ft', or for a time axis 's', 'min', 'h', 'd' ('m' when "
            "the document is empty).")
        .def_property_readonly(
            "title", [](PyDocument& self) { return Text(self.Doc().title); }, "The document's title.")
        .def(
            "__len__", [](PyDocument& self) { return self.Doc().TraceCount(); }, "The number of traces.")
        .def("__repr__", &DocumentRepr)
        .def("__getitem__", &TraceObject, py::arg("trace"),
             "A trace by name or index: the exact name first (the last trace of that name), else the one name "
             "that matches without regard to case; KeyError naming the candidates when several do.")
        .def(
            "__contains__",
            [](PyDocument& self, const py::object& key) {
                self.CheckIdle();
                if (py::isinstance<PyTrace>(key)) return self.IndexOf(key.cast<const PyTrace&>().trace) >= 0;
                if (!py::isinstance<py::str>(key)) return false;
                return LookUpTrace(self.Doc(), key.cast<std::string>()).Found();
            },
            py::arg("trace"), "True when doc[name] finds a trace.")
        .def("__iter__",
             [](const py::object& self) {
                 py::list out;
                 for (size_t i = 0; i < self.cast<PyDocument&>().Doc().TraceCount(); ++i)
                     out.append(TraceObject(self, py::int_(i)));
                 return out.attr("__iter__")();
             })
        .def("__enter__", [](const py::object& self) { return self; })
        .def(
            "__exit__", [](const py::object&, const py::args&) { return false; },
            "Nothing to release: a document holds no open file (files are read whole and written whole).")
        .def(py::pickle(
            [](PyDocument& self) {
                self.CheckIdle();
                for (const auto& t : self.Doc().traces) {
                    const std::string fault = TraceFileFault(*t);
                    if (!fault.empty()) throw py::value_error("the document cannot be pickled: " + fault);
                }
                const std::vector<uint8_t> bytes = SerializeDocument(self.Doc());
                return py::make_tuple(py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      self.Doc().title);
            },
            [](const py::tuple& state) {
                if (state.size() != 2) throw py::value_error("not the state of a pickled Document");
                const std::string bytes = state[0].cast<py::bytes>();
                auto d = std::make_unique<PyDocument>();
                std::string error;
                if (!DeserializeDocument(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                         d->Doc(), error))
                    throw py::value_error("not a pickled Document: " + error);
                d->Doc().title = state[1].cast<std::string>();
                return d;
            }))
        .def_property_readonly(
            "trace_names",
            [](PyDocument& self) {
                self.CheckIdle();
                py::list names;
                for (size_t i = 0; i < self.Doc().TraceCount(); ++i) names.append(Text(self.Doc().TraceAt(i)->name));
                return names;
            },
            "The names of the traces, in document order.")
        .def_property_readonly(
            "traces",
            [](const py::object& self) {
                py::list out;
                for (size_t i = 0; i < self.cast<PyDocument&>().Doc().TraceCount(); ++i)
                    out.append(TraceObject(self, py::int_(i)));
                return out;
            },
            "The traces in document order, as Trace objects (t.name, t.kind, ...; t[\"name\"] as well).")
        .def(
            "_well_items",
            [](PyDocument& self) {
                self.CheckIdle();
                py::list out;
                for (const auto& w : self.Doc().wellHeader.well)
                    out.append(py::make_tuple(Text(w.mnemonic), Text(w.unit), Text(w.value), Text(w.description)));
                return out;
            },
            "The well section's items as (mnemonic, unit, value, description) tuples, in file order.")
        .def(
            "_parameter_items",
            [](PyDocument& self) {
                self.CheckIdle();
                py::list out;
                for (const auto& w : self.Doc().wellHeader.parameters)
                    out.append(py::make_tuple(Text(w.mnemonic), Text(w.unit), Text(w.value), Text(w.description)));
                return out;
            },
            "The parameter section's items as (mnemonic, unit, value, description) tuples, in file order.")
        .def(
            "_frame_data",
            [](PyDocument& self) {
                self.CheckIdle();
                return FrameData(self.Doc());
            },
            "The line traces on the union of their depths: (index, [(trace index, name, units, values)]).")
        .def(
            "units", [](PyDocument& self, const py::object& trace) { return Text(self.TraceOf(trace).units); },
            py::arg("trace"), "The unit text of a trace (by name or index, as doc[trace]).")
        .def(
            "kind",
            [](PyDocument& self, const py::object& trace) {
                size_t i = 0;
                self.TraceOf(trace, &i);
                return KindName(self.Doc().KindAt(i));
            },
            py::arg("trace"), "The kind of a trace: 'line', 'image', 'sonic' or 'spectral'.")
        .def(
            "depths",
            [](PyDocument& self, const py::object& trace, const py::object& dtype) {
                return DepthsOut(self.TraceOf(trace), WantsFloat32(dtype));
            },
            py::arg("trace"), py::arg("dtype") = py::none(),
            "The positions of a trace's samples in its vertical unit (depth or time): float64, each the shortest "
            "decimal that maps to the stored position (5963.0 ft stays 5963.0); dtype=numpy.float32 gives the "
            "display floats of the views.")
        .def(
            "values",
            [](PyDocument& self, const py::object& trace, const py::object& dtype) {
                const auto* line = dynamic_cast<const CLineTrace*>(&self.TraceOf(trace));
                if (!line) throw py::type_error("values() reads line traces; use image() for the others");
                return ValuesOut(*line, WantsFloat32(dtype));
            },
            py::arg("trace"), py::arg("dtype") = py::none(),
            "The values of a line trace, one per sample of depths(): float64 (each the shortest decimal of the "
            "stored number) or, with dtype=numpy.float32, the stored floats; a missing value (the program's null, "
            "-9999.99) is NaN.")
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
            "An image, sonic or spectral trace as a dict: depths (float64 as depths() gives them, one per row), data "
            "(uint16, rows x "
            "columns: one waveform or spectrum per sample; shorter vectors are padded with 0), axis (float64, one "
            "per column: the time in microseconds of each waveform sample for sonic traces, the channel for "
            "spectral traces, the element index otherwise), axis_name and kind.")
        .def(
            "add_line",
            [](PyDocument& self, const std::string& name, const py::object& depths, const py::object& values,
               const std::string& units, const py::object& track, const py::object& depthUnit) {
                self.CheckIdle();
                std::vector<std::string> warnings;
                const size_t index = AddLine(self.Doc(), name, depths, values, units, track, depthUnit, warnings);
                WarnAll(warnings);
                return index;
            },
            py::arg("name"), py::arg("depths"), py::arg("values"), py::arg("units") = "", py::arg("track") = 0,
            py::arg("depth_unit") = py::none(),
            "Adds a line trace from arrays: depths (finite, in depth_unit: the document's when None) and values "
            "(NaN for a missing value, stored as the program's null). Rows in any order are sorted by depth, and a "
            "repeated depth keeps its first row, each with a warning; an infinite value is stored as missing with "
            "a warning. track: 0 to 3 (Left, Right, RLeft, RRight). ValueError for a depth that is not finite or a "
            "track outside 0-3. Returns the new trace's index.")
        .def(
            "run",
            [](PyDocument& self, const std::string& name, const py::object& params, const py::kwargs& keywords) {
                py::dict kw;
                py::object index = py::none();
                bool yes = false;
                for (auto item : keywords) {
                    const std::string key = item.first.cast<std::string>();
                    if (key == "index")
                        index = py::reinterpret_borrow<py::object>(item.second);
                    else if (key == "yes") {
                        if (!py::isinstance<py::bool_>(item.second) && !PyIndex_Check(item.second.ptr()))
                            throw py::type_error("yes must be True or False");
                        yes = PyObject_IsTrue(item.second.ptr()) == 1;
                    } else
                        kw[item.first] = item.second;
                }
                return self.Run(name, params, kw, index, yes);
            },
            py::arg("name"), py::arg("params") = py::none(), py::pos_only(), RunDoc().c_str())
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
            [](PyDocument& self, const py::object& pathArg, bool yes, const py::object& curves, const py::object& null,
               const py::object& order, const py::object& step) {
                const std::string path = PathArg(pathArg);
                const CLineExportOptions o = ExportOptionsArg(self, curves, null, order, step);
                Exported("LAS export failed", yes,
                         [&](CMessageSink& s) { return ExportLas(self.Doc(), path, s, o); });
            },
            py::arg("path"), py::arg("yes") = false, py::kw_only(), py::arg("curves") = py::none(),
            py::arg("null") = py::none(), py::arg("order") = py::none(), py::arg("step") = py::none(),
            ExportDoc("a LAS 2.0 file", "up").c_str())
        .def(
            "export_text",
            [](PyDocument& self, const py::object& pathArg, bool yes, const py::object& curves, const py::object& null,
               const py::object& order, const py::object& step) {
                const std::string path = PathArg(pathArg);
                const CLineExportOptions o = ExportOptionsArg(self, curves, null, order, step);
                Exported("text export failed", yes,
                         [&](CMessageSink& s) { return ExportText(self.Doc(), path, s, o); });
            },
            py::arg("path"), py::arg("yes") = false, py::kw_only(), py::arg("curves") = py::none(),
            py::arg("null") = py::none(), py::arg("order") = py::none(), py::arg("step") = py::none(),
            ExportDoc("a delimited text table", "down").c_str())
        .def(
            "export_image",
            [](PyDocument& self, const py::object& trace, const py::object& pathArg) {
                const std::string path = PathArg(pathArg);
                const auto* image = dynamic_cast<const CImageTrace*>(&self.TraceOf(trace));
                if (!image) throw py::type_error("export_image() writes image, sonic and spectral traces");
                Exported("image export failed", false,
                         [&](CMessageSink& s) { return WriteImageAscii(*image, path, s); });
            },
            py::arg("trace"), py::arg("path"),
            "Exports an image, sonic or spectral trace as an image table (.dat): one text line per sample with its "
            "depth and its whole vector.");

    m.def(
        "import_las",
        [](const py::object& pathArg) {
            const std::string path = PathArg(pathArg);
            return Imported("LAS import failed",
                            [&](CStrataquillDoc& d, CMessageSink& s) { return ImportLas(d, path, s); });
        },
        py::arg("path"), "Imports a LAS file into a new Document (every curve but the depth curve is a line trace).");
    m.def(
        "import_text",
        [](const py::object& pathArg, int verticalAxis) {
            const std::string path = PathArg(pathArg);
            if (verticalAxis < 0 || verticalAxis > 3) throw py::value_error("vertical_axis must be 0, 1, 2 or 3");
            std::vector<bool> scaleGiven;
            return Imported("text import failed", [&](CStrataquillDoc& d, CMessageSink& s) {
                CFixedImportDataChoice chooser(verticalAxis);
                CImportOptions options;
                options.scaleGiven = &scaleGiven;
                return ImportText(d, path, chooser, s, options);
            }, &scaleGiven);
        },
        py::arg("path"), py::arg("vertical_axis") = 0,
        "Imports a delimited text table into a new Document. vertical_axis answers the question a Time column "
        "asks: 0 traces versus depth, 1 traces versus time, 2 points versus depth, 3 points versus time.");
    m.def(
        "import_raw",
        [](const py::object& pathArg) {
            const std::string path = PathArg(pathArg);
            return Imported("raw-data import failed",
                            [&](CStrataquillDoc& d, CMessageSink& s) { return ImportRawData(d, path, s); });
        },
        py::arg("path"), "Imports a logging system's raw data file (.rd) into a new Document.");
    m.def(
        "import_clp",
        [](const py::object& pathArg, int holdoff, int nearGain, int farGain, double depthOffset) {
            const std::string path = PathArg(pathArg);
            CClpImportParams p;
            p.holdoff = holdoff;
            p.nearGain = nearGain;
            p.farGain = farGain;
            p.depthOffset = depthOffset;
            std::string fault;
            if (!p.InRange(fault)) throw py::value_error(fault);
            return Imported(
                "CLP import failed", [&](CStrataquillDoc& d, CMessageSink& s) { return ImportClp(d, path, p, s); },
                nullptr, false);
        },
        py::arg("path"), py::arg("holdoff") = 110, py::arg("near_gain") = 1, py::arg("far_gain") = 1,
        py::arg("depth_offset") = 0.0,
        "Imports a CLP sonic data file and its wave file into a new Document with the sonic traces \"Near RX\" "
        "and \"Far RX\"; the acquisition values are those the import dialog asks for.");
}
