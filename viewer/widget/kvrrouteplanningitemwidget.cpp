/*
 * Shows one route result as a row and draws its line as a feature in the scene's memory layer.
 * SetRouteLine and SetRouteStep mark the feature as a whole route or a single step through its
 * custom ID, and a double click uses these IDs to decide which of the layer's lines to show. The
 * row owns its feature until the layer accepts it, so the engine has to be set before a line can
 * appear.
 */
#include "widget/kvrrouteplanningitemwidget.h"

#include "engine/kvrengine.h"
#include "tool/kvrroutelinepoints.h"
#include "widget/kvrclickedlabel.h"
#include "widget/kvrresultrow.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekmemorylayer.h"
#include "eksimplelinestyle3d.h"

#include <QPushButton>

#include <vector>

namespace KVR {

namespace {

// Converts to the system's local 8-bit encoding; characters it cannot represent are lost.
EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// The line style of a feature whose geometry is a styled polyline; null otherwise.
EKC::EKSimpleLineStyle3D* LineStyle(EKC::EKFeature* feature)
{
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry || geometry->GetType() != EKC::EKGeometry::GEO_POLYLINE)
        return nullptr;
    return dynamic_cast<EKC::EKSimpleLineStyle3D*>(geometry->GetStyle());
}

// Recolours the line through a copy of its style, so the renderer builds it anew.
void SetLineColor(EKC::EKFeature* feature, const EKC::EKColor3& color)
{
    // A feature without a styled polyline is left untouched.
    EKC::EKSimpleLineStyle3D* current = LineStyle(feature);
    if (!current)
        return;
    EKC::EKSimpleLineStyle3D style(*current);
    style.SetLineColor(color);
    EKC::EKGeometry* geometry = feature->GetGeometry();
    geometry->SetStyleCopy(&style);
    feature->SetGeometryCopy(geometry);
    feature->SetNeedRebuildRenderer(true);
}

} // namespace

KVRRoutePlanningItemWidget::KVRRoutePlanningItemWidget(QWidget* parent)
    : QWidget(parent)
    , m_pFeature(new EKC::EKFeature())
{
    const KVRResultRow parts =
        BuildResultRow(this, nullptr, QStringLiteral("rgb(240, 240, 240)"), QStringLiteral("font-size:10px;"));
    m_pLabel = parts.label;
    m_pCollectButton = parts.collectButton;
    connect(m_pLabel, &KVRClickedLabel::DoubleClicked, this, &KVRRoutePlanningItemWidget::SlotDoubleClickLabel);
    connect(m_pCollectButton, &QPushButton::clicked, this, &KVRRoutePlanningItemWidget::SlotClickButton);
}

KVRRoutePlanningItemWidget::~KVRRoutePlanningItemWidget()
{
    // Once the layer has accepted the feature, deleting it here would leave the layer with a
    // dangling pointer.
    if (!m_bInLayer)
        delete m_pFeature;
}

void KVRRoutePlanningItemWidget::FillLine(const QString& strLine, int64_t nCustomID)
{
    const std::vector<EKC::EKPoint3d> points = ReadRouteLinePoints(strLine);
    EKC::EKGeoPolyline3D polyline;
    // Without points the feature still receives a polyline, though an empty one.
    if (!points.empty())
        polyline.AddPoints(points.data(), int(points.size()));
    EKC::EKSimpleLineStyle3D style;
    style.SetLineWidth(2.0f);
    style.SetLineColor(m_normalColor);
    style.SetLineType(EKC::LINE_SOLID);
    polyline.SetStyleCopy(&style);
    polyline.SetAltitudeMode(EKC::EKGeometry::ALTITUDE_CLAMP);
    m_pFeature->SetGeometryCopy(&polyline);
    m_pFeature->SetCustomID(nCustomID);
    m_pFeature->SetVisibleDirectly(true);
    // Comes last, so the feature enters the layer with geometry, style and ID in place. On a
    // second fill it is already there and is not added again.
    AddToMemoryLayer();
}

