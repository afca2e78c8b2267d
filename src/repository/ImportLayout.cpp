/*
 * Gives imported curves a track, scale, pen and colour by matching them against a table of curve
 * families. CurveFamiliesForImport picks the table, the repository's or the built-in one, and
 * ApplyImportLayout first counts the curves that keep their place and matches the others, then
 * places those. Families with a track go first, the rest fill the least filled tracks. Both steps
 * share one count of visible curves per track, so the order decides which curves are shown. A
 * repository that cannot be read leads to the built-in table, not to a failed import.
 */
#include "repository/ImportLayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "document/AutoScale.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/Repository.h"

namespace sq {

namespace {

// A line type holds the pen style times 256 plus the pen width, and ApplyImportLayout takes it
// apart again: 256 gives style 1 and width 0, 258 would give style 1 and width 2.
constexpr int32_t kSolid = 0, kDash = 256, kDot = 512, kDashDot = 768;
constexpr int32_t kBlack = 0, kRed = 1, kGreen = 2, kBlue = 3, kViolet = 4, kTeal = 5;
// A family colour of -1 takes the next colour free in the curve's track.
constexpr int32_t kNextColour = -1;
// Lies outside the tracks 0 to 3, so ApplyImportLayout places the curve like an unknown one but
// still uses the family's scale type and pen.
constexpr int32_t kAnyTrack = -1;

// A `lo` above `hi` makes a reversed scale (0.45 to -0.15 for neutron porosity); equal limits mean
// that the family has no scale of its own and the curve is scaled to its data.
CCurveFamiliesRecord Family(const char* name, const char* mnemonics, const char* units, int32_t track, float lo,
                            float hi, int32_t scaleType, int32_t lineType, int32_t color) {
    CCurveFamiliesRecord r;
    r.name = name;
    r.mnemonics = mnemonics;
    r.units = units;
    r.track = track;
    r.scaleMin = lo;
    r.scaleMax = hi;
    r.scaleType = scaleType;
    r.lineType = lineType;
    r.color = color;
    return r;
}

// Splits at commas and drops items that are empty or blank, so "A, ,B" gives two items and a blank
// text none. MnemonicScore relies on this: it looks at the last character of each item. Blanks
// inside an item stay, as in "FLUID VELOCITY".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    auto flush = [&] {
        // Blanks around an item are not part of it.
        const auto b = item.find_first_not_of(' ');
        if (b != std::string::npos) out.push_back(item.substr(b, item.find_last_not_of(' ') - b + 1));
        item.clear();
    };
    for (char c : text) {
        if (c == ',') flush();
        else item += c;
    }
    // The last item has no comma after it.
    flush();
    return out;
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// UTF-8 bytes can be where char is signed.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// 3 for the whole name, 2 for a prefix pattern, 1 for "*", 0 for no match.
int MnemonicScore(const std::string& patterns, const std::string& upperName) {
    // The best pattern of the list counts, wherever it stands. With "GR,GR*" the name GR scores 3
    // and GRD scores 2; a name shorter than the prefix does not match it.
    int best = 0;
    for (const std::string& p : SplitList(patterns)) {
        const std::string u = Upper(p);
        if (u == "*") best = std::max(best, 1);
        else if (u.back() == '*' && upperName.compare(0, u.size() - 1, u, 0, u.size() - 1) == 0)
            best = std::max(best, 2);
        else if (u == upperName) best = 3;
    }
    return best;
}

// 2 when the family names the unit, 1 when it takes any unit, 0 when it names others.
int UnitScore(const std::string& units, const std::string& unitKey) {
    const std::vector<std::string> list = SplitList(units);
    // A family without units takes any unit, but scores below one that names the curve's unit.
    if (list.empty()) return 1;
    // The family's units are reduced like the curve's, so a listed "P.U." meets a curve in "pu".
    for (const std::string& u : list)
        if (CurveUnitKey(u) == unitKey) return 2;
    return 0;
}

// An index outside the four tracks counts as track 0, which keeps the result usable as an index
// into the per-track counts.
int TrackOf(const CTrace& t) { return t.trackIndex >= 0 && t.trackIndex < 4 ? t.trackIndex : 0; }

// A trace holds its track both as an index and as a pointer into the document's tracks; they are
// set together so that they cannot disagree.
void PlaceOnTrack(CStrataquillDoc& doc, CTrace& t, int track) {
    t.trackIndex = track;
    t.track = &doc.tracks[static_cast<size_t>(track)];
}

// The first colour of the import order that no visible line trace of the track uses.
int FreeColour(const CStrataquillDoc& doc, const CLineTrace& self, int track) {
    // Marks the colour indexes 0 to 7 in use; an index outside that range blocks no colour. The
    // line itself is left out, as its old colour is about to be replaced.
    std::array<bool, 8> used{};
    size_t inTrack = 0;
    for (const auto& d : doc.traces) {
        const auto* other = dynamic_cast<const CLineTrace*>(d.get());
        if (!other || other == &self || other->hidden || TrackOf(*other) != track) continue;
        ++inTrack;
        if (other->colorIndex >= 0 && other->colorIndex < static_cast<int>(used.size()))
            used[static_cast<size_t>(other->colorIndex)] = true;
    }
    for (size_t k = 0; k < 6; ++k)
        if (!used[static_cast<size_t>(ImportColorIndex(k))]) return ImportColorIndex(k);
    // With the six import colours taken, the number of other visible curves picks the colour,
    // which may then repeat.
    return ImportColorIndex(inTrack);
}

}  // namespace

