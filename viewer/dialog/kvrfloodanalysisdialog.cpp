/*
 * Animates a water surface rising over a polygon's ground, with a timer driving the level.
 * SetPolygon() runs the flood analysis, fills the result fields and lets PlaceWater() add the
 * water feature to the scene's memory layer. After that, each tick in SlotUpDateWater() raises
 * m_dWaterLevel, fetches the flooded area for it and moves the surface, the slider and the height
 * text along. The buttons start or stop the timer, reset the level or propose a rise. SetEngine()
 * must come before SetPolygon(), and Finish() stops the timer and removes the water when the
 * dialog is closed or rejected.
 */
#include "dialog/kvrfloodanalysisdialog.h"

#include "dialog/kvranalysisoperationend.h"
#include "dialog/kvrprompt.h"
#include "ek3danalysis.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekgeowater.h"
#include "ekglobe3dscene.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace KVR {

namespace {

QString PointText(const EKC::EKPoint3d& point)
{
    return QString::number(point.x, 'f', 6) + QStringLiteral("度，") + QString::number(point.y, 'f', 6) +
           QStringLiteral("度，") + QString::number(point.z, 'f', 6) + QStringLiteral("米");
}

QString AreaText(double area)
{
    return QString::number(area, 'f', 6) + QStringLiteral("平方米");
}

// A disabled field takes no typing, but setText() from code still works, which is how the results
// get in.
QLineEdit* NewResultEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEnabled(false);
    return edit;
}

QPushButton* NewButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Keeps Enter in the frequency field from pressing one of the dialog's buttons.
    button->setAutoDefault(false);
    return button;
}

} // namespace

