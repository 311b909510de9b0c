// New feature items: drawings, markers, rectangles, folders, point-cloud models and buffers.
#include "widget/kvrscenedatatreewidget.h"

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"

namespace KVR {

namespace {

// Where new features go: editable and the scene's destination layer.
void MakeDestination(EKC::EKGlobe3DScene* pScene, EKLayer* pLayer)
{
    pLayer->SetEditable(true);
    pScene->SetDestLayerFeatureAdd(pLayer);
}

} // namespace

void KVRSceneDataTreeWidget::SlotAddLine()
{
    BeginFeatureItem(KVRIK_POLYLINE, PropertyNewLine);
}

void KVRSceneDataTreeWidget::SlotAddPolygon()
{
    BeginFeatureItem(KVRIK_POLYGON, PropertyNewPolygon);
}

void KVRSceneDataTreeWidget::SlotAddModel()
{
    BeginFeatureItem(KVRIK_MODEL, PropertyNewModel);
}

// The model makes the item first, then the signal asks for its property page. Nothing is added to
// the tree if the engine is missing or the layer cannot be edited.
void KVRSceneDataTreeWidget::BeginFeatureItem(int nKind, KVRPropertyDialogType type)
{
    if (!m_pEngine)
        return;
    KVRQTreeWidgetItem* current = GetCurrentItem();
    KVRQTreeWidgetItem* container = m_pTreeWidgetModel->FindLayerOrFolderItem(current, false);
    // The data is cast straight to a layer, so the lookup with false must yield a layer item and
    // not a folder. With no container the visibility check is skipped and the model alone decides
    // where the item goes.
    auto* layer = container ? static_cast<EKLayer*>(container->GetData()) : nullptr;
    if (layer && !m_pLayerTool->IsVisibleForEdit(layer))
        return;
    KVRQTreeWidgetItem* item = nullptr;
    // Both the result and the returned item are tested, since the item is made current next.
    if (!m_pTreeWidgetModel->AddFeatureItem(item, nKind, current) || !item)
        return;
    setCurrentItem(item);
    emit SignalShowProperty(this, type);
}

// Shared by markers and rectangles. It finds a parent, makes its layer the scene's destination and
// adds an unnamed row of the given kind. Null means the layer was hidden and onRefused has already
// run, so callers must then skip their signal. The engine is used unchecked here, so callers test
// it first.
KVRQTreeWidgetItem* KVRSceneDataTreeWidget::AddDrawnItem(int nKind, const char* iconPath,
                                                         const std::function<void()>& onRefused)
{
    KVRQTreeWidgetItem* current = GetCurrentItem();
    KVRQTreeWidgetItem* container = m_pTreeWidgetModel->FindLayerOrFolderItem(current, false);
    auto* layer = container ? static_cast<EKLayer*>(container->GetData()) : nullptr;
    KVRQTreeWidgetItem* parent = nullptr;
    if (layer) {
        if (!layer->IsVisible()) {
            // The caller's clean-up comes before IsVisibleForEdit, whose result is not needed: the
            // layer is already known to be hidden.
            onRefused();
            m_pLayerTool->IsVisibleForEdit(layer);
            return nullptr;
        }
        MakeDestination(m_pEngine->scene, layer);
        // Engine strings are local 8-bit text, so the shown name is converted with fromLocal8Bit
        // before the model compares or uses it.
        EKC::EKString showName;
        KVRLayerTool::GetShowName(layer, showName);
        parent = container;
        m_pTreeWidgetModel->FindDestinationItem(QString::fromLocal8Bit(showName.Cstr()), parent, current);
    } else {
        // With no layer around the current item, the drawing goes to my places: its layer becomes
        // the destination and its item, or a folder there, the parent.
        if (m_pMyPlaceLayer)
            MakeDestination(m_pEngine->scene, m_pMyPlaceLayer);
        parent = m_pTreeWidgetModel->FindLayerOrFolderItem(m_pMyPlaceItem, true);
    }
    // The row has neither text nor data yet; it is only a place in the tree while the property
    // signal is handled.
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(parent, QString(), QString::fromLatin1(iconPath), true);
    setCurrentItem(item);
    item->SetType(nKind);
    return item;
}

void KVRSceneDataTreeWidget::SlotAddMarker(EKC::EKPoint3d pntMarker, bool bAltitudeMode)
{
    if (!m_pEngine)
        return;
    // The callback is empty because a refused marker leaves nothing in the scene to take back.
    if (!AddDrawnItem(KVRIK_MARKER, KVRTreeWidgetTool::MarkerIconPath, [] {}))
        return;
    emit SignalShowModelMarkerProperty(this, PropertyNewMarkerAtPoint, pntMarker, bAltitudeMode);
    PostRecord(QStringLiteral("0056"), QString());
}

void KVRSceneDataTreeWidget::SlotAddRectangle(EKC::EKGeoPolygon3D* pPolygon)
{
    if (!m_pEngine)
        return;
    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    // If the layer is hidden, the rectangle just tracked on the globe is cleared. The lambda holds
    // its own copy of the scene pointer and needs no access to the widget.
    if (!AddDrawnItem(KVRIK_POLYGON, KVRTreeWidgetTool::PolygonIconPath, [scene] { scene->ClearLastTrackRect(); }))
        return;
    emit SignalShowRectangleProperty(this, PropertyNewRectangle, pPolygon);
    PostRecord(QStringLiteral("0059"), QString());
}

void KVRSceneDataTreeWidget::SlotAddFeatureFolder()
{
    KVRQTreeWidgetItem* current = GetCurrentItem();
    // The scene root takes no folders. For other items AddFolderToItem climbs to the nearest
    // folder or feature layer.
    if (current == m_pSceneRootItem)
        return;
    AddFolderToItem(current);
    PostRecord(QStringLiteral("0169"), QString());
}

// The engine's feature arrives as an address in an integer and is placed in my places, whatever
// item is current.
void KVRSceneDataTreeWidget::SlotAddPointCloudModel(QString text, KVR_INT64 nEngineData)
{
    // A zero address would leave an item standing for nothing.
    if (!m_pEngine || !m_pMyPlaceItem->GetData() || nEngineData == 0)
        return;
    auto* layer = static_cast<EKLayer*>(m_pMyPlaceItem->GetData());
    MakeDestination(m_pEngine->scene, layer);
    KVRQTreeWidgetItem* item =
        m_pTreeWidgetTool->AddTreeItem(m_pMyPlaceItem, QString(), QString::fromLatin1(KVRTreeWidgetTool::ModelIconPath), true);
    setCurrentItem(item);
    item->SetType(KVRIK_MODEL);
    item->setText(0, text);
    // The integer is first brought to pointer width, as reinterpret_cast needs for a clean round
    // trip. It must be the address of a live EKFeature, since nothing here can check that.
    auto* feature = reinterpret_cast<EKFeature*>(static_cast<quintptr>(nEngineData));
    item->SetData(feature);
    layer->AddFeature(feature);
    m_pLayerTool->SaveLayer(layer);
}

// Unlike the drawn items, this row comes with a finished feature, so no property page is asked for
// and the current item stays as it is.
void KVRSceneDataTreeWidget::SlotAddBufferDataToNode(QString strNodename, EKFeature* pFeature)
{
    KVRQTreeWidgetItem* parent = m_pTreeWidgetModel->FindLayerOrFolderItem(GetCurrentItem(), true);
    if (!parent || !pFeature)
        return;
    auto* item = new KVRQTreeWidgetItem();
    item->setText(0, strNodename);
    item->SetCheckState(0, Qt::Checked);
    // From here the parent owns the new row, so it needs no delete of its own.
    parent->addChild(item);
    // The feature is handed over and saved only if the parent belongs to a layer.
    if (EKLayer* layer = m_pTreeWidgetTool->GetItemLayer(parent)) {
        m_pTreeWidgetModel->AddFeatureToLayer(parent, pFeature, layer, false);
        if (m_pLayerTool)
            m_pLayerTool->SaveLayer(layer);
    }
    item->SetType(KVRIK_POLYGON);
    item->setIcon(0, QIcon(QString::fromLatin1(KVRTreeWidgetTool::PolygonIconPath)));
    item->SetData(pFeature);
}

void KVRSceneDataTreeWidget::SlotAddFeatureToMyPlace(EKFeature* pFeature)
{
    if (!pFeature)
        return;
    EKC::EKFeatureArray features;
    features.Add(pFeature);
    // The target is the first child of my places, not my places itself. If there is no such child,
    // AddFeaturesToNode returns without adding anything.
    AddFeaturesToNode(m_pMyPlaceItem->child(0), features);
}

} // namespace KVR