// The table is built once and lives as long as the program, so references and pointers into it
// stay valid. Its order matters: MatchCurveFamily lets the later of two equal matches win.
const std::vector<CCurveFamiliesRecord>& DefaultCurveFamilies() {
    // Tracks: 0 Left (gamma ray, SP, caliper), 2 RLeft (resistivities on decades),
    // 3 RRight (porosity logs and sonic).
    static const char* const kCaliper = "CALI,CALI*,CAL,CAL*,CALX,CALY,C1,C2,C13,C24,HCAL,HCAL*,LCAL,DCAL";
    // Mnemonic and unit lists used by more than one family are named here, so that families
    // differing in unit alone keep the same mnemonics.
    static const char* const kBitSize = "BS,BIT,BITSIZE";
    static const char* const kInch = "IN,INCH,INCHES";
    static const char* const kNeutron = "NPHI,NPHI*,TNPH,TNPH*,NPOR,CNPOR,CN,CNC,CNCF,PHIN,NEU,NEUT,NPHS,APLC,NPL,HNPO";
    static const char* const kDensity = "RHOB,RHOB*,RHOZ,RHO8,DEN,ZDEN,DENS,DENSITY,HRHO";
    static const char* const kGcc = "G/CC,G/CM3,GCC,GM/CC,G/C3";
    static const char* const kSonic = "DT,DT*,DTC,DTCO,AC,DT4P,DTLN,DTLF,SONIC";
    // These names also fit the "DT*" of the sonic families, but a whole name beats a prefix: DTS
    // in us/ft scores 132 as shear sonic and 122 as sonic.
    static const char* const kShear = "DTS,DTSM,DTSH,DT4S";
    static const char* const kUsFt = "US/FT,US/F,USEC/FT,USEC/F";
    static const char* const kUsM = "US/M,USEC/M";
    static const char* const kOhmM = "OHMM,OHM,OHMS";
    static const std::vector<CCurveFamiliesRecord> families = {
        Family("Gamma ray", "GR,GR*,GAMMA,GAMMA*,SGR,CGR,HSGR,HCGR,ECGR,NGAM", "API,GAPI", 0, 0, 150, kScaleLinear,
               kSolid, kGreen),
        Family("Spontaneous potential", "SP,SPR,SPBR,SPC,SSP", "MV", 0, -80, 20, kScaleLinear, kSolid, kBlue),
        Family("Caliper (in)", kCaliper, kInch, 0, 6, 16, kScaleLinear, kDash, kBlack),
        Family("Caliper (mm)", kCaliper, "MM", 0, 150, 400, kScaleLinear, kDash, kBlack),
        Family("Caliper (cm)", kCaliper, "CM", 0, 15, 40, kScaleLinear, kDash, kBlack),
        Family("Bit size (in)", kBitSize, kInch, 0, 6, 16, kScaleLinear, kDot, kBlack),
        Family("Bit size (mm)", kBitSize, "MM", 0, 150, 400, kScaleLinear, kDot, kBlack),
        Family("Deep resistivity",
               "ILD,ILD*,LLD,LLD*,RD,RT,RILD,HLLD,AT90,AF90,AO90,AHT90,RLA5,HDRS,RDEP,RESD,DRES,IDPH", kOhmM, 2,
               0.2f, 2000, kScaleLogarithmic, kSolid, kRed),
        Family("Medium resistivity", "ILM,ILM*,RILM,LLM,AT30,AT60,AHT60,AO60,RLA3,HMRS,RMED,RESM,IMPH", kOhmM, 2,
               0.2f, 2000, kScaleLogarithmic, kDash, kBlue),
        Family("Shallow resistivity",
               "LLS,LLS*,SFL,SFLU,SFLA,SFLR,RS,LL8,HLLS,AT10,AT20,AHT10,AO10,RLA1,RSHAL,RESS,SN", kOhmM, 2, 0.2f,
               2000, kScaleLogarithmic, kDashDot, kGreen),
        Family("Micro resistivity", "MSFL,RXO,RXOZ,RXO8,MLL,MCFL,MNOR,MINV,RMLL,HMIN,HMNO", kOhmM, 2, 0.2f, 2000,
               kScaleLogarithmic, kDot, kBlack),
        Family("Resistivity", "RES,RES*,RESISTIVITY,LN", kOhmM, 2, 0.2f, 2000, kScaleLogarithmic, kSolid, kRed),
        // Borehole fluid logs: placed and scaled like unknown curves; the family tells
        // the methods' dialogs which curve a fluid input wants.
        Family("Fluid resistivity",
               "FLUID_RESISTIVITY,FLUID RESISTIVITY,FRES,FRES*,RFLU,RFLUID,FLUIDRES,RMUD,RM,MRES", kOhmM, kAnyTrack,
               0, 0, kScaleLogarithmic, kSolid, kNextColour),
        Family("Fluid velocity", "FLUID_VELOCITY,FLUID VELOCITY,VFLUID,VFLU,FVEL,FLVEL,VF", "", kAnyTrack, 0, 0,
               kScaleLinear, kSolid, kNextColour),
        Family("Temperature", "TEMP,TEMP*,TEMPERATURE,MTEM,MTEMP,BHT,FTEMP", "", kAnyTrack, 0, 0, kScaleLinear, kSolid,
               kNextColour),
        // Any other curve in ohm-m: decades that enclose its data, placed like an
        // unknown curve.
        Family("Other resistivity", "*", kOhmM, kAnyTrack, 0, 0, kScaleLogarithmic, kSolid, kNextColour),
        Family("Neutron porosity (v/v)", kNeutron, "V/V,FRAC,DEC,M3/M3,CFCF", 3, 0.45f, -0.15f, kScaleLinear, kDash,
               kBlue),
        Family("Neutron porosity (%)", kNeutron, "%,PU,P.U.,PCT,PERCENT", 3, 45, -15, kScaleLinear, kDash, kBlue),
        Family("Bulk density (g/cc)", kDensity, kGcc, 3, 1.95f, 2.95f, kScaleLinear, kSolid, kRed),
        Family("Bulk density (kg/m3)", kDensity, "KG/M3,K/M3", 3, 1950, 2950, kScaleLinear, kSolid, kRed),
        Family("Density correction", "DRHO,DRHO*,HDRA,ZCOR,DCOR", kGcc, 3, -0.25f, 0.25f, kScaleLinear, kDot, kBlack),
        Family("Photoelectric factor", "PEF,PEF*,PEFZ,PE,PEF8", "", 3, 0, 10, kScaleLinear, kDot, kViolet),
        Family("Sonic (us/ft)", kSonic, kUsFt, 3, 140, 40, kScaleLinear, kSolid, kTeal),
        Family("Sonic (us/m)", kSonic, kUsM, 3, 460, 130, kScaleLinear, kSolid, kTeal),
        Family("Shear sonic (us/ft)", kShear, kUsFt, 3, 240, 40, kScaleLinear, kDash, kViolet),
        Family("Shear sonic (us/m)", kShear, kUsM, 3, 790, 130, kScaleLinear, kDash, kViolet),
    };
    return families;
}

