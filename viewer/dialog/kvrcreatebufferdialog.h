#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKFeature;
class EKGeometry;
class EKGeoPolygon3D;
class EKLayer;
} // namespace EKC

class QCloseEvent;
class QComboBox;
class QLineEdit;

namespace KVR {

using EKC::EKFeature;

class KVREngine;

// Width and shape of a buffer around one point, line or polygon; the styled result goes to the
// target layer through SignalAddBufferDataToNode. Used once: it deletes itself on close.
class KVRCreateBufferDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRCreateBufferDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned.
    void SetTargetLayer(EKC::EKLayer* pLayer) { m_pTargetLayer = pLayer; }
    EKC::EKLayer* GetTargetLayer() const { return m_pTargetLayer; }
    // Not owned. Resets width "10", angle "5" and both rounding boxes to "否"; a point offers
    // neither rounding, a polygon no rounded ends.
    void SetSourceGeometry(EKC::EKGeometry* pGeometry);
    EKC::EKGeometry* GetSourceGeometry() const { return m_pSourceGeometry; }

    QLineEdit* GetWidthEdit() const { return m_pWidthEdit; }
    QLineEdit* GetAngleEdit() const { return m_pAngleEdit; }
    QComboBox* GetCornersBox() const { return m_pCornersBox; }
    QComboBox* GetEndsBox() const { return m_pEndsBox; }

public slots:
    void SlotDoCreateBuffer();
    void reject() override;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalAddBufferDataToNode(QString strNodename, EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The engine's buffer of the source geometry, or null for another type or a failure.
    EKC::EKGeoPolygon3D* CreateBufferPolygon() const;
    // Clears the selection and the tracked rectangle, ends the operation and accepts.
    void Finish();

    KVREngine* m_pEngine = nullptr;
    EKC::EKLayer* m_pTargetLayer = nullptr;
    EKC::EKGeometry* m_pSourceGeometry = nullptr;
    QLineEdit* m_pWidthEdit;
    QComboBox* m_pCornersBox;
    QComboBox* m_pEndsBox;
    QLineEdit* m_pAngleEdit;
    bool m_bFinished = false;
};

} // namespace KVR
