/*
 * Turns one search hit into a list row and a matching feature on the globe. The owner gives the
 * row an engine and a text, then fills it through SetSearchResult or SetCityOutline, which build
 * the geometry and pass it to AddToMemoryLayer. From then on m_bInLayer decides who frees the
 * feature: the row while it is false, the scene's memory layer once it is true. The engine must be
 * set before the row is filled, otherwise the feature stays out of the layer.
 */
#include "widget/kvrsearchresultitemwidget.h"

#include "engine/kvrengine.h"
#include "model/kvrsearchmodel.h"
#include "widget/kvrclickedlabel.h"
#include "widget/kvrresultrow.h"

#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPushButton>

#include <vector>

namespace KVR {

namespace {

EKC::EKString Local8Bit(const QString& text)
{
    // constData points into a temporary byte array that is gone after this statement, so the
    // EKString is built within the same expression.
    return EKC::EKString(text.toLocal8Bit().constData());
}

// Null for a missing feature, a feature without geometry, a geometry that is not a marker (a city
// outline, for one) or a style of another class, so callers need just one test.
EKC::EKMarkerStyle3D* MarkerStyle(EKC::EKFeature* feature)
{
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry || geometry->GetType() != EKC::EKGeometry::GEO_MARKER)
        return nullptr;
    return dynamic_cast<EKC::EKMarkerStyle3D*>(geometry->GetStyle());
}

} // namespace

KVRSearchResultItemWidget::KVRSearchResultItemWidget(QWidget* parent)
    : QWidget(parent)
    , m_pFeature(new EKC::EKFeature())
{
    // InitUI creates the label and the button, so it has to run before the connects below.
    InitUI();
    connect(m_pLabel, &KVRClickedLabel::DoubleClicked, this, &KVRSearchResultItemWidget::SlotDoubleClickLabel);
    connect(m_pCollectButton, &QPushButton::clicked, this, &KVRSearchResultItemWidget::SlotClickButton);
}

KVRSearchResultItemWidget::~KVRSearchResultItemWidget()
{
    // After ClearFeature the pointer is null but m_bInLayer stays true, so nothing is freed twice.
    if (!m_bInLayer)
        delete m_pFeature;
}

void KVRSearchResultItemWidget::InitUI()
{
    m_pIconButton = new QPushButton(this);
    m_pIconButton->setFixedSize(15, 15);
    m_pIconButton->setStyleSheet(QStringLiteral("QPushButton{border:0px;}"));
    const KVRResultRow parts =
        BuildResultRow(this, m_pIconButton, QStringLiteral("rgb(230, 230, 230)"), QStringLiteral("font:8pt;"));
    m_pLabel = parts.label;
    m_pCollectButton = parts.collectButton;
}

void KVRSearchResultItemWidget::SetText(const QString& strText)
{
    m_pLabel->setText(strText);
}

// The location is parsed first, so a bad one returns before the icon or the feature is touched.
bool KVRSearchResultItemWidget::SetSearchResult(const KVRSearchResultPoi& poi)
{
    double lon = 0.0;
    double lat = 0.0;
    if (!KVRSearchModel::SplitLocation(poi.strLocation, QLatin1Char(' '), lon, lat))
        return false;
    // nIndex picks the image: 3 gives .../search2/3.png, the normal look that SwapIconFolder later
    // exchanges for search1.
    m_strIconPath = QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/image/search2/") +
                    QString::number(poi.nIndex) + QStringLiteral(".png");
    ShowIcon(m_strIconPath);

    // Marker, text style and style are locals that end with this function, hence the Copy setters.
    EKC::EKGeoMarker marker;
    marker.SetPosition(EKC::EKPoint3d(lon, lat, 0));
    marker.SetText(Local8Bit(poi.strName));
    marker.SetAltitudeMode(0);
    EKC::EKTextStyle text;
    text.SetFaceName(EKC::EKString("宋体"));
    EKC::EKMarkerStyle3D style;
    style.SetTextStyleCopy(&text);
    style.SetIconPath(Local8Bit(m_strIconPath));
    style.SetTextAvoidance(true);
    marker.SetStyleCopy(&style);

    m_pFeature->SetVisibleDirectly(true);
    m_pFeature->SetGeometryCopy(&marker);
    m_pFeature->SetName(Local8Bit(poi.strName));
    // Phone and address each get a line; the line break is added only when both are present.
    QString description;
    if (!poi.strTel.isEmpty())
        description = QStringLiteral("电话:") + poi.strTel;
    if (!poi.strAddress.isEmpty()) {
        if (!description.isEmpty())
            description += QLatin1Char('\n');
        description += QStringLiteral("地址:") + poi.strAddress;
    }
    m_pFeature->SetDescription(Local8Bit(description));
    AddToMemoryLayer();
    return true;
}

