#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKFeature;
class EKGeoPolygon3D;
} // namespace EKC

class QLineEdit;

namespace KVR {

class KVREngine;

// "2.50万立方米": a volume in cubic metres with two decimals in the unit that suits it.
QString FillAndCutVolumeText(double cubicMetres);
// "2.50平方千米": an area in square metres likewise.
QString FillAndCutAreaText(double squareMetres);

// Cut and fill volumes of the ground inside a polygon against a base height, shown in the scene
// as a body from the base height down to the lowest ground.
class KVRFillAndCutAnalysisDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRFillAndCutAnalysisDialog(QWidget* parent);
    ~KVRFillAndCutAnalysisDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned. Analyses at the field's base height, then again at the middle of the ground's
    // extremes.
    void SetPolygon(EKC::EKGeoPolygon3D* pPolygon);
    EKC::EKGeoPolygon3D* GetPolygon() const { return m_pPolygon; }

    // The nine result texts in layout order, and the base height text.
    QStringList GetResultTexts() const;
    QString GetBaseHeightText() const;
    void SetBaseHeightText(const QString& text);

public slots:
    void SlotDoAnalysis();

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Removes the body and the tracked polygon and gives the interface back, once.
    void Finish();

    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolygon3D* m_pPolygon = nullptr;
    // Owned by the scene's memory layer.
    EKC::EKFeature* m_pResultFeature = nullptr;
    double m_dSuggestedBaseHeight = 0.0;
    bool m_bFinished = false;
    QLineEdit* m_pBaseHeightEdit;
    QList<QLineEdit*> m_resultEdits;
};

} // namespace KVR
