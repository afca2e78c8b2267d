#pragma once
// What the hand-made dialogs of the processing methods share: reading their controls'
// texts into the method's values as the command line does, with the method's checks,
// (their Help buttons: display/HelpPages.h).
#include <string>
#include <utility>
#include <vector>

#include "processing/Method.h"

class QWidget;

namespace sq::ui {

// Reads the texts (key, text) over the method's defaults and runs its Validate; every
// message is shown through the sink. True when the values may be run.
bool ReadDialogValues(const CMethod& method, const CStrataquillDoc& doc,
                      const std::vector<std::pair<std::string, std::string>>& given, CMessageSink& sink,
                      CParamValues& values);

}  // namespace sq::ui
