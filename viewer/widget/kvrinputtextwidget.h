#pragma once

#include "widget/kvrbasewidget.h"

namespace KVR {

class KVREnteredLineEdit;
class KVRLabel;

// Input row: leading label, line edit, trailing label, centred between stretches.
class KVRInputTextWidget : public KVRBaseWidget
{
    Q_OBJECT

public:
    KVRInputTextWidget(const QString& strLeading, const QString& strTrailing, QWidget* parent = nullptr);

    KVRLabel* m_pLeadingLabel = nullptr;
    KVREnteredLineEdit* m_pLineEdit = nullptr;
    KVRLabel* m_pTrailingLabel = nullptr;

signals:
    // User edits only; text set by code does not signal.
    void SignalTextChanged(QString strText);
};

} // namespace KVR
