#pragma once

#include <QList>
#include <QString>

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrprofilesample.h"

namespace KVR {

class KVRCheckBox;
class KVREnteredLineEdit;
class KVRTextEdit;

// The text a CAD command line takes to draw the profile: a "pl" polyline of the samples, then
// optionally the X and Y axes as "line" commands; numbers with two decimals, lines split by "\n".
QString GenerateCADCmdText(const KVRCADCmdParameter& parameter);

// Turns profile samples into CAD drawing commands the user can edit and copy.
class KVRGenerateCADCmdDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRGenerateCADCmdDialog(QWidget* parent = nullptr);

    // Set by the opener before the dialog is shown; every generation uses them.
    void SetSamples(const QList<KVRProfileSample>& samples) { m_samples = samples; }
    const QList<KVRProfileSample>& GetSamples() const { return m_samples; }

    bool BeforeClose() override { return true; }

public slots:
    // Replaces the output with the commands of the current fields and records "0223".
    void GenerateCommand();
    // Puts the output as it stands, edits included, on the clipboard.
    void CopyCommandText();

private:
    QList<KVRProfileSample> m_samples;
    KVREnteredLineEdit* m_pStartXEdit;
    KVREnteredLineEdit* m_pStartYEdit;
    KVREnteredLineEdit* m_pScaleXEdit;
    KVREnteredLineEdit* m_pScaleYEdit;
    KVREnteredLineEdit* m_pOffsetYEdit;
    KVRCheckBox* m_pXAxisBox;
    KVRCheckBox* m_pYAxisBox;
    KVRTextEdit* m_pOutputEdit;
};

} // namespace KVR
