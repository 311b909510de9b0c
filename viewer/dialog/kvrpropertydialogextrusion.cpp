// Live extrusion and texture editing of the property dialog: the extrusion page, its side-wall and
// end pages and the texture windows write into the line's or polygon's extrusion at once.
#include "dialog/kvrpropertydialog.h"

#include "dialog/kvrpropertystyletool.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrstretchpropertyinfo.h"
#include "widget/kvrstylepagetool.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextureparam.h"

#include <QCheckBox>

#include <memory>

namespace KVR {

using namespace KVRPropertyStyleTool;

namespace {

// Null counts as neither kind, so callers may pass a geometry without checking it first and
// dereference it once this has returned true.
bool IsLineOrPolygon(const EKC::EKGeometry* geometry)
{
    return geometry
        && (geometry->GetType() == EKC::EKGeometry::GEO_POLYLINE || geometry->GetType() == EKC::EKGeometry::GEO_POLYGON);
}

// A non-null result proves that the geometry exists and is a line or a polygon; the slots below
// rely on this and dereference the geometry after testing the extrusion alone. Null means a wrong
// type, no geometry or no extrusion.
EKC::EKExtrudeStyle* ExtrusionOf(const EKC::EKGeometry* geometry)
{
    return IsLineOrPolygon(geometry) ? geometry->GetExtrudeStyle() : nullptr;
}

// The texture of a style as it was: the backup's copy, or none.
void RestoreTexture(EKC::EKSimplePolygonStyle3D& style, const EKC::EKSimplePolygonStyle3D* backup)
{
    style.SetTextureParamCopy(backup ? backup->GetTextureParam() : nullptr);
}

// Writes the values into the style's texture, a new one when it has none.
void WriteStyleTexture(EKC::EKSimplePolygonStyle3D& style, const TextureValues& values)
{
    // A texture the style already has is changed in place, so settings that WriteTexture does not
    // cover keep their values.
    EKC::EKTextureParam* param = style.GetTextureParam();
    std::unique_ptr<EKC::EKTextureParam> fresh;
    if (!param) {
        // The unique_ptr owns the new texture until the values are in it, so an exception on the
        // way frees it. After that release() passes the raw pointer to the style.
        fresh.reset(new EKC::EKTextureParam);
        param = fresh.get();
    }
    WriteTexture(*param, values);
    // Only a new texture has to be attached; an existing one is already the style's own.
    if (fresh)
        style.SetTextureParamDirectly(fresh.release());
}

} // namespace

// Looked up afresh on each call, so a slot works on the geometry the feature has at that moment.
// Null when there is no feature or the feature has no geometry.
EKC::EKGeometry* KVRPropertyDialog::Geometry() const
{
    return m_pFeature ? m_pFeature->GetGeometry() : nullptr;
}

EKC::EKGeometry* KVRPropertyDialog::BackupGeometry() const
{
    return m_pBackup ? m_pBackup->GetGeometry() : nullptr;
}

// Everything that is not a polygon gets the line page, so callers also test the type through
// IsLineOrPolygon or ExtrusionOf. The result can be null for a known geometry too, when the dialog
// has no such page.
KVRStretchPropertyInfo* KVRPropertyDialog::ExtrusionPageOf(const EKC::EKGeometry* geometry) const
{
    if (!geometry)
        return nullptr;
    return geometry->GetType() == EKC::EKGeometry::GEO_POLYGON ? m_pPolygonExtrusionPage : m_pLineExtrusionPage;
}

// Works on Qt's three check states: Unchecked removes the extrusion, Checked makes sure there is
// one and writes the page's values into it, and PartiallyChecked only makes sure there is one,
// leaving its values alone.
void KVRPropertyDialog::SlotStretchIsCheckChange(int state)
{
    EKC::EKGeometry* geometry = Geometry();
    KVRStretchPropertyInfo* page = ExtrusionPageOf(geometry);
    if (!IsLineOrPolygon(geometry) || !page)
        return;
    if (state == Qt::Unchecked) {
        // The side-wall and end styles hang on the extrusion and go with it. Ticking the box again
        // writes only the value, the type and the three visibility flags; the styles come back
        // through their own slots.
        geometry->SetExtrudeStyleDirectly(nullptr);
    } else {
        // An existing extrusion is reused so that its side-wall and end styles survive the tick.
        EKC::EKExtrudeStyle* extrusion =
            geometry->GetExtrudeStyle() ? geometry->GetExtrudeStyle() : new EKC::EKExtrudeStyle;
        if (state == Qt::Checked) {
            extrusion->SetExtrudeValue(page->GetStretchValue().toDouble());
            SetExtrudeType(*extrusion, page->GetStretchStyle());
            extrusion->SetHeadPartVisible(page->IsHeadVisible());
            extrusion->SetTailPartVisible(page->IsEndVisible());
            extrusion->SetBodyPartVisible(page->IsSideVisible());
        }
        // For a reused extrusion this passes the pointer the geometry already holds, so the setter
        // has to accept its own current object. The side-wall and end slots rely on the same for
        // their styles.
        geometry->SetExtrudeStyleDirectly(extrusion);
    }
    RefreshScene();
}

void KVRPropertyDialog::SlotUpdateStretchValueChanged(QString stretchValue, int stretchStyle, bool head, bool end,
                                                      bool side)
{
    if (EKC::EKExtrudeStyle* extrusion = ExtrusionOf(Geometry())) {
        extrusion->SetExtrudeValue(stretchValue.toDouble());
        SetExtrudeType(*extrusion, stretchStyle);
        extrusion->SetHeadPartVisible(head);
        extrusion->SetTailPartVisible(end);
        extrusion->SetBodyPartVisible(side);
    }
    RefreshScene();
}

// Needs an extrusion to hang the side-wall style on and otherwise does nothing. The check states
// work as for the extrusion itself: remove, make sure it exists, or make sure and fill it from the
// page.
void KVRPropertyDialog::SlotStretchLimianStyleIsCheckChange(int state)
{
    EKC::EKGeometry* geometry = Geometry();
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(geometry);
    KVRStretchPropertyInfo* page = ExtrusionPageOf(geometry);
    if (!extrusion || !page)
        return;
    if (state == Qt::Unchecked) {
        extrusion->SetBodyStyleDirectly(nullptr);
    } else {
        EKC::EKSimplePolygonStyle3D* body =
            extrusion->GetBodyStyle() ? extrusion->GetBodyStyle() : new EKC::EKSimplePolygonStyle3D;
        if (state == Qt::Checked)
            WriteAreaPage(*body, page->GetSideAreaPage());
        extrusion->SetBodyStyleDirectly(body);
    }
    RefreshScene();
}

// Creates the side-wall style when there is none, so changing a value on the page is enough to
// give the walls one, even if the check box slot has not run.
void KVRPropertyDialog::SlotUpdateStretchLiMianFeatureByValue(QColor areaColor, int areaOpacity, bool outline,
                                                              bool areafill)
{
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(Geometry());
    if (!extrusion)
        return;
    EKC::EKSimplePolygonStyle3D* body =
        extrusion->GetBodyStyle() ? extrusion->GetBodyStyle() : new EKC::EKSimplePolygonStyle3D;
    WriteAreaValues(*body, areaColor, areaOpacity, outline, areafill);
    extrusion->SetBodyStyleDirectly(body);
    RefreshScene();
}

// The outline belongs to the side-wall style, so without that style the values are dropped.
// NewOutline supplies a whole outline that takes the place of the former one instead of being
// merged into it.
void KVRPropertyDialog::SlotUpDateStretchLiMianOutLineFeatureByValue(QColor lineColor, int lineOpacity,
                                                                     double lineWide, int lineStyle)
{
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(Geometry());
    if (!extrusion || !extrusion->GetBodyStyle())
        return;
    extrusion->GetBodyStyle()->SetOutlineStyleDirectly(NewOutline(lineColor, lineOpacity, lineWide, lineStyle));
    RefreshScene();
}

// An extrusion has one tail style for both kinds of geometry: a line style on lines, a polygon
// style on polygons. The type test keeps this slot from putting a line style on a polygon.
void KVRPropertyDialog::SlotStretchModuanLineStyleIsCheckChange(int state)
{
    EKC::EKGeometry* geometry = Geometry();
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(geometry);
    if (!extrusion || geometry->GetType() != EKC::EKGeometry::GEO_POLYLINE || !m_pLineExtrusionPage)
        return;
    if (state == Qt::Unchecked) {
        extrusion->SetTailStyleDirectly(nullptr);
    } else {
        EKC::EKSimpleLineStyle3D* tail = AsLineStyle(extrusion->GetTailStyle());
        // Whenever AsLineStyle yields null, a new line style replaces whatever the tail held.
        if (!tail)
            tail = new EKC::EKSimpleLineStyle3D;
        if (state == Qt::Checked) {
            KVRLineStyleInfo* page = m_pLineExtrusionPage->GetEndLinePage();
            KVRStylePageTool::FillLineStyle(*tail, page->GetLineColor(),
                                            KVRStylePageTool::OpacityToAlphaCeil(page->GetLineOpacity()),
                                            page->GetLineWide(), page->GetLineStyle());
        }
        extrusion->SetTailStyleDirectly(tail);
    }
    RefreshScene();
}

// Changes the line style of the end in place and creates none, unlike the area slots: until the
// check box slot has set one, the values are dropped.
void KVRPropertyDialog::SlotUpDateStretchModuanLineFeatureByValue(QColor lineColor, int lineOpacity,
                                                                  double lineWide, int lineStyle)
{
    EKC::EKGeometry* geometry = Geometry();
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(geometry);
    if (!extrusion || geometry->GetType() != EKC::EKGeometry::GEO_POLYLINE)
        return;
    EKC::EKSimpleLineStyle3D* tail = AsLineStyle(extrusion->GetTailStyle());
    if (!tail)
        return;
    KVRStylePageTool::FillLineStyle(*tail, lineColor, KVRStylePageTool::OpacityToAlphaCeil(lineOpacity), lineWide,
                                    lineStyle);
    RefreshScene();
}

// The end face of a polygon is drawn anew with the next refresh: these three slots do not ask
// for one.
EKC::EKExtrudeStyle* KVRPropertyDialog::PolygonExtrusion() const
{
    // Narrower than ExtrusionOf: the extrusion of a line gives null as well, so the callers may
    // treat the tail style as a polygon style.
    EKC::EKGeometry* geometry = Geometry();
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(geometry);
    return extrusion && geometry->GetType() == EKC::EKGeometry::GEO_POLYGON ? extrusion : nullptr;
}

void KVRPropertyDialog::SlotStretchModuanAreaStyleIsCheckChange(int state)
{
    EKC::EKExtrudeStyle* extrusion = PolygonExtrusion();
    if (!extrusion || !m_pPolygonExtrusionPage)
        return;
    if (state == Qt::Unchecked) {
        extrusion->SetTailStyleDirectly(nullptr);
        return;
    }
    // The result is used without a null check, so PolygonStyleOr has to supply a style even when
    // the extrusion has no tail.
    EKC::EKSimplePolygonStyle3D* tail = PolygonStyleOr(extrusion->GetTailStyle());
    if (state == Qt::Checked)
        WriteAreaPage(*tail, m_pPolygonExtrusionPage->GetEndAreaPage());
    extrusion->SetTailStyleDirectly(tail);
}

// Like the side-wall slot, this gives the end face a style if it had none, so it does not depend
// on the check box slot having run.
void KVRPropertyDialog::SlotUpdateStretchMoDuanAreaFeatureByValue(QColor areaColor, int areaOpacity, bool outline,
                                                                  bool areafill)
{
    EKC::EKExtrudeStyle* extrusion = PolygonExtrusion();
    if (!extrusion)
        return;
    EKC::EKSimplePolygonStyle3D* tail = PolygonStyleOr(extrusion->GetTailStyle());
    WriteAreaValues(*tail, areaColor, areaOpacity, outline, areafill);
    extrusion->SetTailStyleDirectly(tail);
}

void KVRPropertyDialog::SlotUpdateStretchModuanAreaOutLineFeatureByValue(QColor lineColor, int lineOpacity,
                                                                         double lineWide, int lineStyle)
{
    EKC::EKExtrudeStyle* extrusion = PolygonExtrusion();
    // Without an end-face style there is nothing to carry the outline, and the values are dropped.
    if (EKC::EKSimplePolygonStyle3D* tail = extrusion ? AsPolygonStyle(extrusion->GetTailStyle()) : nullptr)
        tail->SetOutlineStyleDirectly(NewOutline(lineColor, lineOpacity, lineWide, lineStyle));
}

void KVRPropertyDialog::SlotInitAreaTexturePictureValue()
{
    EKC::EKGeometry* geometry = Geometry();
    if (!geometry || geometry->GetType() != EKC::EKGeometry::GEO_POLYGON || !m_pAreaStylePage)
        return;
    EKC::EKSimplePolygonStyle3D* style = AsPolygonStyle(geometry->GetStyle());
    // The window is handed null both when the polygon has no polygon style and when its style has
    // no texture, so ShowTexture has to accept null.
    ShowTexture(m_pAreaStylePage->GetTexturePictureInfo(), style ? style->GetTextureParam() : nullptr);
}

// Finds the side-wall style together with the texture window that edits it, for lines and polygons
// alike. *window is written only when a style is returned, so callers must test the result before
// using the window.
EKC::EKSimplePolygonStyle3D* KVRPropertyDialog::SideWallStyle(KVRTexturePictureInfo** window) const
{
    EKC::EKGeometry* geometry = Geometry();
    EKC::EKExtrudeStyle* extrusion = ExtrusionOf(geometry);
    KVRStretchPropertyInfo* page = ExtrusionPageOf(geometry);
    if (!extrusion || !extrusion->GetBodyStyle() || !page)
        return nullptr;
    *window = page->GetSideAreaPage()->GetTexturePictureInfo();
    return extrusion->GetBodyStyle();
}

void KVRPropertyDialog::SlotInitLimianTextureDialog()
{
    KVRTexturePictureInfo* window = nullptr;
    if (EKC::EKSimplePolygonStyle3D* body = SideWallStyle(&window))
        ShowTexture(window, body->GetTextureParam());
}

void KVRPropertyDialog::SlotInitModuanAreaTextureDialog()
{
    EKC::EKExtrudeStyle* extrusion = PolygonExtrusion();
    EKC::EKSimplePolygonStyle3D* tail = extrusion ? AsPolygonStyle(extrusion->GetTailStyle()) : nullptr;
    if (!tail || !m_pPolygonExtrusionPage)
        return;
    ShowTexture(m_pPolygonExtrusionPage->GetEndAreaPage()->GetTexturePictureInfo(), tail->GetTextureParam());
}

// Needs a side-wall style already in place; a missing texture is created by WriteStyleTexture, a
// missing style is not.
void KVRPropertyDialog::SlotUpdateStretchLimianTextureValue(int hSizeType, float hSizeValue, int vSizeType,
                                                            float vSizeValue, float hOffset, float vOffset,
                                                            float textureSpin, QString textureDir)
{
    KVRTexturePictureInfo* window = nullptr;
    EKC::EKSimplePolygonStyle3D* body = SideWallStyle(&window);
    if (!body)
        return;
    // The braces fill TextureValues by position, so their order must match its members. Several
    // neighbours are floats, and swapping two of them would still compile.
    WriteStyleTexture(*body, {hSizeType, hSizeValue, vSizeType, vSizeValue, hOffset, vOffset, textureSpin, textureDir});
    RefreshScene();
}

// Unlike the end-face style slots above, this one refreshes the scene itself, so the texture shows
// while its window is open.
void KVRPropertyDialog::SlotUpdateModuanAreaTextureValue(int hSizeType, float hSizeValue, int vSizeType,
                                                         float vSizeValue, float hOffset, float vOffset,
                                                         float textureSpin, QString textureDir)
{
    EKC::EKExtrudeStyle* extrusion = PolygonExtrusion();
    EKC::EKSimplePolygonStyle3D* tail = extrusion ? AsPolygonStyle(extrusion->GetTailStyle()) : nullptr;
    if (!tail)
        return;
    WriteStyleTexture(*tail, {hSizeType, hSizeValue, vSizeType, vSizeValue, hOffset, vOffset, textureSpin, textureDir});
    RefreshScene();
}

// Takes back only the texture of the polygon's own style; colour and outline edits stay. The
// window is closed even when there was no style to restore.
void KVRPropertyDialog::SlotCancelTextureParam()
{
    EKC::EKGeometry* geometry = Geometry();
    EKC::EKSimplePolygonStyle3D* style =
        geometry && geometry->GetType() == EKC::EKGeometry::GEO_POLYGON ? AsPolygonStyle(geometry->GetStyle()) : nullptr;
    if (style) {
        EKC::EKGeometry* backup = BackupGeometry();
        // A backup that is missing or of another type counts as having no texture, and null is
        // passed on to RestoreTexture.
        const bool bPolygon = backup && backup->GetType() == EKC::EKGeometry::GEO_POLYGON;
        RestoreTexture(*style, bPolygon ? AsPolygonStyle(backup->GetStyle()) : nullptr);
        RefreshScene();
    }
    if (m_pAreaStylePage)
        m_pAreaStylePage->GetTexturePictureInfo()->close();
}

void KVRPropertyDialog::SlotCancelStretchTextureParam()
{
    KVRTexturePictureInfo* window = nullptr;
    EKC::EKSimplePolygonStyle3D* body = SideWallStyle(&window);
    if (!body)
        return;
    // ExtrusionOf accepts a null backup and serves lines and polygons, so both kinds are restored
    // by this one path.
    EKC::EKExtrudeStyle* backup = ExtrusionOf(BackupGeometry());
    RestoreTexture(*body, backup ? backup->GetBodyStyle() : nullptr);
    RefreshScene();
    window->close();
}

void KVRPropertyDialog::SlotCancelModuanAreaTextureParam()
{
    EKC::EKExtrudeStyle* extrusion = PolygonExtrusion();
    EKC::EKSimplePolygonStyle3D* tail = extrusion ? AsPolygonStyle(extrusion->GetTailStyle()) : nullptr;
    if (!tail || !m_pPolygonExtrusionPage)
        return;
    EKC::EKGeometry* backupGeometry = BackupGeometry();
    // The backup must be a polygon as well, because only there is the tail an area style that can
    // hold a texture.
    EKC::EKExtrudeStyle* backup = backupGeometry && backupGeometry->GetType() == EKC::EKGeometry::GEO_POLYGON
        ? backupGeometry->GetExtrudeStyle()
        : nullptr;
    RestoreTexture(*tail, backup ? AsPolygonStyle(backup->GetTailStyle()) : nullptr);
    RefreshScene();
    m_pPolygonExtrusionPage->GetEndAreaPage()->GetTexturePictureInfo()->close();
}

} // namespace KVR
