#pragma once

#include "dialog/kvrbasedialog.h"

#include <memory>

class QFile;

namespace KVR {

class KVRDownloadTool;
class KVRPushButton;

// Downloads the package of online map sources into <app temp>/BaseLayers.zip. The download
// writes BaseLayers.zip.part, which becomes BaseLayers.zip only when it is complete.
class KVRUpdateMapSourceDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRUpdateMapSourceDialog(QWidget* parent);
    ~KVRUpdateMapSourceDialog() override;

    // Starts the download; ignored while one runs.
    void UpdateMapSource();
    // Stops a running download and drops its partial file.
    bool BeforeClose() override;

    // <app temp>/BaseLayers.zip; empty when the temporary folder is unknown.
    static QString PackagePath();

signals:
    void SignalDownloadFinished();

private:
    void OnDownloadFinished();
    void OnDownloadError();
    // Closes and removes the partial file, if any.
    void DropPartFile();

    KVRPushButton* m_pUpdateButton = nullptr;
    KVRPushButton* m_pCancelButton = nullptr;
    QFile* m_pPackageFile = nullptr;
    std::unique_ptr<KVRDownloadTool> m_pDownloadTool;
    bool m_bDownloading = false;
};

} // namespace KVR
