// Filling the property dialog's pages from its feature, and the length and area texts.
#include "dialog/kvrpropertydialog.h"

#include "engine/kvrengine.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrcamerapositioninfo.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlineandpolygonspaceinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrmodelpathinfo.h"
#include "widget/kvrmodelstyleinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrpointsapceinfo.h"
#include "widget/kvrstretchpropertyinfo.h"
#include "widget/kvrstylepagetool.h"

#include "ekcamerastate.h"
#include "ekcolor3.h"
#include "ekentitystyle3d.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "ekrulerarea.h"
#include "ekrulerdistance.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextEdit>

namespace KVR {

using KVRStylePageTool::PageColor;
using KVRStylePageTool::StyleOfType;
using KVRStylePageTool::ToPage;

namespace {

// In metres, which makes the sphere length a value in metres, as LengthText expects.
const double EarthRadius = 6378137.0;

// Extrude type 1, 2, 3 to the page's index 2, 1, 0; other types show index 0.
int ExtrudeTypeIndex(int type)
{
    // Type 1 gives 3 - 1 = 2 and type 2 gives 3 - 2 = 1. The range test keeps a type such as 0
    // from giving index 3, and type 3 reaches 0 through the fallback.
    return (type == 1 || type == 2) ? 3 - type : 0;
}

// Ticks a box the dialog listens to without reporting it: showing a value is no edit.
void ShowChecked(QCheckBox* box, bool checked)
{
    // The blocker restores the earlier signal state on return, so later clicks are reported again.
    // As the page hears nothing of the tick either, callers run its check slot by hand.
    QSignalBlocker blocker(box);
    box->setChecked(checked);
}

// The style is cast without a test, so callers must pass either null or a simple polygon style.
// Null shows the defaults and clears the custom-style box.
void ShowAreaStyle(KVRAreaStyleInfo* page, EKC::EKStyle* style, const QColor& defaultFill, const QColor& outline)
{
    auto* polygonStyle = static_cast<EKC::EKSimplePolygonStyle3D*>(style);
    if (!polygonStyle) {
        // The page takes opacity in percent, cut to a whole number: alpha 179 gives 179 / 255 *
        // 100 = 70.2, shown as 70, and alpha 255 gives 100.
        page->SetAreaStyleValue(defaultFill, int(defaultFill.alpha() / 255.0 * 100.0), true, true, outline, 100, 0.8,
                                0);
        ShowChecked(page->GetCustomStyleCheckBox(), false);
        // The numbers given to this slot are Qt's check states, 0 for Unchecked and 2 for Checked;
        // they must agree with the tick set just before.
        page->SlotCustomStyleCheckedChanged(0);
        return;
    }
    const PageColor fill = ToPage(polygonStyle->GetFillColor());
    // The outline's type is tested before the cast; an outline of another kind is treated like a
    // missing one and shown with the default colour, opacity, width and type.
    auto* line = polygonStyle->GetOutlineStyle() && polygonStyle->GetOutlineStyle()->GetType() == EKC::EKStyle::STYLE_SIMPLE_LINE
        ? static_cast<EKC::EKSimpleLineStyle3D*>(polygonStyle->GetOutlineStyle())
        : nullptr;
    if (line) {
        const PageColor lineColor = ToPage(line->GetLineColor());
        page->SetAreaStyleValue(fill.color, fill.opacity, polygonStyle->IsFill(), polygonStyle->IsOutlineVisible(),
                                lineColor.color, lineColor.opacity, line->GetLineWidth(), line->GetLineType());
    } else {
        page->SetAreaStyleValue(fill.color, fill.opacity, polygonStyle->IsFill(), polygonStyle->IsOutlineVisible(),
                                outline, 100, 0.8, 0);
    }
    ShowChecked(page->GetCustomStyleCheckBox(), true);
    page->SlotCustomStyleCheckedChanged(2);
}

// PageOutline is for the polygon's own area page, FaceOutline for extrusion faces and line pages;
// they differ by one step in red and in blue. PolygonFill is translucent and shows as 70 percent,
// FaceFill as 100.
const QColor PageOutline(127, 255, 127, 255);
const QColor FaceOutline(128, 255, 128, 255);
const QColor PolygonFill(255, 255, 255, 179);
const QColor FaceFill(255, 255, 255, 255);

} // namespace

// Modes 3 and 4 choose their own units; other values, including the 0 passed without a ruler, give
// metric text. The limits are exclusive: 1000 metres stays "1000.00米", while 1500 becomes
// "1.50千米".
QString KVRPropertyDialog::LengthText(double metres, int unitMode)
{
    if (unitMode == 3) {
        // For example, 2000 metres are 6561.68 feet, which is over 5280 and so is shown as 6561.68
        // / 5280 = "1.24英里".
        const double feet = metres * 3.2808399;
        return feet > 5280 ? QString::asprintf("%0.2f英里", feet / 5280) : QString::asprintf("%0.2f英尺", feet);
    }
    if (unitMode == 4) {
        // One metre is 3 尺, so 500 metres give 1500 and the text "1.50千尺". A 万丈 is 100000 尺: 40000
        // metres give 120000 and "1.20万丈". The larger limit has to be tested first.
        const double chi = metres * 3;
        if (chi > 100000)
            return QString::asprintf("%0.2f万丈", chi / 100000);
        return chi > 1000 ? QString::asprintf("%0.2f千尺", chi / 1000) : QString::asprintf("%0.2f尺", chi);
    }
    return metres > 1000 ? QString::asprintf("%0.2f千米", metres / 1000) : QString::asprintf("%0.2f米", metres);
}

// The mode numbers are not those of LengthText: 1 and 2 select units here but mean metric there.
// Each text must therefore get the mode of its own ruler.
QString KVRPropertyDialog::AreaText(double squareMetres, int unitMode)
{
    if (unitMode == 1) {
        // One 亩 is 2000 / 3 square metres, so 10000 square metres give 10000 * 3 / 2000 =
        // "15.0000亩".
        const double mu = squareMetres * 3 / 2000;
        return mu > 10000 ? QString::asprintf("%0.4f万亩", mu / 10000) : QString::asprintf("%0.4f亩", mu);
    }
    if (unitMode == 2) {
        const double hectares = squareMetres / 10000;
        return hectares > 10000 ? QString::asprintf("%0.4f万公顷", hectares / 10000)
                                : QString::asprintf("%0.4f公顷", hectares);
    }
    // A 万平方千米 is 10000 * 1e6 = 1e10 square metres. This test must precede the one for 1e6, which
    // would catch the larger areas too: 2.5e10 gives "2.5000万平方千米", 2.5e6 gives "2.5000平方千米".
    if (squareMetres > 1e10)
        return QString::asprintf("%0.4f万平方千米", squareMetres / 1e10);
    return squareMetres > 1e6 ? QString::asprintf("%0.4f平方千米", squareMetres / 1e6)
                              : QString::asprintf("%0.4f平方米", squareMetres);
}

// Reads the line at once and keeps no pointer to it, which FillPerimeter needs because it passes a
// local object.
void KVRPropertyDialog::SlotSetLineSpaceLen(EKC::EKGeoPolyline3D* pLine)
{
    if (!pLine || !m_pLengthText)
        return;
    // With no engine, scene or ruler the mode falls back to 0, so the text is still written, in
    // metric units.
    EKC::EKRulerDistance* ruler = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetRulerDistance() : nullptr;
    m_pLengthText->setText(LengthText(pLine->GetSphereLength(EarthRadius), ruler ? ruler->GetUnitMode() : 0));
}

void KVRPropertyDialog::SlotSetPolygonArea(EKC::EKGeoPolygon3D* pPolygon)
{
    if (!pPolygon || !m_pAreaText)
        return;
    EKC::EKRulerArea* ruler = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetRulerArea() : nullptr;
    m_pAreaText->setText(AreaText(pPolygon->GetArea(), ruler ? ruler->GetUnitMode() : 0));
}

// Callers must have made sure that the feature holds a line or a polygon, since the cast is not
// tested. Only part 0 is shown; further parts do not appear in the table.
void KVRPropertyDialog::FillVertexTable()
{
    auto* parts = static_cast<EKC::EKGeoPartsGeometry*>(m_pFeature->GetGeometry());
    // Showing the vertices is no edit of them.
    QSignalBlocker blocker(m_pVertexPage->GetVertexTable());
    m_pVertexPage->FillVertexTable(parts->GetPoints(0), parts->GetSubPntCount(0));
}

// Measures the polygon's first ring by building a temporary polyline from its points, so the
// perimeter goes through the same length text and ruler unit as a line.
void KVRPropertyDialog::FillPerimeter()
{
    auto* polygon = static_cast<EKC::EKGeoPolygon3D*>(m_pFeature->GetGeometry());
    EKC::EKGeoPolyline3D outline;
    outline.Make(polygon->GetPoints(0), polygon->GetSubPntCount(0));
    // The copy takes over the altitude mode as well as the points, so that it matches the polygon
    // it stands for.
    outline.SetAltitudeMode(polygon->GetAltitudeMode());
    SlotSetLineSpaceLen(&outline);
}

// The whole name is selected and focused, so the user can replace it by typing straight away.
void KVRPropertyDialog::ShowNameOf(const QString& name)
{
    m_pNameEdit->setText(name);
    m_pNameEdit->setFocus();
    m_pNameEdit->selectAll();
}

// Fills what the kinds share, camera and visibility, and then the pages that belong to m_type.
// Each kind has its own set of pages, so a new type needs a case here and in
// SlotUpdatePositonBFeature.
void KVRPropertyDialog::SlotUpDateDialogByFeature()
{
    if (!m_pFeature)
        return;
    FillCameraPage();
    {
        QSignalBlocker blocker(m_pShowCheckBox);
        m_pShowCheckBox->setCheckState(m_pFeature->IsVisible() ? Qt::Checked : Qt::Unchecked);
    }
    switch (m_type) {
    case PropertyNewLine:
    case PropertyLine:
        FillLinePages();
        break;
    case PropertyNewPolygon:
    case PropertyPolygon:
    case PropertyNewRectangle:
        FillPolygonPages();
        break;
    case PropertyNewModel:
    case PropertyModel:
        FillModelPages();
        break;
    case PropertyDroppedModel:
        // A dropped model is shown from the dialog's stored file name and point, not from a
        // geometry. The path edit is not blocked here, in contrast to FillModelPages, so a changed
        // path is reported to whatever listens.
        m_pModelPathPage->GetPathEdit()->setText(m_strModelFile);
        m_pPositionPage->SetLonLat(m_pntMarker.x, m_pntMarker.y);
        m_pPositionPage->SetHeight(0.0);
        break;
    case PropertyMarker:
    case PropertyNewMarkerAtPoint:
        FillMarkerPages();
        break;
    }
}

void KVRPropertyDialog::FillCameraPage()
{
    // A feature without a geometry is handled like one without a stored camera: zeros are shown,
    // the box is cleared and the page's slot is told so.
    EKC::EKCameraState* state = m_pFeature->GetGeometry() ? m_pFeature->GetGeometry()->GetCameraState() : nullptr;
    if (!state) {
        m_pCameraPage->SetCameraValues(0, 0, 0, 0, 0, 0, 2);
        ShowChecked(m_pCameraPage->GetUseCameraCheckBox(), false);
        m_pCameraPage->SlotEnableControl(0);
        return;
    }
    // Ticking the box takes the globe's view; the stored view is written over it afterwards.
    m_pCameraPage->GetUseCameraCheckBox()->setChecked(true);
    m_pCameraPage->SetCameraValues(state->m_dLongitude, state->m_dLatitude, state->m_dAltitude, state->m_dDistance,
                                   state->m_dHeading, state->m_dTilt, state->m_nAltitudeMode);
}

// Leaves its pages as they are when the feature holds no polyline. That test must come first,
// because FillVertexTable and FillExtrusionPages use the geometry without one.
void KVRPropertyDialog::FillLinePages()
{
    auto* line = static_cast<EKC::EKGeoPolyline3D*>(
        KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYLINE));
    if (!line)
        return;
    FillVertexTable();
    SlotSetLineSpaceLen(line);
    {
        QSignalBlocker blocker(m_pVertexPage->GetHeightModeBox());
        // The altitude mode is used directly as the index, so the entries of the box must keep the
        // order of the mode's values.
        m_pVertexPage->GetHeightModeBox()->setCurrentIndex(line->GetAltitudeMode());
    }
    // Names are kept in the system's local 8-bit encoding; reading them as UTF-8 could garble text
    // outside ASCII.
    ShowNameOf(QString::fromLocal8Bit(line->GetName().Cstr()));
    {
        // The page writes what it is shown into the feature; showing the stored style is no edit.
        QSignalBlocker blocker(m_pLineStylePage);
        if (auto* style = static_cast<EKC::EKSimpleLineStyle3D*>(StyleOfType(line, EKC::EKStyle::STYLE_SIMPLE_LINE))) {
            const PageColor color = ToPage(style->GetLineColor());
            m_pLineStylePage->SetLineStyleValue(color.color, color.opacity, style->GetLineWidth(),
                                                style->GetLineType());
        } else {
            m_pLineStylePage->SetLineStyleValue(FaceOutline, 100, 0.8, 0);
        }
    }
    FillExtrusionPages(false);
    // Comes after the filling, so that the first values shown are not reported back as edits.
    ConnectFilledPages();
}