// Opens no transaction of its own; CreateSchema and ReadCurveFamilies both call it inside theirs,
// after the table has been created.
void SeedCurveFamilies(CSqliteDatabase& db) {
    const CTableDef def = TableDefOf<CCurveFamiliesRecord>();
    std::string names, params;
    int n = 0;
    for (const auto& c : def.columns) {
        // The ID is left out so that SQLite numbers the records itself, in the order of the
        // built-in table.
        if (c.name == "ID") continue;
        names += (n ? ", " : "") + QuoteIdentifier(c.name);
        params += (n ? ", ?" : "?") + std::to_string(n + 1);
        ++n;
    }
    auto insert = db.Prepare("INSERT INTO " + QuoteIdentifier(def.name) + " (" + names + ") VALUES (" + params + ")");
    for (const auto& f : DefaultCurveFamilies()) {
        // Values are bound by position while the placeholders follow the column order of the table
        // definition. A column added to or moved in CCurveFamiliesRecord needs the same change
        // here, or values land in the wrong columns.
        insert.Bind(1, f.name).Bind(2, f.mnemonics).Bind(3, f.units);
        insert.Bind(4, int64_t{f.track}).Bind(5, double{f.scaleMin}).Bind(6, double{f.scaleMax});
        insert.Bind(7, int64_t{f.scaleType}).Bind(8, int64_t{f.lineType}).Bind(9, int64_t{f.color});
        insert.Run();
        // SQLite takes no new bindings on a statement that has run until it is reset.
        insert.Reset();
    }
}

