/*
 * Turns drawn polylines and polygons into textured roads, ground, facades and buildings, and files
 * features in the scene tree. PaintScene checks the geometry type and passes on to one painter,
 * which changes copies of the current styles and hands them back to the geometry. Only a road
 * makes a new feature, buffered from its centre line and remembered in m_pRoadFeature. The next
 * road replaces it unless ReleaseCurrentFeature has let go of it first.
 */
#include "model/kvrpaintscenemodel.h"

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextureparam.h"

#include <memory>

namespace KVR {

namespace {

EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// A copy of the style's texture parameters (new ones when it has none) repeating every u × v
// metres from the origin, unrotated, with the image.
std::unique_ptr<EKC::EKTextureParam> TextureParam(const EKC::EKSimplePolygonStyle3D* style, float u, float v,
                                                  const QString& path)
{
    // Copying keeps the settings that are not overwritten below. The style may be null.
    std::unique_ptr<EKC::EKTextureParam> param(style && style->GetTextureParam()
                                                   ? new EKC::EKTextureParam(*style->GetTextureParam())
                                                   : new EKC::EKTextureParam);
    param->SetUSizeType(1);
    param->SetUSize(u);
    param->SetVSizeType(1);
    param->SetVSize(v);
    param->SetStartU(0.0f);
    param->SetStartV(0.0f);
    param->SetRotation(0.0f);
    param->SetTexturePath(Local8Bit(path));
    return param;
}

// A copy of the polygon style (new when there is none) textured with the image, outline hidden.
std::unique_ptr<EKC::EKSimplePolygonStyle3D> TexturedStyle(const EKC::EKStyle* current, float u, float v,
                                                           const QString& path)
{
    // The cast gives null for a missing style as well as for one of another class, and both start
    // from a new polygon style.
    const auto* polygonStyle = dynamic_cast<const EKC::EKSimplePolygonStyle3D*>(current);
    std::unique_ptr<EKC::EKSimplePolygonStyle3D> style(polygonStyle ? new EKC::EKSimplePolygonStyle3D(*polygonStyle)
                                                                     : new EKC::EKSimplePolygonStyle3D);
    // The temporary parameters are gone after this statement, so it relies on the setter taking a
    // copy of its own.
    style->SetTextureParamCopy(TextureParam(style.get(), u, v, path).get());
    style->SetOutlineVisible(false);
    return style;
}

// A copy of the geometry's extrusion (new when there is none) raised by height, its sides drawn.
std::unique_ptr<EKC::EKExtrudeStyle> Extrusion(const EKC::EKGeometry* geometry, double height, bool roof)
{
    // The geometry must not be null here; PaintScene has checked it before any painter runs.
    std::unique_ptr<EKC::EKExtrudeStyle> extrude(geometry->GetExtrudeStyle()
                                                     ? new EKC::EKExtrudeStyle(*geometry->GetExtrudeStyle())
                                                     : new EKC::EKExtrudeStyle);
    extrude->SetExtrudeType(1);
    extrude->SetExtrudeValue(height);
    extrude->SetHeadPartVisible(false);
    // A facade passes false and stays open at the tail, while a building passes true to get its
    // roof.
    extrude->SetTailPartVisible(roof);
    extrude->SetBodyPartVisible(true);
    return extrude;
}

} // namespace

// Compares the numbers exactly, without a tolerance. A field added to the struct has to be added
// here too, or a change in it goes unnoticed.
bool KVRPaintSceneParam::operator==(const KVRPaintSceneParam& o) const
{
    return dRoadWidth == o.dRoadWidth && dFacadeHeight == o.dFacadeHeight && dBuildingHeight == o.dBuildingHeight &&
           strTexture == o.strTexture && strSecondTexture == o.strSecondTexture && strName == o.strName &&
           fUSize == o.fUSize && fVSize == o.fVSize && fRoofUSize == o.fRoofUSize && fRoofVSize == o.fRoofVSize &&
           fWallUSize == o.fWallUSize && fWallVSize == o.fWallVSize && nHeightMode == o.nHeightMode;
}

KVRPaintSceneModel::KVRPaintSceneModel(KVREngine* pEngine, QObject* parent)
    : QObject(parent)
    , m_pEngine(pEngine)
{
}

// Ignores a feature without geometry. When the geometry type does not suit nType nothing is
// painted, though the feature is still marked for rebuilding.
void KVRPaintSceneModel::PaintScene(EKC::EKFeature* pFeature, int nType, const KVRPaintSceneParam& param)
{
    EKC::EKGeometry* geometry = pFeature ? pFeature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    // The type test also guards the painters: PaintRoadFeature casts to a polyline without
    // checking again.
    const int type = geometry->GetType();
    switch (nType) {
    case PaintRoad:
        if (type == EKC::EKGeometry::GEO_POLYLINE)
            PaintRoadFeature(pFeature, param);
        break;
    case PaintGround:
        if (type == EKC::EKGeometry::GEO_POLYGON)
            PaintGroundGeometry(geometry, param);
        break;
    case PaintFacade:
        if (type == EKC::EKGeometry::GEO_POLYLINE)
            PaintFacadeGeometry(geometry, param);
        break;
    case PaintBuilding:
        if (type == EKC::EKGeometry::GEO_POLYGON)
            PaintBuildingGeometry(geometry, param);
        break;
    default:
        break;
    }
    // For a road this marks the centre line; the new road feature gets its own mark in
    // PaintRoadFeature.
    pFeature->SetNeedRebuildRenderer(true);
}

// A road in a layer is removed through that layer, and a floating one is deleted here. In either
// case the pointer is cleared, so a second call does nothing.
void KVRPaintSceneModel::RemoveRoadFeature()
{
    if (!m_pRoadFeature)
        return;
    if (EKC::EKLayer* layer = m_pRoadFeature->GetLayer())
        layer->RemoveFeature(m_pRoadFeature);
    else if (m_pRoadFeature->IsFloating())
        delete m_pRoadFeature;
    m_pRoadFeature = nullptr;
}

// Replaces the previous road by one made from the centre line, which itself stays as it is. If a
// step after the removal fails, there is no road at all.
void KVRPaintSceneModel::PaintRoadFeature(EKC::EKFeature* pFeature, const KVRPaintSceneParam& param)
{
    auto* centreLine = static_cast<EKC::EKGeoPolyline3D*>(pFeature->GetGeometry());
    // Tested before the old road is removed, so a line that is too short leaves it in place.
    if (centreLine->GetPointCount() < 2)
        return;
    RemoveRoadFeature();
    std::unique_ptr<EKC::EKGeoPolygon3D> polygon(centreLine->CreateBuffer(param.dRoadWidth, 1, 5.0, 0, 0));
    if (!polygon)
        return;
    auto* road = new EKC::EKFeature;
    // The feature takes over the polygon, hence release().
    road->SetGeometryDirectly(polygon.release());
    EKC::EKLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetDestLayerFeatureAdd() : nullptr;
    KVRTreeWidgetModel* treeModel = m_pSceneDataTree ? m_pSceneDataTree->GetTreeModel() : nullptr;
    KVRQTreeWidgetItem* item = nullptr;
    // The tree item is needed only to find the folder the road belongs to. It is deleted again
    // below, so the road gets no tree entry of its own.
    if (layer && treeModel && treeModel->AddFeatureItem(item, KVRIK_POLYGON, m_pSceneDataTree->GetCurrentItem()) &&
        item) {
        treeModel->AddFeatureToLayer(static_cast<KVRQTreeWidgetItem*>(item->parent()), road, layer, false);
        delete item;
    }
    // Still floating means that no layer took the road, so it belongs to this method and has to be
    // deleted here.
    if (road->IsFloating()) {
        // Nowhere to show it: no road this time.
        delete road;
        return;
    }
    m_pRoadFeature = road;
    // The geometry is asked for again, as adding the feature to a layer may have replaced the
    // polygon set above.
    PaintGroundGeometry(road->GetGeometry(), param);
    road->SetNeedRebuildRenderer(true);
}

// Serves ground polygons and the road's buffer polygon alike. The name set here is also the text
// AddFeatureToTree shows.
void KVRPaintSceneModel::PaintGroundGeometry(EKC::EKGeometry* pGeometry, const KVRPaintSceneParam& param)
{
    std::unique_ptr<EKC::EKSimplePolygonStyle3D> style =
        TexturedStyle(pGeometry->GetStyle(), param.fUSize, param.fVSize, param.strTexture);
    style->SetFillColor(EKC::EKColor3(1.0f, 1.0f, 1.0f, 1.0f));
    pGeometry->SetStyleCopy(style.get());
    pGeometry->SetName(Local8Bit(param.strName));
}

// Raises the line into a textured wall without a roof. The texture goes on the body of the
// extrusion, not on the line.
void KVRPaintSceneModel::PaintFacadeGeometry(EKC::EKGeometry* pGeometry, const KVRPaintSceneParam& param)
{
    const auto* lineStyle = dynamic_cast<const EKC::EKSimpleLineStyle3D*>(pGeometry->GetStyle());
    std::unique_ptr<EKC::EKSimpleLineStyle3D> line(lineStyle ? new EKC::EKSimpleLineStyle3D(*lineStyle)
                                                             : new EKC::EKSimpleLineStyle3D);
    // Alpha 0 hides the line itself, so only the wall above it shows.
    line->SetLineColor(EKC::EKColor3(1.0f, 1.0f, 1.0f, 0.0f));
    pGeometry->SetStyleCopy(line.get());

    std::unique_ptr<EKC::EKExtrudeStyle> extrude = Extrusion(pGeometry, param.dFacadeHeight, false);
    extrude->SetBodyStyleCopy(
        TexturedStyle(extrude->GetBodyStyle(), param.fUSize, param.fVSize, param.strTexture).get());
    pGeometry->SetExtrudeStyleCopy(extrude.get());
    pGeometry->SetName(Local8Bit(param.strName));
}

// Raises the polygon into a block with separate roof and wall textures, each with its own repeat
// size.
void KVRPaintSceneModel::PaintBuildingGeometry(EKC::EKGeometry* pGeometry, const KVRPaintSceneParam& param)
{
    const auto* current = dynamic_cast<const EKC::EKSimplePolygonStyle3D*>(pGeometry->GetStyle());
    std::unique_ptr<EKC::EKSimplePolygonStyle3D> style(current ? new EKC::EKSimplePolygonStyle3D(*current)
                                                               : new EKC::EKSimplePolygonStyle3D);
    style->SetOutlineVisible(false);
    // The base polygon is neither filled nor outlined, leaving the extruded parts to be seen.
    style->SetFill(false);
    pGeometry->SetStyleCopy(style.get());

    std::unique_ptr<EKC::EKExtrudeStyle> extrude = Extrusion(pGeometry, param.dBuildingHeight, true);
    // The tail is the roof with strTexture and the body is the walls with strSecondTexture. Each
    // starts from that part's existing style, so its other settings survive a repaint.
    extrude->SetTailStyleCopy(
        TexturedStyle(extrude->GetTailStyle(), param.fRoofUSize, param.fRoofVSize, param.strTexture).get());
    extrude->SetBodyStyleCopy(
        TexturedStyle(extrude->GetBodyStyle(), param.fWallUSize, param.fWallVSize, param.strSecondTexture).get());
    pGeometry->SetExtrudeStyleCopy(extrude.get());
    pGeometry->SetName(Local8Bit(param.strName));
}

// Gives the feature a lasting tree entry and a place in the destination layer, then saves that
// layer. Tree, layer and geometry are checked first, so a missing one leaves everything unchanged.
void KVRPaintSceneModel::AddFeatureToTree(EKC::EKFeature* pFeature)
{
    EKC::EKGeometry* geometry = pFeature ? pFeature->GetGeometry() : nullptr;
    KVRTreeWidgetModel* treeModel = m_pSceneDataTree ? m_pSceneDataTree->GetTreeModel() : nullptr;
    EKC::EKLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetDestLayerFeatureAdd() : nullptr;
    if (!geometry || !treeModel || !layer)
        return;
    const int type = geometry->GetType();
    // Geometry that is neither a polyline nor a polygon is passed on as kind 0.
    const int kind = type == EKC::EKGeometry::GEO_POLYLINE ? KVRIK_POLYLINE
                     : type == EKC::EKGeometry::GEO_POLYGON ? KVRIK_POLYGON
                                                             : 0;
    KVRQTreeWidgetItem* item = nullptr;
    if (!treeModel->AddFeatureItem(item, kind, m_pSceneDataTree->GetCurrentItem()) || !item)
        return;
    treeModel->AddFeatureToLayer(static_cast<KVRQTreeWidgetItem*>(item->parent()), pFeature, layer, true);
    // Unlike the road's temporary item, this one stays and leads back to its feature.
    item->SetData(pFeature);
    // Moving into a folder may give the feature a new geometry.
    item->setText(0, QString::fromLocal8Bit(pFeature->GetGeometry()->GetName().Cstr()));
    // Saved last, when the feature is already in the layer.
    KVRLayerTool(m_pEngine).SaveLayer(layer);
}

// The dialog's value is not the engine's: nHeightMode 0 becomes altitude mode 2 and any other
// value becomes 0.
void KVRPaintSceneModel::SetAltitudeMode(EKC::EKFeature* pFeature, const KVRPaintSceneParam& param)
{
    if (EKC::EKGeometry* geometry = pFeature ? pFeature->GetGeometry() : nullptr)
        geometry->SetAltitudeMode(param.nHeightMode == 0 ? 2 : 0);
}

// Forgets the road without removing it. It stays in its layer, and a later RemoveRoadFeature no
// longer touches it. The highlight goes first, because afterwards this class has no pointer left
// to clear it with.
void KVRPaintSceneModel::ReleaseCurrentFeature()
{
    if (m_pRoadFeature && m_pRoadFeature->IsHighlight())
        m_pRoadFeature->SetHighlight(false);
    m_pRoadFeature = nullptr;
}

} // namespace KVR