void KVRPropertyDialog::FillPolygonPages()
{
    auto* polygon = static_cast<EKC::EKGeoPolygon3D*>(
        KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_POLYGON));
    if (!polygon)
        return;
    FillVertexTable();
    // Hands the polygon to listeners outside the dialog, which are told again whenever
    // SlotUpdatePositonBFeature shows changed points.
    emit SignalInitExternalInfoWidget(polygon);
    SlotSetPolygonArea(polygon);
    FillPerimeter();
    {
        QSignalBlocker blocker(m_pVertexPage->GetHeightModeBox());
        m_pVertexPage->GetHeightModeBox()->setCurrentIndex(polygon->GetAltitudeMode());
    }
    ShowNameOf(QString::fromLocal8Bit(polygon->GetName().Cstr()));
    // StyleOfType is asked for a simple polygon style, which meets the condition of
    // ShowAreaStyle's cast; without one the page shows its defaults.
    ShowAreaStyle(m_pAreaStylePage, StyleOfType(polygon, EKC::EKStyle::STYLE_SIMPLE_POLYGON), PolygonFill,
                  PageOutline);
    FillExtrusionPages(true);
    ConnectFilledPages();
}

// Requires a geometry and the extrusion page of the given kind; neither is tested. Both callers
// check the geometry's type first, and bPolygon must agree with that type.
void KVRPropertyDialog::FillExtrusionPages(bool bPolygon)
{
    KVRStretchPropertyInfo* page = bPolygon ? m_pPolygonExtrusionPage : m_pLineExtrusionPage;
    EKC::EKExtrudeStyle* extrusion = m_pFeature->GetGeometry()->GetExtrudeStyle();
    if (!extrusion) {
        ShowFreshExtrusion(bPolygon);
        return;
    }
    // Only the text is rounded: a value of 12.346 is shown as "12.35", while the extrusion keeps
    // the exact number until the page writes to it.
    page->SetStretchValue(QString::number(extrusion->GetExtrudeValue(), 'f', 2),
                          ExtrudeTypeIndex(extrusion->GetExtrudeType()), extrusion->IsHeadPartVisible(),
                          extrusion->IsTailPartVisible(), extrusion->IsBodyPartVisible());
    ShowChecked(page->GetStretchCheckBox(), true);
    page->SlotStretchCustomCheckeChange(2);
    EKC::EKStyle* body = extrusion->GetBodyStyle();
    // ShowAreaStyle casts blindly, so a style of another type is replaced by null here and shown
    // as defaults.
    ShowAreaStyle(page->GetSideAreaPage(), body && body->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON ? body : nullptr,
                  FaceFill, FaceOutline);
    EKC::EKStyle* tail = extrusion->GetTailStyle();
    if (bPolygon) {
        ShowAreaStyle(page->GetEndAreaPage(),
                      tail && tail->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON ? tail : nullptr, FaceFill,
                      FaceOutline);
        return;
    }
    // For a line the end is a line style. A missing tail and one of another type are shown alike:
    // default values with the end box cleared.
    if (tail && tail->GetType() == EKC::EKStyle::STYLE_SIMPLE_LINE) {
        auto* line = static_cast<EKC::EKSimpleLineStyle3D*>(tail);
        const PageColor color = ToPage(line->GetLineColor());
        page->GetEndLinePage()->SetLineStyleValue(color.color, color.opacity, line->GetLineWidth(),
                                                  line->GetLineType());
        ShowChecked(page->GetEndLineCheckBox(), true);
        page->SlotMoDuanCustomStyleCheckChanged(2);
    } else {
        page->GetEndLinePage()->SetLineStyleValue(FaceOutline, 100, 0.8, 0);
        ShowChecked(page->GetEndLineCheckBox(), false);
        page->SlotMoDuanCustomStyleCheckChanged(0);
    }
}

