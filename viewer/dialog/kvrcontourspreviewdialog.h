#pragma once

#include <QDialog>
#include <QString>

#include "ekarray.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"

#include <cstdint>
#include <memory>

namespace EKC {
class EKGeometry;
class EKLayer;
class EKStyle;
} // namespace EKC

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTemporaryDir;

namespace KVR {

class KVREngine;
class KVRSetContoursLinesSmoothThread;

// Contours of the terrain inside a drawn rectangle or a picked polygon: the heights the globe
// holds in memory are sampled on a grid, written as a Surfer grid and contoured into a
// shapefile shown as a preview layer. Its temporary files live in a folder of its own.
class KVRContoursPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRContoursPreviewDialog(QWidget* parent);
    ~KVRContoursPreviewDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned. Chooses the density and the interval for the region and makes the first preview.
    void SetGeometry(EKC::EKGeometry* pGeometry);
    EKC::EKGeometry* GetGeometry() const { return m_pGeometry; }

    // The grid the next preview samples (before the size limit), and the one the last sampled.
    int64_t GetColumns() const { return m_nColumns; }
    int64_t GetRows() const { return m_nRows; }
    int64_t GetUsedColumns() const { return m_nUsedColumns; }
    int64_t GetUsedRows() const { return m_nUsedRows; }
    const EKC::EKArray<EKC::EKPoint3d>& GetSamples() const { return m_samples; }
    // The preview's layer, owned by the scene; null before a preview or when none opened.
    EKC::EKLayer* GetPreviewLayer() const { return m_pPreviewLayer; }
    // The temporary grid and contour files ("" before they are named).
    QString GetGridFilePath() const { return m_strGridFile; }
    QString GetPreviewFilePath() const { return m_strPreviewFile; }
    // Folder of the temporary files; empty once cleaned up.
    QString GetTempFolder() const;
    KVRSetContoursLinesSmoothThread* GetSmoothThread() const { return m_pSmoothThread; }

    QLabel* GetLengthLabel() const { return m_pLengthLabel; }
    QLabel* GetWidthLabel() const { return m_pWidthLabel; }
    QLabel* GetLowestLabel() const { return m_pLowestLabel; }
    QLabel* GetHighestLabel() const { return m_pHighestLabel; }
    QLineEdit* GetDensityEdit() const { return m_pDensityEdit; }
    QLineEdit* GetCountEdit() const { return m_pCountEdit; }
    QLineEdit* GetIntervalEdit() const { return m_pIntervalEdit; }
    QLineEdit* GetLevelCountEdit() const { return m_pLevelCountEdit; }
    QPushButton* GetAnalyseButton() const { return m_pAnalyseButton; }
    QCheckBox* GetLabelsBox() const { return m_pLabelsBox; }
    QCheckBox* GetSmoothBox() const { return m_pSmoothBox; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotAltitudeInteralValueChanged(QString val);
    void SlotContourInteralValueChanged(QString val);
    void SlotDoPreview();
    void SlotShowContours(int nCheckState);
    void SlotModifyContoursLine(int nCheckState);

private:
    // Samples the grid (at most 30000 points) into the sample array.
    void SampleGrid();
    // The Surfer 6 ASCII grid of the samples; false when the file cannot be written.
    bool WriteGridFile();
    void AddLabels();
    void RestyleRegion();
    void StopSmoothing();
    // Takes the preview layer and its dataset out of the scene.
    void RemovePreviewLayer();
    void DeleteTempFiles();
    // The user's destination for added features, while it still exists.
    void RestoreDestination();
    void ClearPreview();

    KVREngine* m_pEngine = nullptr;
    EKC::EKGeometry* m_pGeometry = nullptr;
    std::unique_ptr<EKC::EKStyle> m_pSavedStyle;
    EKC::EKLayer* m_pPreviewLayer = nullptr;
    KVRSetContoursLinesSmoothThread* m_pSmoothThread = nullptr;
    // Tells the finished() of a run from those of earlier, stopped runs.
    int m_nSmoothRun = 0;
    int64_t m_nColumns = 2;
    int64_t m_nRows = 2;
    int64_t m_nUsedRows = 0;
    int64_t m_nUsedColumns = 0;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    EKC::EKRect2d m_bounds;
    EKC::EKArray<EKC::EKPoint3d> m_samples;
    double m_dLowest = 0.0;
    double m_dHighest = 0.0;
    QString m_strPreviewFile;
    QString m_strGridFile;
    std::unique_ptr<QTemporaryDir> m_pTempDir;
    // The scene's destination before the first preview.
    EKC::EKLayer* m_pUserDestination = nullptr;
    bool m_bDestinationKept = false;
    bool m_bCleared = false;
    QLabel* m_pLengthLabel;
    QLabel* m_pWidthLabel;
    QLabel* m_pHighestLabel;
    QLabel* m_pLowestLabel;
    QLineEdit* m_pDensityEdit;
    QLineEdit* m_pCountEdit;
    QLineEdit* m_pIntervalEdit;
    QLineEdit* m_pLevelCountEdit;
    QPushButton* m_pAnalyseButton;
    QCheckBox* m_pLabelsBox;
    QCheckBox* m_pSmoothBox;
};

} // namespace KVR