std::vector<CCurveFamiliesRecord> ReadCurveFamilies(CRepository& repository, CMessageSink& sink, bool& fellBack) {
    fellBack = false;
    const CTableDef def = TableDefOf<CCurveFamiliesRecord>();
    try {
        const std::string why = repository.CheckTable(def);
        // Depends on the wording that CheckTable returns for a missing table; the two must change
        // together. Other faults, such as a missing column, are left to Open below, which may
        // repair them.
        if (why.starts_with("there is no table")) {
            // A repository made before the table existed gets it, with the built-in
            // families, and MasterIndex lists it.
            CSqliteDatabase& db = repository.Database();
            // Table, families and MasterIndex entry are committed together, so that no half-made
            // table is left behind for the next import.
            CSqliteTransaction t(db);
            CRepository::CreateTable(db, def);
            SeedCurveFamilies(db);
            db.Prepare("INSERT INTO \"MasterIndex\" (\"TableName\") VALUES (?1)").Bind(1, def.name).Run();
            t.Commit();
        }
        CCurveFamiliesRepository set(repository);
        if (!set.Open(sink)) {
            fellBack = true;
            return DefaultCurveFamilies();
        }
        // A table without records is a valid answer and does not bring the built-in families back;
        // its curves are then laid out as unknown.
        return set.Walk();
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        fellBack = true;
        return DefaultCurveFamilies();
    }
}