void KVRPropertyDialog::ShowAreaDefaults()
{
    ShowAreaStyle(m_pAreaStylePage, nullptr, PolygonFill, PageOutline);
}

// Shows the page of a geometry without an extrusion. Index 2 is the one ExtrudeTypeIndex gives for
// type 1, and the three parts start out visible, ready to be written when the box is ticked.
void KVRPropertyDialog::ShowFreshExtrusion(bool bPolygon)
{
    KVRStretchPropertyInfo* page = bPolygon ? m_pPolygonExtrusionPage : m_pLineExtrusionPage;
    page->SetStretchValue(QStringLiteral("0.00000"), 2, true, true, true);
    ShowAreaStyle(page->GetSideAreaPage(), nullptr, FaceFill, FaceOutline);
    if (bPolygon) {
        ShowAreaStyle(page->GetEndAreaPage(), nullptr, FaceFill, FaceOutline);
    } else {
        page->GetEndLinePage()->SetLineStyleValue(FaceOutline, 100, 0.8, 0);
        ShowChecked(page->GetEndLineCheckBox(), false);
        page->SlotMoDuanCustomStyleCheckChanged(0);
    }
    // Cleared silently, because a reported change would reach the slot that removes the extrusion.
    ShowChecked(page->GetStretchCheckBox(), false);
    page->SlotStretchCustomCheckeChange(0);
}

