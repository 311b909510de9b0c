// Putting a feature into a layer or one of its folders.
#include "model/kvrtreewidgetmodel.h"
#include "model/kvrtreewidgetmodelitems.h"

#include <QDebug>

#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"

#include "ekdataset.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfieldattr.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekpolygonstyle3d.h"
#include "ektextureparam.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

namespace {

// Marks the texture of a polygon style changed so the renderer loads it again in its new place.
// Answers whether the style has a texture.
bool MarkTextureChanged(EKC::EKSimplePolygonStyle3D* style)
{
    // Accepting null lets callers pass a style that may be missing and go by the answer alone.
    if (!style || !style->GetTextureParam())
        return false;
    // The flag is set on a copy of the parameters, which is then handed back to the style.
    EKC::EKTextureParam param(*style->GetTextureParam());
    param.SetTextureChanged(true);
    style->SetTextureParamCopy(&param);
    return true;
}

} // namespace

// Prepares the tree and the scene for a drawing that is about to start: it picks the destination,
// makes its layer the one new features go to, and adds an unnamed item there. pNewItem is left
// untouched when there is no scene, although the answer is true then as well.
bool KVRTreeWidgetModel::AddFeatureItem(KVRQTreeWidgetItem*& pNewItem, int nKind, KVRQTreeWidgetItem* pCurItem)
{
    if (!m_pEngine || !m_pEngine->scene)
        return true;
    KVRQTreeWidgetItem* layerItem = pCurItem ? OwningLayerItem(*this, pCurItem) : m_pMyPlaceItem;
    auto* layer = layerItem ? static_cast<EKC::EKLayer*>(layerItem->GetData()) : nullptr;

    KVRQTreeWidgetItem* destination = m_pMyPlaceItem;
    if (layer) {
        EKC::EKString showName;
        KVRLayerTool::GetShowName(layer, showName);
        destination = layerItem;
        // Destination goes in as the layer item and stays so if nothing better is found. With a
        // marker lying directly under a ".kml" layer as the current item, it becomes the layer's
        // root folder instead.
        FindDestinationItem(QString::fromUtf8(showName.Cstr()), destination, pCurItem);
    } else {
        // The layer item carried no data, so the drawing goes to my places, whose layer is looked
        // up through the tree tool.
        layer = m_pTreeWidgetTool->GetItemLayer(m_pMyPlaceItem);
    }
    if (layer) {
        layer->SetEditable(true);
        // The same setting is read by AddPictureFiles, so photos dropped later follow the layer
        // chosen here.
        m_pEngine->scene->SetDestLayerFeatureAdd(layer);
    }
    // Text and data follow when the engine reports the finished drawing.
    QIcon icon;
    m_pTreeWidgetTool->SetIconByType(nKind, icon);
    pNewItem = m_pTreeWidgetTool->AddTreeItemIcon(destination, QString(), icon, true);
    m_pTreeWidgetTool->SetDrawnItemType(nKind, pNewItem);
    return true;
}

// Puts the feature where pItem stands; making a tree item is up to the caller. bInLayer tells
// whether pLayer already holds the feature. For a folder item the feature is added to the folder,
// or moved there from the layer. For another item it joins the layer, unless it is in it already,
// when just the fields are added.
void KVRTreeWidgetModel::AddFeatureToLayer(KVRQTreeWidgetItem* pItem, EKFeature* pFeature, EKLayer* pLayer,
                                           bool bInLayer)
{
    if (!pItem || !pFeature || !pLayer)
        return;
    // The feature takes over the fields of the layer's dataset before it is added, whichever place
    // it ends up in.
    if (EKC::EKDataset* dataset = pLayer->GetDataset()) {
        if (EKC::EKFieldAttrs* fields = dataset->GetFields()) {
            for (int i = 0; i < int(fields->GetSize()); ++i)
                pFeature->AddFieldAttr((*fields)[i]);
        }
    }
    if (pItem->GetType() == KVRIK_FOLDER) {
        // Taking the feature out of the layer would free it: our reference carries it into the folder.
        if (bInLayer) {
            pFeature->AddRef();
            pLayer->RemoveFeature(pFeature);
        }
        RefreshFeatureTextures(pFeature);
        // An item of kind KVRIK_FOLDER must carry a folder as its data, as nothing here checks the
        // cast.
        auto* folder = static_cast<EKC::EKFeatureFolder*>(pItem->GetData());
        // A refused feature that was not in the layer stays with the caller, which has to notice:
        // the paste methods ask IsFloating and free it.
        if (!pLayer->AddFeature2Folder(folder, pFeature)) {
            qDebug() << QStringLiteral("文件夹下添加要素失败");
            // A feature the layer held stays in it rather than being lost.
            if (bInLayer)
                pLayer->AddFeature(pFeature);
        }
        // Gives back the reference taken above, and not before the folder, or the layer after a
        // failure, has the feature again.
        if (bInLayer)
            pFeature->DecRef();
    } else if (!bInLayer) {
        pLayer->AddFeature(pFeature);
    }
}

// Works from the inside out: the texture parameters go back into their style, the style into the
// geometry or its extrusion, and so on outwards. Geometry other than polygons and polylines is
// left alone, as is a feature without geometry.
void KVRTreeWidgetModel::RefreshFeatureTextures(EKFeature* pFeature)
{
    EKC::EKGeometry* geometry = pFeature ? pFeature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    if (geometry->GetType() == EKC::EKGeometry::GEO_POLYGON) {
        // The cast gives null for a style of another class, which is then passed over.
        if (auto* style = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(geometry->GetStyle())) {
            if (MarkTextureChanged(style))
                geometry->SetStyleCopy(style);
        }
        EKC::EKExtrudeStyle* extrude = geometry->GetExtrudeStyle();
        if (extrude && extrude->GetTailStyle()) {
            if (auto* tail = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(extrude->GetTailStyle())) {
                if (MarkTextureChanged(tail))
                    extrude->SetTailStyleCopy(tail);
            }
            if (MarkTextureChanged(extrude->GetBodyStyle()))
                extrude->SetBodyStyleCopy(extrude->GetBodyStyle());
            geometry->SetExtrudeStyleCopy(extrude);
            pFeature->SetGeometryCopy(geometry);
        }
    } else if (geometry->GetType() == EKC::EKGeometry::GEO_POLYLINE) {
        EKC::EKExtrudeStyle* extrude = geometry->GetExtrudeStyle();
        // A polyline without an extrusion yields a null body. MarkTextureChanged answers false for
        // it, so the geometry is not touched.
        EKC::EKSimplePolygonStyle3D* body = extrude ? extrude->GetBodyStyle() : nullptr;
        if (MarkTextureChanged(body)) {
            geometry->SetStyleCopy(body);
            pFeature->SetGeometryCopy(geometry);
        }
    }
}

} // namespace KVR
