#pragma once

#include <QDialog>

#include <memory>

namespace EKC {
class EKGeometry;
class EKGeoPolygon3D;
} // namespace EKC

class QLabel;

namespace KVR {

class KVREngine;
struct KVRImportTaskInfo;

// The tile and terrain download dialog: what to fetch, at which levels, inside which area.
class KVRDataDownLoadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRDataDownLoadDialog(QWidget* parent);
    ~KVRDataDownLoadDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Shows the sources of the current download type.
    void ApplyDownloadType();
    // The task to continue; not owned. Its area, when it has one, becomes the download area.
    void SetImportTaskInfo(KVRImportTaskInfo* pTaskInfo);
    KVRImportTaskInfo* GetImportTaskInfo() const { return m_pTaskInfo; }
    // A picked or drawn polygon becomes the download range; the dialog keeps a copy (null, or
    // a geometry that is no polygon, clears it).
    void SetRangeGeometry(EKC::EKGeometry* pGeometry);
    const EKC::EKGeoPolygon3D* GetDownloadArea() const { return m_pArea.get(); }
    QString GetSourceText() const;

    // 1 imagery, 2 terrain.
    int m_nDownloadType = 1;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalDeleteImportTaskLayer();
    // The dialog is going: whoever keeps a pointer to it drops it.
    void SignalDeleteDataDownLoadPoint();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    KVREngine* m_pEngine = nullptr;
    KVRImportTaskInfo* m_pTaskInfo = nullptr;
    std::unique_ptr<EKC::EKGeoPolygon3D> m_pArea;
    QLabel* m_pSourceLabel;
};

} // namespace KVR
