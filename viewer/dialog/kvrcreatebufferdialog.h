#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKFeature;
class EKGeometry;
class EKLayer;
} // namespace EKC

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

namespace KVR {

using EKC::EKFeature;

class KVREngine;

// Width and shape of a buffer around one geometry; the result goes to the target layer.
class KVRCreateBufferDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRCreateBufferDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetTargetLayer(EKC::EKLayer* pLayer) { m_pTargetLayer = pLayer; }
    EKC::EKLayer* GetTargetLayer() const { return m_pTargetLayer; }
    // Resets the width to 10 and the arc segments to 5; corners are offered for lines and
    // polygons, ends for lines only.
    void SetSourceGeometry(EKC::EKGeometry* pGeometry);
    EKC::EKGeometry* GetSourceGeometry() const { return m_pSourceGeometry; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalAddBufferDataToNode(QString strNodename, EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKLayer* m_pTargetLayer = nullptr;
    EKC::EKGeometry* m_pSourceGeometry = nullptr;
    QDoubleSpinBox* m_pWidthBox;
    QSpinBox* m_pArcSegmentsBox;
    QCheckBox* m_pRoundCornerBox;
    QCheckBox* m_pRoundEndBox;
};

} // namespace KVR
