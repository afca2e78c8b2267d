#pragma once
// Graphical constituent models: one, two or three constituents placed as points in the
// plane of two logs; a sample's constituent fractions follow from its position (lever
// rule along the line of two constituents, barycentric weights inside the triangle of
// three). Models live in the repository table GraphicalModels.
#include <array>
#include <string>
#include <vector>

#include "document/VerticalUnit.h"

namespace sq {

class CStrataquillDoc;
class CLineTrace;
class CMessageSink;
struct CGraphicalModelsRecord;

enum EGraphicalModelType : int32_t {
    kModelNoType = -1,  // the dialog starts with no type chosen
    kModelUnary = 0,
    kModelBinary = 1,
    kModelTernary = 2,
};

struct CGraphicalModel {
    std::string name;
    std::string description;
    int32_t type = kModelNoType;
    std::array<std::string, 3> constituentNames;
    std::array<float, 3> x{}, y{};
    std::string xLogName, yLogName;

    // Constituents the type uses (1, 2 or 3; 0 without a type).
    int Constituents() const;
};

// The record's model; the record's own type value is kept even when it is none of 0..2.
CGraphicalModel GraphicalModelFromRecord(const CGraphicalModelsRecord& record);
// The record the editor writes: zeros in every Z column and in constituent 4, the log
// names in Log1Name and Log2Name.
CGraphicalModelsRecord GraphicalModelRecord(const CGraphicalModel& model);

// The model editor's checks of New (isNew, with the names already in the table) and of
// Save (from the constituent names on), one message per fault in order.
std::vector<std::string> ValidateGraphicalModel(const CGraphicalModel& model, const std::string& newName, bool isNew,
                                                const std::vector<std::string>& existingNames);

// The message for a model that cannot give fractions (a ternary model whose points lie
// on one line, two coincident points, a unary point at the origin, no type); "" when
// the model is usable.
std::string GraphicalModelDefect(const CGraphicalModel& model);

// Fractions of constituents 1..3 at (x, y), single precision: each cut to 0..100 and,
// when their sum is positive, divided by it. A unary model's second point is the
// origin; unused fractions are 0.
std::array<float, 3> ModelFractions(const CGraphicalModel& model, float x, float y);

// The fraction logs of a model: one line trace per constituent, sampled at the samples
// of the vertical trace with the horizontal trace read at their depths. Refuses (with a
// message, nothing added) a defective model and logs that share no sample. Returns the
// number of traces added.
int MakeFractionLogs(CStrataquillDoc& doc, const CGraphicalModel& model, const CLineTrace& vertical,
                     const CLineTrace& horizontal, CMessageSink& sink, std::vector<std::string>* addedNames = nullptr);

}  // namespace sq