// Runs its connections once for the dialog, although the pages can be filled repeatedly.
// Connecting the same signal again would make Qt call its slot once per connection, and each edit
// would be applied several times.
void KVRPropertyDialog::ConnectFilledPages()
{
    if (m_bPagesConnected)
        return;
    m_bPagesConnected = true;
    if (m_pAreaStylePage)
        m_pAreaStylePage->ConnectSignals();
    // The polygon page is preferred and the line page is the fallback. The choice is used without
    // a null check, so one of them must exist before this is called.
    KVRStretchPropertyInfo* page = m_pPolygonExtrusionPage ? m_pPolygonExtrusionPage : m_pLineExtrusionPage;
    page->ConnectSignals();
    page->GetSideAreaPage()->ConnectSignals();
    // Only the polygon has an area page for its end; the end of a line has a line page instead.
    if (m_pPolygonExtrusionPage)
        page->GetEndAreaPage()->ConnectSignals();
}

void KVRPropertyDialog::FillModelPages()
{
    auto* model = static_cast<EKC::EKGeoModel*>(KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_MODEL));
    if (!model)
        return;
    ShowNameOf(QString::fromLocal8Bit(model->GetName().Cstr()));
    // Other styles leave the style page untouched, since the cast holds only for an entity style.
    if (model->GetStyle() && model->GetStyle()->GetType() == EKC::EKStyle::STYLE_ENTITY)
        m_pModelStylePage->SetModelStyleValue(static_cast<EKC::EKEntityStyle3D*>(model->GetStyle()));
    const EKC::EKPoint3d position = model->GetPosition();
    m_pPositionPage->SetLonLat(position.x, position.y);
    m_pPositionPage->SetHeight(position.z);
    m_pPositionPage->SetAnchorAlign(model->GetAlign());
    {
        // Showing the stored file and placement is no edit: the path slot would replace the
        // model read here, and the rounded texts would be written back.
        const QSignalBlocker path(m_pModelPathPage->GetPathEdit());
        const QSignalBlocker scale(m_pModelPathPage->GetScaleEdit());
        const QSignalBlocker rotateX(m_pModelPathPage->GetRotateXEdit());
        const QSignalBlocker rotateY(m_pModelPathPage->GetRotateYEdit());
        const QSignalBlocker rotateZ(m_pModelPathPage->GetRotateZEdit());
        m_pModelPathPage->SetScale(model->GetScaleX());
        m_pModelPathPage->SetModelPath(QString::fromLocal8Bit(model->GetFilePath().Cstr()));
        m_pModelPathPage->SetRotation(model->GetRotateX(), model->GetRotateY(), model->GetRotateZ());
    }
    // A model that names its file can be kept and found.
    if (!model->GetFilePath().IsEmpty()) {
        m_pOkButton->setEnabled(true);
        m_pFlyButton->setEnabled(true);
    }
    // Blocks the box until the method returns. Its change is therefore not reported, and the
    // height edit has to be enabled or disabled by hand below: mode 0 disables it, other modes
    // enable it.
    QSignalBlocker blocker(m_pPositionPage->GetHeightModeBox());
    m_pPositionPage->GetHeightModeBox()->setCurrentIndex(model->GetAltitudeMode());
    m_pPositionPage->GetHeightEdit()->setEnabled(model->GetAltitudeMode() != 0);
}