// Parts that do not parse are skipped, so "116 39,x,117 40" still gives two points. False is
// returned only when no point is left.
bool KVRSearchResultItemWidget::SetCityOutline(const QString& strOutline, const QString& strName)
{
    std::vector<EKC::EKPoint3d> points;
    for (const QString& part : strOutline.split(QLatin1Char(','))) {
        double lon = 0.0;
        double lat = 0.0;
        if (KVRSearchModel::SplitLocation(part, QLatin1Char(' '), lon, lat))
            points.emplace_back(lon, lat, 0);
    }
    if (points.empty())
        return false;
    EKC::EKGeoPolygon3D polygon;
    polygon.AddPoints(points.data(), int(points.size()));
    EKC::EKSimpleLineStyle3D outline;
    outline.SetLineWidth(2.0f);
    outline.SetLineType(1);
    outline.SetLineColor(EKC::EKColor3(0, 0, 1, 1));
    EKC::EKSimplePolygonStyle3D style;
    // Colour parts run from 0 to 1; 77 / 255 is about 0.3.
    style.SetFillColor(EKC::EKColor3(170 / 255.0f, 170 / 255.0f, 1.0f, 77 / 255.0f));
    style.SetFill(true);
    style.SetOutlineStyleCopy(&outline);
    style.SetOutlineVisible(true);
    polygon.SetStyleCopy(&style);

    m_pFeature->SetGeometryCopy(&polygon);
    m_pFeature->SetName(Local8Bit(strName));
    AddToMemoryLayer();
    ShowIcon(QStringLiteral(":/Images/kvr_icon/sidecolumn/city.png"));
    return true;
}

// Does nothing when the feature is already in the layer, so filling a row again changes the same
// feature without adding it twice. A refused add leaves m_bInLayer false and the feature with the
// row.
void KVRSearchResultItemWidget::AddToMemoryLayer()
{
    if (m_bInLayer || !m_pEngine || !m_pEngine->scene || !m_pEngine->scene->GetMemoryLayer())
        return;
    m_bInLayer = m_pEngine->scene->GetMemoryLayer()->AddFeature(m_pFeature);
}

void KVRSearchResultItemWidget::SetNormalIcon()
{
    SwapIconFolder(QStringLiteral("search1"), QStringLiteral("search2"));
}

void KVRSearchResultItemWidget::SetCurrentIcon()
{
    SwapIconFolder(QStringLiteral("search2"), QStringLiteral("search1"));
}

// Works on the path stored in the marker's style, so outline rows are left alone. A path without
// strFrom is already in the wanted state or is not a numbered icon, and stays as it is.
void KVRSearchResultItemWidget::SwapIconFolder(const QString& strFrom, const QString& strTo)
{
    EKC::EKMarkerStyle3D* style = MarkerStyle(m_pFeature);
    if (!style)
        return;
    QString path = QString::fromLocal8Bit(style->GetIconPath().Cstr());
    if (!path.contains(strFrom))
        return;
    path.replace(strFrom, strTo);
    style->SetIconPath(Local8Bit(path));
    m_strIconPath = path;
    ShowIcon(path);
}

void KVRSearchResultItemWidget::ShowIcon(const QString& strPath)
{
    m_pIconButton->setIcon(QIcon(strPath));
}

void KVRSearchResultItemWidget::SlotDoubleClickLabel()
{
    if (m_pEngine && m_pFeature)
        m_pEngine->FlyToFeature(m_pFeature);
}

void KVRSearchResultItemWidget::SlotClickButton()
{
    if (!m_pFeature)
        return;
    // The receiver gets a clone, because the original stays with the row or the memory layer and
    // goes away with the results.
    emit SignalAddFeatureToMyPlace(m_pFeature->Clone());
    emit SignalRecordUserOperation(QStringLiteral("0200"), QString(), QString());
}

} // namespace KVR
