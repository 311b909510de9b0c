/*
 * Measures cut and fill between the ground in a polygon and a horizontal base height, and shows
 * the figures as text and the volume as a styled body in the scene. SetPolygon() stores the
 * polygon and runs SlotDoAnalysis() twice; the button runs it again with the height then in the
 * field. The analysis needs an engine with a scene, so SetEngine() has to come before
 * SetPolygon(). One named feature in the scene's memory layer carries the body from run to run,
 * until Finish() removes it and drops both pointers.
 */
#include "dialog/kvrfillandcutanalysisdialog.h"

#include "dialog/kvranalysisoperationend.h"
#include "ek3danalysis.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// SlotDoAnalysis() finds the body again in the memory layer under this name and gives it to the
// features it adds, so lookup and naming must stay in step.
const char kFeatureName[] = "DigFillAltPolygon";

QString Scaled(double value, double unit, const char* unitText)
{
    return QString::number(value / unit, 'f', 2) + QString::fromUtf8(unitText);
}

EKC::EKSimplePolygonStyle3D* NewFill(int r, int g, int b, int a)
{
    auto* style = new EKC::EKSimplePolygonStyle3D();
    EKC::EKColor3 color;
    color.SetValue4i(r, g, b, a);
    style->SetFillColor(color);
    return style;
}

QString PointText(const EKC::EKPoint3d& point)
{
    return QString::number(point.x, 'f', 4) + QStringLiteral("度,") + QString::number(point.y, 'f', 4) +
           QStringLiteral("度,") + QString::number(point.z, 'f', 2) + QStringLiteral("米");
}

} // namespace

// Each limit is exclusive, so a value equal to it stays in the smaller unit: 10000 gives
// "10000.00立方米", while 25000 gives 25000 / 10000 = "2.50万立方米". The larger limit is tested first,
// because a value above it passes the second test too.
QString FillAndCutVolumeText(double v)
{
    if (v > 10000000.0)
        return Scaled(v, 10000000.0, "千万立方米");
    if (v > 10000.0)
        return Scaled(v, 10000.0, "万立方米");
    return Scaled(v, 1.0, "立方米");
}

// The top unit is ten thousand square kilometres: 25000000000 / 10000000000 gives "2.50万平方千米".
QString FillAndCutAreaText(double v)
{
    if (v > 10000000000.0)
        return Scaled(v, 10000000000.0, "万平方千米");
    if (v > 1000000.0)
        return Scaled(v, 1000000.0, "平方千米");
    return Scaled(v, 1.0, "平方米");
}

