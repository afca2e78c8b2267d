#pragma once
// Presentation templates: how the traces of a document are shown (track, scale, pen,
// colour, hidden state) and the document's vertical unit, scale and text rotation,
// kept in the repository tables Templates and TraceTemplates so that a layout can be
// applied to other documents whose traces bear the same names.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "repository/Repository.h"

namespace sq {

class CStrataquillDoc;

// The IDs of a TraceTemplateList text ("12,13,14,"); pieces that are not whole
// numbers are left out.
std::vector<int64_t> ParseTraceTemplateList(const std::string& list);

// The operations of the templates dialog on one document. Every failure is reported
// through the sink given to each call; repository faults end the operation without
// changes (each writing operation is one transaction).
class CTemplateStore {
public:
    // Opens the repository and both record sets.
    bool Open(const std::string& repositoryPath, CMessageSink& sink);
    bool IsOpen() const { return repo_ != nullptr; }
    void Close();

    // Names of all templates in table order (nothing after a reported fault).
    std::vector<std::string> Names(CMessageSink& sink);
    // Description of the named template; nothing when there is no such template.
    std::optional<std::string> Description(const std::string& name, CMessageSink& sink);

    // Add New: a new template called name from the document. False (with its
    // message) when the name is empty or present, or the repository fails.
    bool AddNew(const std::string& name, const std::string& description, const CStrataquillDoc& doc,
                CMessageSink& sink);
    // Save: rewrites the selected template from the document and description.
    bool Save(const std::string& selected, const std::string& description, const CStrataquillDoc& doc,
              CMessageSink& sink);
    // Delete: removes the selected template and its trace records.
    bool Delete(const std::string& selected, CMessageSink& sink);
    // OK: applies the selected template to the document. False when nothing is
    // selected (the dialog stays open); true otherwise (the dialog closes).
    bool Apply(const std::string& selected, CStrataquillDoc& doc, CMessageSink& sink);

private:
    std::string WriteTraceRecords(const CStrataquillDoc& doc);
    void DeleteTraceRecords(const std::string& list);
    static void SetFromDocument(CTemplatesRecord& t, const CStrataquillDoc& doc);

    std::unique_ptr<CRepository> repo_;
    std::unique_ptr<CTemplatesRepository> templates_;
    std::unique_ptr<CTraceTemplatesRepository> traces_;
};

// Major grid spacing that goes with a vertical scale: 100 for 1, 2, 5, 10, 20, 50 and
// 100, else 120.
int32_t MajorSpacingForScale(float depthScale);

}  // namespace sq
