#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVRLabel;
class KVRPushButton;
class KVRUserHeadLabel;

// Points the user to a netdisk download page for a resource.
class KVRBaiduDiskResourceDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRBaiduDiskResourceDialog(QWidget* parent);

    void SetHeadline(const QString& strHeadline);
    void SetMessage(const QString& strMessage);
    // Only an http or https address is ever opened.
    void SetUrl(const QString& strUrl);
    void SetResourceName(const QString& strName);

    bool BeforeClose() override { return true; }

private:
    void OpenDownloadPage();

    QString m_strUrl;
    QString m_strResourceName;
    KVRLabel* m_pHeadlineLabel = nullptr;
    KVRLabel* m_pMessageLabel = nullptr;
    KVRUserHeadLabel* m_pPictureLabel = nullptr;
    KVRPushButton* m_pDownloadButton = nullptr;
};

} // namespace KVR
