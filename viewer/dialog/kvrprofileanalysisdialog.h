#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "ekarray.h"
#include "ekpoint.h"

namespace EKC {
class EKGeoPolyline3D;
} // namespace EKC

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWebEngineView;

namespace KVR {

class KVREngine;

// The ground's profile along a line the user drew or picked: extremes and lengths, a chart page,
// the samples as a table, a CSV export and CAD drawing commands.
class KVRProfileAnalysisDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs a script in the chart page.
    using ScriptRunner = std::function<void(const QString& script)>;

    explicit KVRProfileAnalysisDialog(QWidget* parent);
    ~KVRProfileAnalysisDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned. Takes the default step for the line's length and analyses it.
    void SetPolyline(EKC::EKGeoPolyline3D* pPolyline);
    EKC::EKGeoPolyline3D* GetPolyline() const { return m_pPolyline; }

    // The page's runJavaScript unless replaced.
    void SetScriptRunner(ScriptRunner runner) { m_scriptRunner = std::move(runner); }
    double GetSampleInterval() const { return m_dSampleInterval; }
    QString GetElevationListText() const { return m_strElevationList; }
    // The value labels in layout order: start lon/lat, end lon/lat, start/end/highest/lowest
    // height, projected/surface/straight length, sample count.
    QStringList GetValueTexts() const;
    QLineEdit* GetStepEdit() const { return m_pStepEdit; }
    QTableWidget* GetTable() const { return m_pTable; }

    // Samples the line at the step and fills labels, table and the chart's elevation list.
    void ShowGraph();

public slots:
    void SlotReAnalysis();
    void SlotWebViewLoadFinished(bool);
    void SlotSampleIntervalValueChanged(QString val);
    void SlotOutPutOperate();
    void SlotShowMoreDataInfo();
    void SlotShowLessDataInfo();
    void SlotGenerateCADCmd();

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Finish();

    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolyline3D* m_pPolyline = nullptr;
    EKC::EKPoint3d m_highest;
    EKC::EKPoint3d m_lowest;
    EKC::EKPoint3d m_start;
    EKC::EKPoint3d m_end;
    EKC::EKArray<EKC::EKPoint3d> m_samples;
    int m_nSampleCount = 0;
    double m_dSampleInterval = 1.0;
    double m_dEngineLength = 0.0;
    QString m_strElevationList;
    bool m_bFinished = false;
    ScriptRunner m_scriptRunner;

    QWebEngineView* m_pWebView;
    QList<QLabel*> m_valueLabels;
    QLineEdit* m_pStepEdit;
    QLineEdit* m_pCountEdit;
    QPushButton* m_pMoreButton;
    QPushButton* m_pLessButton;
    QTableWidget* m_pTable;
};

} // namespace KVR
