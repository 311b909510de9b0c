#pragma once

#include "dialog/kvreditpalettedialog.h"

#include <QList>
#include <QPair>

#include "ekeaction.h"
#include "ekpoint.h"
#include "ekstring.h"

class QCheckBox;
class QLabel;

namespace EKC {
class EKFeature;
class EKGeometry;
class EKLayer;
class EKRenderer;
} // namespace EKC

namespace KVR {

class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The palette of vector editing tools; works beside the 3D view, so it is not modal. Node
// dragging and insertion are the 3D window's; the palette splits, merges, reverses and converts
// line and polygon features, keeps the scene tree in step and saves the changed layers.
class KVREditObjectDialog : public KVREditPaletteDialog
{
    Q_OBJECT

public:
    KVREditObjectDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree);
    QCheckBox* GetNewCheckBox() const { return m_pNewCheckBox; }
    QString GetSelectedText() const;
    int GetMergeCount() const { return m_listMergeFeature.size(); }

public slots:
    void SlotDoEdit(int nTool) override;
    void SlotResetDialog();
    void SlotSelectObject(EKC::EKPoint2i point);
    void SlotDrawFeatureAdded(EKC::EKRenderer* pRender);
    void SlotDrawFeatureFinished(EKC::EKEAction currentAction);
    void SlotObjectEdit(EKC::EKGeometry* pGeometry, int nNodeIndex);

protected:
    void EndEditing() override;

private:
    // A merge pick with the layer it was picked in, so a feature removed since is recognised
    // without touching it.
    using MergePick = QPair<EKC::EKLayer*, EKC::EKFeature*>;

    void BuildWidgets();
    void ApplyTool(int nTool);
    void ShowToolGuide(int nTool);
    void MergeFerture(const QList<MergePick>& picks);
    void SplitLineAtNode(EKC::EKFeature* pFeature, int nNodeIndex);
    void SplitPolygonWithDrawnLine();
    void ConvertLineAndPolygon(EKC::EKFeature* pFeature);
    void ShowEndpointMarkers(EKC::EKFeature* pFeature);
    void RemoveEndpointMarkers();

    // Puts a new feature into the source's layer, with a checked tree item of the geometry's
    // kind as first child of the source item's parent.
    void AddResultFeature(EKC::EKFeature* pSource, EKC::EKFeature* pResult, const QString& strName);
    // Hides and unchecks the sources (新建 checked) or removes them, one array per layer so
    // each layer's items are found and each layer is saved.
    void KeepOrRemoveSources(const QList<EKC::EKFeature*>& sources);
    void SaveLayer(EKC::EKLayer* pLayer);
    // Whether the layer is still one of the scene's and holds the feature.
    bool IsStillInLayer(const MergePick& pick) const;
    void ForgetMergePick(EKC::EKFeature* pFeature);
    void ShowMessage(const QString& strText);

    QList<MergePick> m_listMergeFeature;
    EKC::EKFeature* m_pPendingFeature = nullptr;
    EKC::EKFeature* m_pDrawnFeature = nullptr;
    EKC::EKLayer* m_pLastLayer = nullptr;
    QLabel* m_pSelectedLabel = nullptr;
    QCheckBox* m_pNewCheckBox = nullptr;
    EKC::EKString m_strStartPointName;
    EKC::EKString m_strEndPointName;
};

} // namespace KVR
