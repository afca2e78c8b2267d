#include "processing/ui/ProcessingDialogSupport.h"

#include "base/MessageSink.h"

namespace sq::ui {

bool ReadDialogValues(const CMethod& method, const CStrataquillDoc& doc,
                      const std::vector<std::pair<std::string, std::string>>& given, CMessageSink& sink,
                      CParamValues& values) {
    CMethodRunOutcome out = ReadMethodValues(method, &doc, given, values);
    using S = CMethodRunOutcome::Status;
    if (out.status == S::BadInput) {
        sink.Warn(out.reason);
        return false;
    }
    if (out.status == S::Refused) {
        for (const auto& m : out.messages) sink.Warn(m);
        return false;
    }
    const auto messages = method.Validate(doc, values);
    for (const auto& m : messages) sink.Warn(m);
    return messages.empty();
}

}  // namespace sq::ui