KVRFloodAnalysisDialog::KVRFloodAnalysisDialog(QWidget* parent)
    : QDialog(parent)
    , m_pTimer(new QTimer(this))
    , m_pHighestEdit(NewResultEdit(this))
    , m_pLowestEdit(NewResultEdit(this))
    , m_pRegionAreaEdit(NewResultEdit(this))
    , m_pFloodedAreaEdit(NewResultEdit(this))
    , m_pFrequencyEdit(new QLineEdit(this))
    , m_pRiseBox(new QDoubleSpinBox(this))
    , m_pSlider(new QSlider(Qt::Horizontal, this))
    , m_pLoopBox(new QCheckBox(QStringLiteral("循环播放"), this))
    , m_pExtrudeBox(new QCheckBox(QStringLiteral("水面延伸到地面"), this))
    , m_pWaterHeightEdit(NewResultEdit(this))
{
    // Sets the pace only, ten ticks a second; the timer stays idle until SlotDoPlay() or
    // SlotReplay() starts it.
    m_pTimer->setInterval(100);

    auto* results = new QGridLayout();
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"最高点：", m_pHighestEdit},
        {"最低点：", m_pLowestEdit},
        {"区域面积：", m_pRegionAreaEdit},
        {"淹没面积：", m_pFloodedAreaEdit},
    };
    int row = 0;
    for (const auto& r : rows) {
        results->addWidget(new QLabel(QString::fromUtf8(r.first), this), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        results->addWidget(r.second, row++, 1);
    }

    auto* group = new QGroupBox(this);
    auto* settings = new QGridLayout(group);
    settings->addWidget(new QLabel(QStringLiteral("播放频率："), group), 0, 0);
    // Adding the field to the group's layout makes the group its parent in place of the dialog;
    // the same goes for the rise box, the slider and the loop box.
    settings->addWidget(m_pFrequencyEdit, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("次/每秒"), group), 0, 2);
    settings->addWidget(new QLabel(QStringLiteral("每次升高："), group), 1, 0);
    settings->addWidget(m_pRiseBox, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("米"), group), 1, 2);
    settings->addWidget(m_pSlider, 2, 0, 1, 3);
    auto* suggest = NewButton(QStringLiteral("推荐参数"), group);
    settings->addWidget(m_pLoopBox, 3, 0);
    settings->addWidget(suggest, 3, 2);

    auto* heightRow = new QHBoxLayout();
    heightRow->addWidget(m_pExtrudeBox);
    heightRow->addStretch();
    heightRow->addWidget(new QLabel(QStringLiteral("当前水面高度："), this));
    heightRow->addWidget(m_pWaterHeightEdit);
    heightRow->addWidget(new QLabel(QStringLiteral("米"), this));

    auto* stop = NewButton(QStringLiteral("暂停模拟"), this);
    auto* play = NewButton(QStringLiteral("淹没模拟"), this);
    auto* replay = NewButton(QStringLiteral("重新模拟"), this);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(stop);
    buttons->addStretch();
    buttons->addWidget(play);
    buttons->addStretch();
    buttons->addWidget(replay);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(results);
    layout->addWidget(group);
    layout->addLayout(heightRow);
    layout->addLayout(buttons);
    setWindowTitle(QStringLiteral("淹没模拟"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    connect(play, &QPushButton::released, this, &KVRFloodAnalysisDialog::SlotDoPlay);
    connect(stop, &QPushButton::released, this, &KVRFloodAnalysisDialog::SlotStop);
    connect(replay, &QPushButton::released, this, &KVRFloodAnalysisDialog::SlotReplay);
    connect(suggest, &QPushButton::released, this, &KVRFloodAnalysisDialog::SlotSuggest);
    connect(m_pExtrudeBox, &QCheckBox::stateChanged, this, &KVRFloodAnalysisDialog::SlotExtrudeValueChanged);
    connect(m_pRiseBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &KVRFloodAnalysisDialog::SlotUpDownPerValueChanged);
    connect(m_pTimer, &QTimer::timeout, this, &KVRFloodAnalysisDialog::SlotUpDateWater);
    EndOperationWhenFinished(this);
}

KVRFloodAnalysisDialog::~KVRFloodAnalysisDialog() = default;

void KVRFloodAnalysisDialog::SetPolygon(EKC::EKGeoPolygon3D* pPolygon)
{
    m_pPolygon = pPolygon;
    m_pFrequencyEdit->setText(QStringLiteral("20"));
    m_pRiseBox->setValue(0.1);
    m_pLoopBox->setChecked(false);
    // Before the water exists, so ticking it changes no style.
    m_pExtrudeBox->setChecked(true);
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (!scene || !m_pPolygon)
        return;
    // The members are handed over to receive the areas and the extremes, which everything below
    // reads. SlotUpDateWater() later asks for results with a level but no polygon, so it builds on
    // this call.
    if (EKC::EK3DAnalysis* analysis = scene->Get3DAnalysis())
        analysis->NoSourceFloodAnalyse(m_pPolygon, m_dWaterLevel, m_dFloodedArea, m_dRegionArea, m_highest, m_lowest,
                                       false, 0.0);
    m_pHighestEdit->setText(PointText(m_highest));
    m_pLowestEdit->setText(PointText(m_lowest));
    m_pRegionAreaEdit->setText(AreaText(m_dRegionArea));
    m_pFloodedAreaEdit->setText(AreaText(m_dFloodedArea));
    SetSliderRange();
    PlaceWater();
}

void KVRFloodAnalysisDialog::SetSliderRange()
{
    // The slider counts whole metres and the casts drop the fraction: ground from 480.7 to 520.3
    // gives the range 480 to 520.
    m_pSlider->setRange(static_cast<int>(m_lowest.z), static_cast<int>(m_highest.z));
}

void KVRFloodAnalysisDialog::ShowWaterLevel()
{
    // Six significant digits, so 1234.567 shows as 1234.57. SlotDoPlay() reads this text back as
    // its starting level, so the rounding carries over into the level.
    m_pWaterHeightEdit->setText(QString::number(m_dWaterLevel, 'g', 6));
}

void KVRFloodAnalysisDialog::SetWaterAltitude(double altitude)
{
    // Without water there is nothing to move, yet the scene is still refreshed.
    if (EKC::EKGeometry* geometry = m_pWaterFeature ? m_pWaterFeature->GetGeometry() : nullptr)
        geometry->SetAltitude(altitude);
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

// Water that is still alive is kept and only moved to the height in the text field; otherwise a
// new surface is built at the lowest ground. The polygon is used here without a test, because
// SetPolygon() has already checked it.
void KVRFloodAnalysisDialog::PlaceWater()
{
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (!scene)
        return;
    if (m_pWaterFeature && !m_pWaterFeature->IsDeleted()) {
        SetWaterAltitude(m_pWaterHeightEdit->text().toDouble());
        SetSliderRange();
        return;
    }
    m_dWaterLevel = m_lowest.z;
    // A local water is enough because the feature gets a copy of it, so every setting, Play()
    // included, has to be made before SetGeometryCopy().
    EKC::EKGeoWater water;
    if (!m_pPolygon->ConvertToGeoWater(water))
        return;
    auto* body = new EKC::EKSimplePolygonStyle3D();
    EKC::EKColor3 color;
    color.SetValue4i(0, 0, 200, 255);
    body->SetFillColor(color);
    auto* extrude = new EKC::EKExtrudeStyle();
    // The same coding as in SlotExtrudeValueChanged(): 2 when ticked, 0 otherwise. The box is read
    // here because that slot has no effect until the water exists.
    extrude->SetExtrudeType(m_pExtrudeBox->isChecked() ? 2 : 0);
    extrude->SetExtrudeValue(m_lowest.z);
    extrude->SetTailPartVisible(false);
    extrude->SetBodyStyleDirectly(body);
    water.SetExtrudeStyleDirectly(extrude);
    water.SetAltitudeMode(EKC::EKGeometry::ALTITUDE_ABSOLUTE);
    water.SetAltitude(m_dWaterLevel);
    water.m_fWaterParam = 0.1f;
    water.Play();
    // The unique_ptr frees the feature if the layer refuses it; once it is added, release() leaves
    // it to the layer.
    auto feature = std::make_unique<EKC::EKFeature>();
    feature->SetGeometryCopy(&water);
    if (!scene->GetMemoryLayer()->AddFeature(feature.get()))
        return;
    m_pWaterFeature = feature.release();
    scene->Refresh();
    ShowWaterLevel();
    SetSliderRange();
}

void KVRFloodAnalysisDialog::SlotDoPlay()
{
    if (!m_pWaterFeature) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("请先分析后再演示"));
        return;
    }
    // The level starts from the shown text, held between the lowest and the highest ground. With
    // the lowest at 480.1234 the text reads 480.123, just below the ground, and max() lifts the
    // level back to 480.1234. An empty text reads as 0 and is raised to the limit in the same way.
    m_dWaterLevel = std::min(std::max(m_pWaterHeightEdit->text().toDouble(), m_lowest.z), m_highest.z);
    ShowWaterLevel();
    if (!m_bRunning) {
        m_bRunning = true;
        m_pTimer->start();
    }
    emit SignalRecordUserOperation(QStringLiteral("0113"), QString(), QString());
}