std::vector<CCurveFamiliesRecord> CurveFamiliesForImport(const std::string& repositoryPath, CMessageSink& sink) {
    std::error_code ec;
    // No path or no file is an ordinary case and gives no note. The error code keeps a failing
    // file system query from throwing; it then counts as no file.
    if (repositoryPath.empty() || !std::filesystem::exists(repositoryPath, ec)) return DefaultCurveFamilies();
    // The repository's own texts become one note: the import does not fail for them.
    CRecordingSink collected;
    bool fellBack = false;
    std::vector<CCurveFamiliesRecord> families;
    // Mode Existing, because an import must not create a repository.
    if (auto repo = CRepository::Open(repositoryPath, collected, CRepository::OpenMode::Existing))
        families = ReadCurveFamilies(*repo, collected, fellBack);
    else
        fellBack = true;
    if (fellBack) {
        std::string why;
        for (const auto& text : collected.Texts()) why += (why.empty() ? "" : " ") + text;
        if (!why.empty())
            sink.Warn("Note: the curve families of the repository could not be read (" + why +
                      "); the built-in curve families were used.");
        return DefaultCurveFamilies();
    }
    return families;
}

std::string CurveUnitKey(const std::string& unit) {
    std::string key;
    // Works on bytes, taking the text as UTF-8. Spaces, dots, dashes and further non-ASCII
    // characters fall out, so "°C" gives "C".
    for (size_t i = 0; i < unit.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(unit[i]);
        // The micro sign and the Greek mu read as "U" (µs/ft is US/FT).
        if ((c == 0xC2 && i + 1 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0xB5) ||
            (c == 0xCE && i + 1 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0xBC)) {
            key += 'U';
            // Both signs take two bytes in UTF-8; this passes over the second one.
            ++i;
        } else if (c < 0x80 && (std::isalnum(c) || c == '/' || c == '%')) {
            key += static_cast<char>(std::toupper(c));
        }
    }
    return key;
}

