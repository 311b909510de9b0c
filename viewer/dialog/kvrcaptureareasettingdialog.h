#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;
class KVRRenderWidget;

// The area and keywords of a batch model search or POI capture; the ribbon stays disabled
// while it is open.
class KVRCaptureAreaSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRCaptureAreaSettingDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    // Gives the user interface back.
    bool BeforeClose() override;

    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    QString GetHelpUrl() const { return m_strHelpUrl; }

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    QString m_strHelpUrl;
};

} // namespace KVR
