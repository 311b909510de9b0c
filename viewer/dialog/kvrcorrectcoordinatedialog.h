#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

// Batch conversion of coordinates between the WGS84, GCJ02 and BD09 offsets.
class KVRCorrectCoordinateDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRCorrectCoordinateDialog(QWidget* parent = nullptr);

    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    QString GetHelpUrl() const { return m_strHelpUrl; }

    bool BeforeClose() override { return true; }

private:
    QString m_strHelpUrl;
};

} // namespace KVR