void KVRFloodAnalysisDialog::SlotStop()
{
    m_pTimer->stop();
    m_bRunning = false;
    emit SignalRecordUserOperation(QStringLiteral("0180"), QString(), QString());
}

void KVRFloodAnalysisDialog::SlotReplay()
{
    m_pTimer->stop();
    // Only the level goes back at once; the surface and the height text follow at the next tick.
    m_dWaterLevel = m_lowest.z;
    // The slider clamps the value to its range, so 0 lands on 480 when the range is 480 to 520.
    m_pSlider->setValue(0);
    m_pTimer->start();
    if (m_bFirstRun) {
        m_bRunning = true;
        m_bFirstRun = false;
    }
    emit SignalRecordUserOperation(QStringLiteral("0181"), QString(), QString());
}

void KVRFloodAnalysisDialog::SlotSuggest()
{
    // Text that is no number gives 0, and the division below needs a divisor other than 0.
    int frequency = m_pFrequencyEdit->text().toInt();
    if (frequency == 0)
        frequency = 1;
    // A tenth of the height range, divided by the frequency: ground from 480 to 520 at frequency
    // 20 gives 40 * 0.1 / 20 = 0.2 metres a tick, or about 200 ticks from bottom to top.
    m_pRiseBox->setValue((m_highest.z - m_lowest.z) * 0.1 / frequency);
    SetSliderRange();
    m_dWaterLevel = m_lowest.z;
    ShowWaterLevel();
}

void KVRFloodAnalysisDialog::SlotExtrudeValueChanged(int checkstate)
{
    EKC::EKGeometry* geometry = m_pWaterFeature ? m_pWaterFeature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    if (EKC::EKExtrudeStyle* extrude = geometry->GetExtrudeStyle())
        extrude->SetExtrudeType(checkstate == Qt::Checked ? 2 : 0);
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

void KVRFloodAnalysisDialog::SlotUpDownPerValueChanged(double)
{
}

void KVRFloodAnalysisDialog::SlotUpDateWater()
{
    if (!m_pWaterFeature)
        return;
    // This looks at the level the previous tick left. With the top at 520 and a rise of 0.1,
    // 519.95 goes to 520.05, and the tick after that finds it above the top. When looping, that
    // tick goes back to the lowest ground and still adds the rise.
    if (m_dWaterLevel > m_highest.z) {
        if (m_pLoopBox->isChecked())
            m_dWaterLevel = m_lowest.z;
        else
            m_pTimer->stop();
    }
    m_dWaterLevel += m_pRiseBox->value();
    EKC::EK3DAnalysis* analysis = m_pEngine && m_pEngine->scene ? m_pEngine->scene->Get3DAnalysis() : nullptr;
    // Has to follow the rise, because the flooded area shown belongs to the new level.
    if (analysis)
        analysis->FetchNoSourceFloodAnalyseResult(m_dWaterLevel, m_dFloodedArea, m_dRegionArea, m_highest, m_lowest);
    ShowWaterLevel();
    m_pFloodedAreaEdit->setText(AreaText(m_dFloodedArea));
    // The level may stand above the top, but the slider gets at most the highest ground, cut to
    // whole metres: with the top at 520, a level of 520.05 shows as 520.
    m_pSlider->setValue(static_cast<int>(m_dWaterLevel > m_highest.z ? m_highest.z : m_dWaterLevel));
    SetWaterAltitude(m_dWaterLevel);
}

// The timer stops before the water is removed, so no later tick works on a feature the layer has
// dropped. The flag covers the way back in through QDialog::closeEvent(), which may call reject().
void KVRFloodAnalysisDialog::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_pTimer->stop();
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    if (scene) {
        if (m_pWaterFeature) {
            scene->GetMemoryLayer()->RemoveFeatureByID(m_pWaterFeature->GetID());
            scene->ClearLastTrackPolygon();
        }
        scene->Refresh();
    }
    m_pWaterFeature = nullptr;
    // Resets the engine's mode and state and gives the interface back.
    accept();
}

void KVRFloodAnalysisDialog::closeEvent(QCloseEvent* event)
{
    Finish();
    QDialog::closeEvent(event);
}

// Goes through Finish() and not QDialog::reject(), so Escape also removes the water and ends with
// Accepted.
void KVRFloodAnalysisDialog::reject()
{
    Finish();
}

} // namespace KVR