KVRFillAndCutAnalysisDialog::KVRFillAndCutAnalysisDialog(QWidget* parent)
    : QDialog(parent)
    , m_pBaseHeightEdit(new QLineEdit(QStringLiteral("0"), this))
{
    // This order fixes the order of m_resultEdits, which SlotDoAnalysis() fills by index from its
    // own texts array. Both lists have nine entries and must change together.
    const char* const captions[] = {"最高点：", "最低点：", "填方量：", "挖方量：", "挖填方总量：",
                                    "填方区域面积：", "挖方区域面积：", "挖填区域面积：", "区域总面积："};
    auto* grid = new QGridLayout();
    int row = 0;
    for (const char* caption : captions) {
        auto* edit = new QLineEdit(this);
        edit->setEnabled(false);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(edit, row, 1);
        m_resultEdits << edit;
        ++row;
    }
    auto* analyse = new QPushButton(QStringLiteral("分析"), this);
    // QDialog would otherwise let Enter in the height field press this button.
    analyse->setAutoDefault(false);
    auto* baseRow = new QHBoxLayout();
    baseRow->addStretch(3);
    baseRow->addWidget(new QLabel(QStringLiteral("基准面高程："), this));
    baseRow->addWidget(m_pBaseHeightEdit);
    baseRow->addWidget(new QLabel(QStringLiteral("米"), this));
    baseRow->addWidget(analyse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(baseRow);
    resize(450, 300);
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    connect(analyse, &QPushButton::released, this, &KVRFillAndCutAnalysisDialog::SlotDoAnalysis);
    EndOperationWhenFinished(this);
}

KVRFillAndCutAnalysisDialog::~KVRFillAndCutAnalysisDialog() = default;

void KVRFillAndCutAnalysisDialog::SetPolygon(EKC::EKGeoPolygon3D* pPolygon)
{
    m_pPolygon = pPolygon;
    // The first run is there to find the ground's extremes, whose middle goes into the field for
    // the second run. Ground from 480 to 520 gives (520 + 480) * 0.5 = 500, so the second run
    // measures against 500.
    SlotDoAnalysis();
    m_pBaseHeightEdit->setText(QString::number(m_dSuggestedBaseHeight, 'g', 6));
    SlotDoAnalysis();
}

QStringList KVRFillAndCutAnalysisDialog::GetResultTexts() const
{
    QStringList texts;
    for (const QLineEdit* edit : m_resultEdits)
        texts << edit->text();
    return texts;
}

QString KVRFillAndCutAnalysisDialog::GetBaseHeightText() const
{
    return m_pBaseHeightEdit->text();
}

void KVRFillAndCutAnalysisDialog::SetBaseHeightText(const QString& text)
{
    m_pBaseHeightEdit->setText(text);
}

void KVRFillAndCutAnalysisDialog::SlotDoAnalysis()
{
    // Text that is no number reads as 0, so an empty field analyses against height 0.
    const double base = m_pBaseHeightEdit->text().toDouble();
    double cut = 0.0, fill = 0.0, cutArea = 0.0, fillArea = 0.0, totalArea = 0.0;
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    EKC::EK3DAnalysis* analysis = scene ? scene->Get3DAnalysis() : nullptr;
    if (!analysis || !m_pPolygon)
        return;
    EKC::EKPoint3d highest, lowest;
    analysis->DigFillAnalyse(m_pPolygon, base, cut, fill, cutArea, fillArea, totalArea, highest, lowest, false, 1.0);

    EKC::EKMemoryLayer* layer = scene->GetMemoryLayer();
    EKC::EKFeatureList named;
    // Looking the body up by name picks up one that is already in the layer, so that no second one
    // is added beside it.
    layer->GetFeatureByName(named, kFeatureName, true);
    if (named.GetCount() > 0)
        m_pResultFeature = named.GetHead();

    // The polygon takes its height and styles before SetGeometryCopy() below, because the feature
    // gets a copy of it as it stands at that moment.
    m_pPolygon->SetAltitude(base);
    m_pPolygon->SetAltitudeMode(EKC::EKGeometry::ALTITUDE_ABSOLUTE);
    auto* extrude = new EKC::EKExtrudeStyle();
    extrude->SetExtrudeType(2);
    extrude->SetExtrudeValue(lowest.z);
    extrude->SetTailPartVisible(false);
    extrude->SetBodyStyleDirectly(NewFill(49, 189, 30, 150));
    m_pPolygon->SetStyleDirectly(NewFill(23, 19, 214, 150));
    m_pPolygon->SetExtrudeStyleDirectly(extrude);

    if (!m_pResultFeature || m_pResultFeature->IsDeleted()) {
        auto* feature = new EKC::EKFeature();
        feature->SetName(kFeatureName);
        feature->SetGeometryCopy(m_pPolygon);
        // The layer owns the feature only once AddFeature() succeeds. On failure it is deleted
        // here and the pointer cleared, so the next run tries again.
        if (layer->AddFeature(feature)) {
            m_pResultFeature = feature;
        } else {
            delete feature;
            m_pResultFeature = nullptr;
        }
    } else {
        m_pResultFeature->SetGeometryCopy(m_pPolygon);
    }
    scene->Refresh();

    m_dSuggestedBaseHeight = (highest.z + lowest.z) * 0.5;
    const QString texts[] = {
        PointText(highest),
        PointText(lowest),
        FillAndCutVolumeText(fill),
        FillAndCutVolumeText(cut),
        FillAndCutVolumeText(fill + cut),
        FillAndCutAreaText(fillArea),
        FillAndCutAreaText(cutArea),
        FillAndCutAreaText(fillArea + cutArea),
        FillAndCutAreaText(totalArea),
    };
    for (int i = 0; i < m_resultEdits.size(); ++i)
        m_resultEdits[i]->setText(texts[i]);
    emit SignalRecordUserOperation(QStringLiteral("0111"), QString(), QString());
}

// closeEvent() calls this and then QDialog::closeEvent(), which may call reject() and so come back
// here. The flag is set before the other work, so the body is removed and the dialog accepted a
// single time.
void KVRFillAndCutAnalysisDialog::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (scene) {
        if (m_pResultFeature)
            scene->GetMemoryLayer()->RemoveFeatureByID(m_pResultFeature->GetID());
        scene->ClearLastTrackPolygon();
    }
    m_pResultFeature = nullptr;
    m_pPolygon = nullptr;
    // Resets the engine's mode and state and gives the interface back.
    accept();
}

void KVRFillAndCutAnalysisDialog::closeEvent(QCloseEvent* event)
{
    Finish();
    QDialog::closeEvent(event);
}

// Escape reaches a QDialog as reject(), so it takes the same way out as the window's close button,
// and the result code is Accepted in both cases.
void KVRFillAndCutAnalysisDialog::reject()
{
    Finish();
}

} // namespace KVR
