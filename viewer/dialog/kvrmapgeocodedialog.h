#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

// Batch geocoding of a spreadsheet: addresses to coordinates (type 0) or back (type 1).
class KVRMapGeocodeDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRMapGeocodeDialog(QWidget* parent = nullptr);

    void SetDialogType(int nType) override;
    int GetDialogType() const { return m_nDialogType; }
    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    QString GetHelpUrl() const { return m_strHelpUrl; }

    bool BeforeClose() override { return true; }

private:
    int m_nDialogType = -1;
    QString m_strHelpUrl;
};

} // namespace KVR
