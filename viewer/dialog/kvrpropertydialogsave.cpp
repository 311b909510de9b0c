// OK of the feature property dialog: the pages written into the feature's styles, the checks that
// the feature is usable, the layer saved and the default name counted.
#include "dialog/kvrpropertydialog.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvrpropertystyletool.h"
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrcamerapositioninfo.h"
#include "widget/kvrfeaturedescriptionwidget.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrstretchpropertyinfo.h"
#include "widget/kvrstylepagetool.h"

#include "ekcamerastate.h"
#include "ekedithistory.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace KVR {

using KVRStylePageTool::OpacityToAlpha;
using KVRStylePageTool::OpacityToAlphaCeil;
using KVRStylePageTool::StyleOfType;
using KVRStylePageTool::ToEngineColor;
using KVRPropertyStyleTool::AsLineStyle;
using KVRPropertyStyleTool::PolygonStyleOr;
using KVRPropertyStyleTool::SetExtrudeType;
using KVRPropertyStyleTool::WriteAreaPage;

namespace {

// Engine strings are built from local 8-bit text, so characters the system's encoding lacks do not
// survive.
EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// A box without parent, titled "提示", with one button "确定".
void Tell(const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(text);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    KVRPrompt::Exec(box);
}

// The limits themselves count as valid: 180 and 90 pass, 180.1 fails. A NaN fails too, since every
// comparison with it is false.
bool IsOnLonLat(double x, double y)
{
    return x >= -180 && x <= 180 && y >= -90 && y <= 90;
}

} // namespace

// Returns true when an existing line has fewer than two points, after telling the user; a caller
// must then not go on to save. New lines get false here and are cancelled by SaveLine instead.
bool KVRPropertyDialog::KeepShortLine()
{
    if (m_type != PropertyLine)
        return false;
    auto* line = static_cast<EKC::EKGeoPolyline3D*>(
        KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYLINE));
    if (!line || line->GetPointCount() >= 2)
        return false;
    Tell(QStringLiteral("线至少需要2个点"));
    return true;
}

// Writes the pages into the feature, then makes the result final. A failed check returns from
// inside the switch, so such a feature is not saved, the backup is not dropped here and the name
// counter does not move.
void KVRPropertyDialog::SaveChanges()
{
    SaveCameraState();
    switch (m_type) {
    case PropertyNewLine:
    case PropertyLine:
        if (!SaveLine())
            return;
        break;
    case PropertyNewPolygon:
    case PropertyNewRectangle:
        if (!SavePolygon(true))
            return;
        break;
    // An existing polygon is saved without the point check. Its type is tested beforehand, so the
    // result needs no look and a feature of another type skips the page values without being
    // cancelled.
    case PropertyPolygon:
        if (m_pFeature && m_pFeature->GetGeometry()
            && m_pFeature->GetGeometry()->GetType() == EKC::EKGeometry::GEO_POLYGON)
            SavePolygon(false);
        break;
    case PropertyNewModel:
    case PropertyModel:
        // The other page values of a model were written while the user edited, so only the history
        // entry is left to make: 2 for a new model, 1 for an existing one.
        if (m_pEngine && m_pEngine->scene)
            m_pEngine->scene->GetRenderArgs()->GetEditHistory()->AddElem(
                m_pEngine->scene->GetDestLayerFeatureAdd(), m_pFeature, m_pFeature, m_type == PropertyNewModel ? 2 : 1);
        break;
    case PropertyDroppedModel:
        break;
    case PropertyMarker:
    case PropertyNewMarkerAtPoint:
        if (!SaveMarker())
            return;
        break;
    }

    // Model dialogs are built without a description page, so reading it for them would go through
    // a pointer that CreateModelPages never sets.
    const bool bModel = m_type == PropertyNewModel || m_type == PropertyModel || m_type == PropertyDroppedModel;
    if (!bModel && m_pFeature)
        m_pFeature->SetDescription(Local8Bit(m_pDescriptionPage->GetTextEdit()->toPlainText()));

    // A missing marker feature gets here because SaveMarker lets it pass. Nothing is saved or
    // counted then.
    if (!m_pFeature) {
        CancelFeature();
        return;
    }
    m_pFeature->SetHighlight(false);
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
    // The flag has to be set before Redraw, so that the drawing shows the saved values.
    m_pFeature->SetNeedRebuildRenderer(true);
    if (EKC::EKGeometry* geometry = m_pFeature->GetGeometry())
        geometry->ComputeGeoBBox();
    m_pFeature->MarkModifyFlag(EKC::EKFeature::MODIFY_CHANGED);
    Redraw();
    // Only now that the checks have passed may the backup go: SaveMarker restores from it when an
    // existing marker has bad coordinates.
    m_pBackup.reset();
    if (m_pEngine && m_pEngine->scene)
        KVRLayerTool(m_pEngine).SaveLayer(m_pEngine->scene->GetDestLayerFeatureAdd());
    // Kinds without default names have no counter. For the others the next new feature gets the
    // next number: after "未命名线_3" comes "未命名线_4".
    if (int* counter = NameCounter(m_type))
        ++*counter;
}