// Position, name and height come first, then the style. Without a marker nothing is changed, and
// without a marker style the page shows a default icon and default text.
void KVRPropertyDialog::FillMarkerPages()
{
    auto* marker = static_cast<EKC::EKGeoMarker*>(KVRStylePageTool::GeometryOfType(m_pFeature, EKC::EKGeometry::GEO_MARKER));
    if (!marker)
        return;
    m_pPositionPage->SetLonLat(marker->GetX(), marker->GetY());
    ShowNameOf(QString::fromLocal8Bit(marker->GetName().Cstr()));
    m_pPositionPage->SetHeight(marker->GetZ());
    {
        // The braces end this blocker early; the height edit is set directly, as the silent box
        // cannot do it.
        QSignalBlocker blocker(m_pPositionPage->GetHeightModeBox());
        m_pPositionPage->GetHeightModeBox()->setCurrentIndex(marker->GetAltitudeMode());
        m_pPositionPage->GetHeightEdit()->setEnabled(marker->GetAltitudeMode() != 0);
    }

    // The page writes what it is shown into the marker's style; showing it is no edit.
    QSignalBlocker blocker(m_pMarkerStylePage);
    auto* style = static_cast<EKC::EKMarkerStyle3D*>(StyleOfType(marker, EKC::EKStyle::STYLE_MARKER));
    if (!style) {
        m_pMarkerStylePage->SetIconStyleValue(
            QString::fromLocal8Bit((EKC::EKFile::GetAppPath() + "Resource/image/DefaultIcon.png").Cstr()), 1.0,
            QColor(255, 255, 255, 255), 100);
        m_pMarkerStylePage->SetMarkStyleValue(Qt::white, 100, Qt::black, 100, 20, 5, 20, 100, QStringLiteral("宋体"));
        return;
    }
    // Icon colours go through their own conversion, text colours through ToPage; the two calls
    // should not be exchanged.
    const PageColor icon = KVRStylePageTool::ToPageIcon(style->GetIconColor());
    m_pMarkerStylePage->SetIconStyleValue(QString::fromLocal8Bit(style->GetIconPath().Cstr()), style->GetIconScale(),
                                          icon.color, icon.opacity);
    // Without a text style only the icon part of the page is written, and the text part keeps what
    // it showed.
    if (EKC::EKTextStyle* text = style->GetTextStyle()) {
        const PageColor fore = ToPage(text->GetForeColor());
        const PageColor outline = ToPage(text->GetOutLineColor());
        // A scale other than 1 takes precedence over the stored font size and is counted from a
        // base of 20: a scale of 1.5 shows 30, whatever the font size says. At a scale of exactly
        // 1 the font size itself is shown.
        const double fontSize = text->GetScale() != 1.0f ? text->GetScale() * 20.0 : text->GetFontSize();
        m_pMarkerStylePage->SetMarkStyleValue(fore.color, fore.opacity, outline.color, outline.opacity, fontSize,
                                              text->GetAlign(), text->GetFontWeight(), text->GetFontOutlineWeight(),
                                              QString::fromLocal8Bit(text->GetFaceName().Cstr()));
    }
}

