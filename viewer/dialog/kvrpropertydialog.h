#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "dialog/kvrpropertydialogtype.h"
#include "ekpoint.h"

namespace EKC {
class EKGeoPolygon3D;
} // namespace EKC

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The property and style dialog of a feature being made or edited: a marker or model at a point,
// a model from a dropped file, or a rectangle.
class KVRPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                      EKC::EKPoint3d pntMarker, bool bAltitudeMode, QWidget* parent);
    KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                      EKC::EKPoint3d pntMarker, bool bAltitudeMode, const QString& strModelFile, QWidget* parent);
    // The rectangle stays the caller's; the dialog keeps a copy.
    KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                      EKC::EKGeoPolygon3D* pRectangle, QWidget* parent);
    ~KVRPropertyDialog() override;

    // The 3D view the dialog draws the new feature in; not owned.
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }

    KVRPropertyDialogType GetShowType() const { return m_type; }
    EKC::EKPoint3d GetMarkerPoint() const { return m_pntMarker; }
    bool IsAltitudeMode() const { return m_bAltitudeMode; }
    QString GetModelFile() const { return m_strModelFile; }
    const EKC::EKGeoPolygon3D* GetRectangle() const { return m_pRectangle.get(); }

public slots:
    // Closing without OK drops the feature being made; either way the interface comes back.
    void reject() override;
    void accept() override;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalCancelFeature();
    void SignalSetCurrentItemState(Qt::CheckState state);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine;
    KVRSceneDataTreeWidget* m_pTree;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRPropertyDialogType m_type;
    EKC::EKPoint3d m_pntMarker;
    bool m_bAltitudeMode = false;
    QString m_strModelFile;
    std::unique_ptr<EKC::EKGeoPolygon3D> m_pRectangle;
};

} // namespace KVR