void KVRPropertyDialog::SaveCameraState()
{
    EKC::EKGeometry* geometry = m_pFeature ? m_pFeature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    // An unticked box means the feature keeps no view of its own, so a stored one is removed.
    if (!m_pCameraPage->GetUseCameraCheckBox()->isChecked()) {
        geometry->SetCameraStateCopy(nullptr);
        return;
    }
    // Starts from the stored view if there is one, so that values the page does not show survive
    // the save.
    EKC::EKCameraState state = geometry->GetCameraState() ? *geometry->GetCameraState() : EKC::EKCameraState();
    state.m_dLongitude = m_pCameraPage->GetLonEdit()->text().toDouble();
    state.m_dLatitude = m_pCameraPage->GetLatEdit()->text().toDouble();
    state.m_dAltitude = m_pCameraPage->GetAltitudeEdit()->text().toDouble();
    state.m_dDistance = m_pCameraPage->GetViewHeightEdit()->text().toDouble();
    state.m_dHeading = m_pCameraPage->GetHeadingEdit()->text().toDouble();
    state.m_dTilt = m_pCameraPage->GetTiltEdit()->text().toDouble();
    state.m_nAltitudeMode = m_pCameraPage->GetAltitudeModeBox()->currentIndex();
    geometry->SetCameraStateCopy(&state);
}

// Returns false when it has cancelled the feature, either because it holds no line or because the
// line has fewer than two points; SaveChanges then stops.
bool KVRPropertyDialog::SaveLine()
{
    auto* line = static_cast<EKC::EKGeoPolyline3D*>(
        KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYLINE));
    if (!line) {
        CancelFeature();
        return false;
    }
    line->SetName(Local8Bit(m_pNameEdit->text()));
    if (line->GetPointCount() < 2) {
        CancelFeature();
        return false;
    }
    // The style is built anew from the page and handed over as a copy, since it lives on the
    // stack.
    EKC::EKSimpleLineStyle3D style;
    KVRStylePageTool::FillLineStyle(style, m_pLineStylePage->GetLineColor(),
                                    OpacityToAlphaCeil(m_pLineStylePage->GetLineOpacity()),
                                    m_pLineStylePage->GetLineWide(), m_pLineStylePage->GetLineStyle());
    line->SetStyleCopy(&style);
    SaveExtrusion(false);
    return true;
}

// Returns false when it has cancelled the feature. bCheckPoints is set for new polygons and
// rectangles, which must have at least three vertices.
bool KVRPropertyDialog::SavePolygon(bool bCheckPoints)
{
    auto* polygon = static_cast<EKC::EKGeoPolygon3D*>(
        KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYGON));
    if (!polygon) {
        CancelFeature();
        return false;
    }
    polygon->SetName(Local8Bit(m_pNameEdit->text()));
    if (bCheckPoints) {
        // Rings are stored closed: the closing point is no vertex of its own.
        int vertices = polygon->GetSubPntCount(0);
        const EKC::EKPoint3d* points = polygon->GetPoints(0);
        if (vertices > 1 && points[0] == points[vertices - 1])
            --vertices;
        // A ring stored as A B C A has 4 points, counts as 3 vertices and passes. A B A has 3
        // points, counts as 2 and is cancelled.
        if (vertices < 3) {
            CancelFeature();
            return false;
        }
    }
    SavePolygonStyle();
    SaveExtrusion(true);
    return true;
}

// Without the custom style box the polygon keeps no style of its own, whatever the page shows.
void KVRPropertyDialog::SavePolygonStyle()
{
    EKC::EKGeometry* geometry = m_pFeature->GetGeometry();
    if (!m_pAreaStylePage->GetCustomStyleCheckBox()->isChecked()) {
        geometry->SetStyleDirectly(nullptr);
        return;
    }
    EKC::EKSimplePolygonStyle3D* style = PolygonStyleOr(geometry->GetStyle());
    WriteAreaPage(*style, m_pAreaStylePage);
    geometry->SetStyleDirectly(style);
}