// Shows again what depends on the position or the points, leaving style and extrusion pages alone.
// The dialog's type picks the pages, but the geometry's type is tested as well before each cast,
// so a mismatch changes nothing.
void KVRPropertyDialog::SlotUpdatePositonBFeature()
{
    if (!m_pFeature || !m_pFeature->GetGeometry())
        return;
    EKC::EKGeometry* geometry = m_pFeature->GetGeometry();
    switch (m_type) {
    case PropertyNewLine:
    case PropertyLine:
        if (geometry->GetType() == EKC::EKGeometry::GEO_POLYLINE) {
            FillVertexTable();
            SlotSetLineSpaceLen(static_cast<EKC::EKGeoPolyline3D*>(geometry));
        }
        break;
    case PropertyNewPolygon:
    case PropertyPolygon:
    case PropertyNewRectangle:
        if (geometry->GetType() == EKC::EKGeometry::GEO_POLYGON) {
            FillVertexTable();
            SlotSetPolygonArea(static_cast<EKC::EKGeoPolygon3D*>(geometry));
            // Perimeter and area both follow from the points, so both are updated whenever the
            // table is.
            FillPerimeter();
            emit SignalInitExternalInfoWidget(static_cast<EKC::EKGeoPolygon3D*>(geometry));
        }
        break;
    case PropertyNewModel:
    case PropertyModel:
    case PropertyDroppedModel:
        if (geometry->GetType() == EKC::EKGeometry::GEO_MODEL) {
            const EKC::EKPoint3d position = geometry->GetPosition();
            m_pPositionPage->SetLonLat(position.x, position.y);
            m_pPositionPage->SetHeight(position.z);
        }
        break;
    case PropertyMarker:
    case PropertyNewMarkerAtPoint:
        if (geometry->GetType() == EKC::EKGeometry::GEO_MARKER) {
            auto* marker = static_cast<EKC::EKGeoMarker*>(geometry);
            m_pPositionPage->SetLonLat(marker->GetX(), marker->GetY());
            m_pNameEdit->setText(QString::fromLocal8Bit(marker->GetText().Cstr()));
            m_pPositionPage->SetHeight(marker->GetZ());
        }
        break;
    }
}

// The feature passed in only decides whether to update; the values shown are read from m_pFeature.
// A hidden dialog is skipped, and so are geometries other than the four kinds it can show.
void KVRPropertyDialog::SlotFeatureRendererChanged(EKC::EKFeature* pFeature)
{
    if (!pFeature || !pFeature->GetGeometry() || !isVisible())
        return;
    const int type = pFeature->GetGeometry()->GetType();
    if (type == EKC::EKGeometry::GEO_MARKER || type == EKC::EKGeometry::GEO_POLYLINE
        || type == EKC::EKGeometry::GEO_POLYGON || type == EKC::EKGeometry::GEO_MODEL)
        SlotUpdatePositonBFeature();
}

} // namespace KVR
