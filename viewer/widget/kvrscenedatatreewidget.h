#pragma once

#include <QString>

#include "dialog/kvrpropertydialogtype.h"
#include "ekpoint.h"
#include "ekstring.h"
#include "widget/kvrexptreewidget.h"

namespace EKC {
class EKFeature;
class EKGeoPolygon3D;
} // namespace EKC

namespace KVR {

// Connected by signature with the engine types as written here.
using EKC::EKFeature;

class KVREngine;
class KVRRenderWidget;

// The scene data tree of the left panel: roots, user data, workspace file.
class KVRSceneDataTreeWidget : public KVRExpTreeWidget
{
    Q_OBJECT

public:
    explicit KVRSceneDataTreeWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }

    // Path of the current workspace file, in the local code page.
    EKC::EKString GetProjectPath() const { return m_strProjectPath; }
    bool SaveProjectFile(const QString& strPath);

public slots:
    // Loads the user's workspace once the engine has started.
    void SlotLoadUserData();

    // Start a new line, polygon or model and ask for its property dialog.
    void SlotAddLine();
    void SlotAddPolygon();
    void SlotAddModel();
    void SlotSetCurrentItemByFeature(EKC::EKFeature* pFeature);
    // Names the my-places node after the user while logged in.
    void SlotCloudLayerNodeChanged(int nLoginState, QString strUserName);
    void SlotShowFeatureProperty();
    void SlotShowFeatureProperty(EKC::EKFeature* pFeature);
    void SlotDeleteItemByFeature(EKC::EKFeature* pFeature);
    void SlotSetSelectFeature(EKC::EKFeature* pFeature);
    void SlotSetCurrentFeatureHighLight(EKC::EKFeature* pFeature);
    void SlotShowPointCloudDialog();
    void SlotCancelItem();
    void SlotCurrentItemState(Qt::CheckState state);
    void SlotAddBufferDataToNode(QString strNodename, EKFeature* pFeature);
    void SlotAddMarker(EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SlotAddRectangle(EKC::EKGeoPolygon3D* pPolygon);
    void SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem* pItem);
    // Files a search result under my places' first folder; takes the feature.
    void SlotAddFeatureToMyPlace(EKFeature* pFeature);
    // Commands on the current item.
    void SlotCopyItem();
    void SlotCutItem();
    void SlotSaveAs();
    void SlotDeleteItem();

signals:
    void SignalShowProperty(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type);
    void SignalShowPointCloudDialog();
    void SignalSetGUIEnabled(bool bEnabled);
    // While set, the 3D view's context menu leaves out the object actions.
    void SignalRemoveRightActions(bool bRemove);
    void SignalUpdateHighLightFeature(EKFeature* pFeature);
    void SignalShowModelMarkerProperty(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                       EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SignalShowRectangleProperty(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKGeoPolygon3D* pPolygon);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    EKC::EKString m_strProjectPath;
};

} // namespace KVR
