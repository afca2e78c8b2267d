#pragma once
// The spectral dialogs as the program and its tests make them.
#include <QDialog>
#include <memory>

#include "base/MessageSink.h"
#include "processing/Method.h"

namespace sq {
class CRepository;
class CSpectrumProcess;
}  // namespace sq

namespace sq::ui {

// "Process Gamma Spectrum" showing the values. Its controls are named by their keys.
std::unique_ptr<QDialog> MakeSpectrumDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& values,
                                            CMessageSink& sink, QWidget* parent = nullptr);
// OK's reading and checks of a dialog made above; true with the values when it may close.
bool ReadSpectrumDialog(QDialog& dialog, CParamValues& values);

// "Spectral Windows", "Isotopic Concentration from Energy Window Models" and "Add/Edit
// Basis Spectra" over a repository; job: the spectrum view's job (may be null).
std::unique_ptr<QDialog> MakeWindowsDialog(CRepository& repo, CMessageSink& sink, QWidget* parent = nullptr);
std::unique_ptr<QDialog> MakeWindowModelDialog(CRepository& repo, CSpectrumProcess* job, CMessageSink& sink,
                                               QWidget* parent = nullptr);
std::unique_ptr<QDialog> MakeBasisModelDialog(CRepository& repo, CSpectrumProcess* job, CMessageSink& sink,
                                              QWidget* parent = nullptr);

}  // namespace sq::ui