// The result points into `families`, which must outlive it. Each family is scored by name and
// unit, and the highest score wins.
const CCurveFamiliesRecord* MatchCurveFamily(const std::vector<CCurveFamiliesRecord>& families,
                                             const std::string& name, const std::string& unit, bool& scaleFits) {
    const std::string upperName = Upper(name);
    const std::string unitKey = CurveUnitKey(unit);
    const CCurveFamiliesRecord* best = nullptr;
    int bestScore = 0;
    for (const auto& f : families) {
        const int m = MnemonicScore(f.mnemonics, upperName);
        if (m == 0) continue;
        const int u = UnitScore(f.units, unitKey);
        // A family that does not take the unit lends a curve its track and pen only,
        // and only when it names the curve itself (not by "*").
        if (u == 0 && m == 1) continue;
        // The 100 puts a family that takes the unit above one that does not, however well the
        // latter's name fits. GR in ohm-m scores 30 for "Gamma ray" but 112 for "Other
        // resistivity" (100 + 10 + 2), so it is laid out as a resistivity.
        const int score = (u > 0 ? 100 : 0) + m * 10 + u;
        // Equal scores go to the later family. NPHI without a unit scores 30 for both neutron
        // families, so the one in percent lends its track and pen.
        if (score >= bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    scaleFits = best && bestScore >= 100;
    return best;
}

CImportLayoutResult ApplyImportLayout(CStrataquillDoc& doc, size_t first,
                                      const std::vector<CCurveFamiliesRecord>& families,
                                      const std::vector<bool>& keepScale) {
    CImportLayoutResult result;
    std::array<int, 4> visible{};
    auto count = [&](const CTrace& t) {
        if (!t.hidden && t.Kind() == kLineTraceKind) ++visible[static_cast<size_t>(TrackOf(t))];
    };
    // The curves that were there, and those whose file gave their place, keep it.
    struct CPending {
        // Borrowed from the document, which owns the trace; no trace is added or removed while
        // these lists are in use.
        CLineTrace* line;
        const CCurveFamiliesRecord* family;  // nullptr: an unknown curve
        bool fits;
    };
    std::vector<CPending> known, unknown;
    // Starts at 0 and not at `first`, since earlier curves already take up places on the tracks.
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        CTrace* t = doc.TraceAt(i);
        auto* line = dynamic_cast<CLineTrace*>(t);
        // `keepScale` counts from `first` and may be shorter than the import; traces beyond its
        // end are laid out.
        const bool kept = i >= first && i - first < keepScale.size() && keepScale[i - first];
        if (i < first || !line || line->hidden || kept) {
            count(*t);
            continue;
        }
        bool fits = false;
        const CCurveFamiliesRecord* f = MatchCurveFamily(families, line->name, line->units, fits);
        // A family without a track of its own places its curves like unknown ones.
        (f && f->track >= 0 && f->track < 4 ? known : unknown).push_back(CPending{line, f, fits});
    }
    // Places one curve, hides it when its track is full, then sets scale, colour and pen. A hidden
    // curve gets its scale and pen too, so it is ready when the user shows it.
    auto present = [&](CLineTrace& line, int track, const CCurveFamiliesRecord* f, bool fits) {
        PlaceOnTrack(doc, line, track);
        if (visible[static_cast<size_t>(track)] >= kReadableCurvesPerTrack) {
            line.hidden = 1;
            ++result.hidden;
        } else {
            ++visible[static_cast<size_t>(track)];
        }
        // An unknown curve keeps the pen style and width it came with.
        int32_t style = line.penStyle, width = line.penWidth, colour = kNextColour;
        if (f) {
            line.scaleType = f->scaleType == kScaleLogarithmic ? kScaleLogarithmic : kScaleLinear;
            style = std::clamp(f->lineType / 256, 0, 4);
            width = std::max(0, f->lineType % 256);
            colour = f->color;
        }
        // The family's limits apply only when the unit fits and the limits differ. Otherwise the
        // numbers would not suit the data: 6 to 16 inches means nothing for a caliper in feet.
        if (f && fits && f->scaleMin != f->scaleMax) {
            line.scaleMin = f->scaleMin;
            line.scaleMax = f->scaleMax;
            ++result.known;
        } else {
            // Scaled to the data; a family's reversed scale stays reversed.
            const bool reversed = f && f->scaleMin > f->scaleMax;
            line.scaleMin = reversed ? 1.0f : 0.0f;
            line.scaleMax = reversed ? 0.0f : 1.0f;
            if (!AutoScaleTrace(line)) {
                // No limits could be drawn from the data: 0 to 100 stands in, in the family's
                // direction.
                line.scaleMin = reversed ? 100.0f : 0.0f;
                line.scaleMax = reversed ? 0.0f : 100.0f;
            }
            // A curve with a family counts as known even when its limits come from its data;
            // `scaled` counts the curves without a family.
            if (f) ++result.known;
            else ++result.scaled;
        }
        // Colours outside 0 to 6, including kNextColour, are chosen here. A hidden curve simply
        // takes colour 0, as it need not stand out from its neighbours.
        if (colour < 0 || colour > 6) colour = line.hidden ? 0 : FreeColour(doc, line, track);
        line.colorIndex = colour;
        line.SetPen(style, width, ColorOfIndex(colour));
    };
    // Curves with a track of their own go first, so that unknown ones cannot take their places and
    // the choice of the least filled track below sees the final counts.
    for (const CPending& p : known) present(*p.line, p.family->track, p.family, p.fits);
    for (const CPending& p : unknown) {
        // The least filled of the Left, RRight and RLeft tracks (the Right track lies
        // under both R tracks).
        int track = 0;
        // A tie stays with the earlier track, so four unknown curves in an empty document go to
        // tracks 0, 3, 2 and 0. When these three tracks are full, the curve goes to track 0 and is
        // hidden.
        for (int candidate : {3, 2})
            if (visible[static_cast<size_t>(candidate)] < visible[static_cast<size_t>(track)]) track = candidate;
        present(*p.line, track, p.family, p.fits);
    }
    doc.UpdateAllViews(kHintRecomputePage);
    return result;
}

CImportLayoutResult LayOutImport(CStrataquillDoc& doc, size_t first, const std::string& repositoryPath,
                                 CMessageSink& sink, const std::vector<bool>& keepScale) {
    return ApplyImportLayout(doc, first, CurveFamiliesForImport(repositoryPath, sink), keepScale);
}

}  // namespace sq