// Does nothing while the engine, scene or layer is missing. The feature then stays with the row,
// and the next fill tries again.
void KVRRoutePlanningItemWidget::AddToMemoryLayer()
{
    if (m_bInLayer || !m_pEngine || !m_pEngine->scene || !m_pEngine->scene->GetMemoryLayer())
        return;
    // A refused feature leaves the flag false, so the row still deletes it.
    m_bInLayer = m_pEngine->scene->GetMemoryLayer()->AddFeature(m_pFeature);
}

void KVRRoutePlanningItemWidget::SetRouteLine(const QString& strRouteLine)
{
    if (m_pFeature)
        FillLine(strRouteLine, RouteLineID);
}

void KVRRoutePlanningItemWidget::SetText(const QString& strText)
{
    m_pLabel->setText(strText);
    // The name belongs to the geometry, which FillLine replaces, so SetText has to follow
    // SetRouteLine for the name to last.
    if (m_pFeature && m_pFeature->GetGeometry())
        m_pFeature->GetGeometry()->SetName(Local8Bit(strText));
}

void KVRRoutePlanningItemWidget::SetRouteStep(const KVRRoutePlanningStep& step)
{
    m_pLabel->setText(step.strIndex + QStringLiteral(". ") + step.strGuide);
    if (!m_pFeature)
        return;
    FillLine(step.strStreetLatLon, StepLineID);
    // Index "3" gives the name "路径规划3"; text that is not a number counts as 0.
    m_pFeature->GetGeometry()->SetName(Local8Bit(QStringLiteral("路径规划%1").arg(step.strIndex.toInt())));
    m_pFeature->SetDescription(Local8Bit(step.strGuide));
    // Undoes the visibility set in FillLine: a step's line stays hidden until a row is
    // double-clicked.
    m_pFeature->SetVisible(false);
}

// A double click on the whole route hides the step lines and shows the route. On a step it hides
// the route, shows all steps and highlights this one.
void KVRRoutePlanningItemWidget::SlotDoubleClickLabel()
{
    if (!m_pFeature)
        return;
    const bool bSummary = m_pFeature->GetCustomID() == RouteLineID;
    if (EKC::EKLayer* layer = m_pFeature->GetLayer()) {
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, true);
        for (int i = 0; i < features.GetSize(); ++i) {
            EKC::EKFeature* other = features[i];
            // Skips this row's own feature, handled after the loop, and anything in the layer that
            // is not a styled line.
            if (!other || other == m_pFeature || !LineStyle(other))
                continue;
            if (bSummary) {
                if (other->GetCustomID() == StepLineID)
                    other->SetVisible(false);
            } else if (other->GetCustomID() == RouteLineID) {
                other->SetVisible(false);
            } else if (other->GetCustomID() == StepLineID) {
                // Only a line still highlighted from an earlier double click is recoloured, which
                // spares the others a rebuild.
                if (LineStyle(other)->GetLineColor() == m_highlightColor)
                    SetLineColor(other, m_normalColor);
                other->SetVisible(true);
            }
        }
    }
    if (bSummary)
        m_pFeature->SetVisible(true);
    // The loop left this feature alone, so it ends up as the one highlighted step.
    if (m_pFeature->GetCustomID() == StepLineID && LineStyle(m_pFeature)) {
        SetLineColor(m_pFeature, m_highlightColor);
        m_pFeature->SetVisible(true);
    }
    if (m_pEngine)
        m_pEngine->FlyToFeature(m_pFeature);
}

void KVRRoutePlanningItemWidget::SlotClickButton()
{
    if (!m_pFeature)
        return;
    // The receiver gets a clone and must take charge of it, since the row keeps no pointer to it.
    // The row's own feature stays where it is.
    emit SignalAddFeatureToMyPlace(m_pFeature->Clone());
    emit SignalRecordUserOperation(QStringLiteral("0205"), QString(), QString());
}

} // namespace KVR
