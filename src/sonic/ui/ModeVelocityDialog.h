#pragma once
// The "Mode Velocity" dialog: the generated controls of the method with the offsets'
// note and the buttons that store and restore the dialog's defaults (settings group
// "SonicDialog").
#include <string>

#include "processing/ui/MethodDialog.h"

namespace sq::ui {

class CModeVelocityDialog : public CMethodDialog {
    Q_OBJECT
public:
    CModeVelocityDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& initial, CMessageSink& sink,
                        QWidget* parent = nullptr);
    // "Save As Default": the controls' values as strings under their value names
    // (numbers "%f", list and radio indices "%i", check boxes "Y"/"N").
    void SaveAsDefault();
    // "Restore Defaults": every stored value that reads sets its control; the others keep
    // theirs, except the three pick check boxes, which become checked.
    void RestoreDefaults();

private:
    const CMethod& method_;
};

// The stored text of one value and its reading back (empty optional: cannot be read).
std::string StoredDefaultText(const CParamSpec& spec, const CParamValue& value);
bool ReadStoredDefault(const CParamSpec& spec, std::string text, const CStrataquillDoc* doc, CParamValue& out);

}  // namespace sq::ui