// Writes the whole extrusion from the page that belongs to the kind of feature. Unticking the
// stretch box removes the extrusion together with its side and end styles.
void KVRPropertyDialog::SaveExtrusion(bool bPolygon)
{
    EKC::EKGeometry* geometry = m_pFeature->GetGeometry();
    KVRStretchPropertyInfo* page = bPolygon ? m_pPolygonExtrusionPage : m_pLineExtrusionPage;
    if (!page->GetStretchCheckBox()->isChecked()) {
        geometry->SetExtrudeStyleDirectly(nullptr);
        return;
    }
    // An existing extrusion is edited further, so settings the page does not show are kept.
    EKC::EKExtrudeStyle* extrusion =
        geometry->GetExtrudeStyle() ? geometry->GetExtrudeStyle() : new EKC::EKExtrudeStyle;
    extrusion->SetExtrudeValue(page->GetStretchValue().toDouble());
    SetExtrudeType(*extrusion, page->GetStretchStyle());
    extrusion->SetHeadPartVisible(page->IsHeadVisible());
    extrusion->SetTailPartVisible(page->IsEndVisible());
    extrusion->SetBodyPartVisible(page->IsSideVisible());

    KVRAreaStyleInfo* side = page->GetSideAreaPage();
    if (side->GetCustomStyleCheckBox()->isChecked()) {
        EKC::EKSimplePolygonStyle3D* body = PolygonStyleOr(extrusion->GetBodyStyle());
        WriteAreaPage(*body, side);
        extrusion->SetBodyStyleDirectly(body);
    } else {
        extrusion->SetBodyStyleDirectly(nullptr);
    }

    // The end takes a line style for lines and an area style for polygons, each only when its box
    // is ticked; otherwise it has none.
    EKC::EKStyle* tail = extrusion->GetTailStyle();
    if (!bPolygon && page->GetEndLineCheckBox()->isChecked()) {
        // The old end style is reused only if it is a line style already; any other kind is
        // replaced by a new one.
        EKC::EKSimpleLineStyle3D* line = AsLineStyle(tail) ? AsLineStyle(tail) : new EKC::EKSimpleLineStyle3D;
        KVRLineStyleInfo* endLine = page->GetEndLinePage();
        KVRStylePageTool::FillLineStyle(*line, endLine->GetLineColor(), OpacityToAlphaCeil(endLine->GetLineOpacity()),
                                        endLine->GetLineWide(), endLine->GetLineStyle());
        extrusion->SetTailStyleDirectly(line);
    } else if (bPolygon && page->GetEndAreaPage()->GetCustomStyleCheckBox()->isChecked()) {
        EKC::EKSimplePolygonStyle3D* end = PolygonStyleOr(tail);
        WriteAreaPage(*end, page->GetEndAreaPage());
        extrusion->SetTailStyleDirectly(end);
    } else {
        extrusion->SetTailStyleDirectly(nullptr);
    }
    geometry->SetExtrudeStyleDirectly(extrusion);
}

// False means only that the coordinates were out of range. A missing feature, marker or marker
// style gives true, and SaveChanges goes on and deals with a missing feature itself.
bool KVRPropertyDialog::SaveMarker()
{
    if (!m_pFeature)
        return true;
    auto* marker = static_cast<EKC::EKGeoMarker*>(
        KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_MARKER));
    if (!marker)
        return true;
    if (!IsOnLonLat(marker->GetX(), marker->GetY())) {
        Tell(QStringLiteral("坐标经纬度异常！"));
        // A new marker has no earlier state and is dropped; an existing one goes back to its state
        // from the backup.
        if (m_type == PropertyNewMarkerAtPoint)
            CancelFeature();
        else
            RestoreFromBackup();
        return false;
    }
    auto* style = static_cast<EKC::EKMarkerStyle3D*>(StyleOfType(marker, EKC::EKStyle::STYLE_MARKER));
    if (!style)
        return true;
    KVRPointPropertyStyleInfo* page = m_pMarkerStylePage;
    style->SetIconPath(Local8Bit(page->GetIconPath()));
    style->SetIconScale(float(page->GetIconScale()));
    style->SetIconColor(ToEngineColor(page->GetIconColor(), OpacityToAlphaCeil(page->GetIconOpacity())));
    if (EKC::EKTextStyle* text = style->GetTextStyle()) {
        // The text colour goes through OpacityToAlpha, while the icon and the outline use
        // OpacityToAlphaCeil, so equal opacity values on the page need not give equal alpha.
        text->SetForeColor(ToEngineColor(page->GetMarkColor(), OpacityToAlpha(page->GetMarkOpacity())));
        text->SetOutLineColor(
            ToEngineColor(page->GetMarkOutlineColor(), OpacityToAlphaCeil(page->GetMarkOutlineOpacity())));
        text->SetFontSize(page->GetMarkFontSize());
        text->SetAlign(page->GetMarkAlign());
        text->SetFontWeight(page->GetMarkFontHoudu());
        text->SetFontOutlineWeight(page->GetMarkFontOutlineHoudu());
        text->SetFaceName(Local8Bit(page->GetMarkFontStyle()));
        style->SetTextStyleCopy(text);
    }
    marker->SetStyleCopy(style);
    return true;
}

} // namespace KVR
