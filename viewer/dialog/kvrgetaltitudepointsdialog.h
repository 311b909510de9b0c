#pragma once

#include <QDialog>
#include <QString>

#include "ekarray.h"
#include "ekpoint.h"
#include "ekrect.h"

#include <cstdint>

namespace EKC {
class EKGeometry;
} // namespace EKC

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace KVR {

class KVREngine;

// Terrain heights on a regular longitude/latitude grid over a drawn rectangle or a picked
// polygon, listed in a table and exported as a Surfer ASCII grid or CSV.
class KVRGetAltitudePointsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRGetAltitudePointsDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned. Chooses an interval for about 100 points and extracts once.
    void SetGeometry(EKC::EKGeometry* pGeometry);
    EKC::EKGeometry* GetGeometry() const { return m_pGeometry; }
    // False when every height of the current grid over the region is exactly 0.
    bool HasTerrain();

    // The grid the next extraction samples, and the one the last extraction sampled.
    int64_t GetColumns() const { return m_nColumns; }
    int64_t GetRows() const { return m_nRows; }
    int64_t GetUsedColumns() const { return m_nUsedColumns; }
    int64_t GetUsedRows() const { return m_nUsedRows; }
    // Extracted points (longitude, latitude, height), south-west first, row by row.
    const EKC::EKArray<EKC::EKPoint3d>& GetSamples() const { return m_samples; }
    // East-west and north-south extent of the region in metres.
    double GetRegionWidth() const { return m_dWidth; }
    double GetRegionHeight() const { return m_dHeight; }

    QLineEdit* GetIntervalEdit() const { return m_pIntervalEdit; }
    QLineEdit* GetCountEdit() const { return m_pCountEdit; }
    QTableWidget* GetTable() const { return m_pTable; }
    QPushButton* GetExtractButton() const { return m_pExtractButton; }
    QPushButton* GetExportButton() const { return m_pExportButton; }

    // Surfer 6 ASCII grid ("DSAA") of the last extraction, southern row first.
    QByteArray ToSurferGrid() const;
    // "Longitude,Latitude,Elevation," and one line per extracted point.
    QByteArray ToCsv() const;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void reject() override;

private slots:
    void SlotGetAltitudePoint();
    void SlotOutPutOperate();
    void SlotSampleIntervalValueChanged(QString val);

private:
    // Samples the grid of columns × rows over the bounds; into samples when given.
    void Sample(int64_t nColumns, int64_t nRows, EKC::EKPoint3d* pSamples);
    void FillTable();
    // Sets columns and rows for a spacing in metres (each at least 2).
    void SetGridForSpacing(int64_t nSpacing);

    KVREngine* m_pEngine = nullptr;
    EKC::EKGeometry* m_pGeometry = nullptr;
    EKC::EKArray<EKC::EKPoint3d> m_samples;
    EKC::EKRect2d m_bounds;
    int64_t m_nColumns = 2;
    int64_t m_nRows = 2;
    int64_t m_nUsedRows = 0;
    int64_t m_nUsedColumns = 0;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    double m_dLowest = 0.0;
    double m_dHighest = 0.0;
    double m_dWest = 0.0;
    double m_dSouth = 0.0;
    double m_dEast = 0.0;
    double m_dNorth = 0.0;
    QLabel* m_pLengthLabel;
    QLabel* m_pWidthLabel;
    QLineEdit* m_pIntervalEdit;
    QLineEdit* m_pCountEdit;
    QTableWidget* m_pTable;
    QPushButton* m_pExtractButton;
    QPushButton* m_pExportButton;
};

} // namespace KVR
