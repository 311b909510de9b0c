/*
 * Shows a camera view as editable fields and can fill them from the globe. The check box drives
 * SlotEnableControl, which switches the other controls and, when turned on, reads the camera
 * through SlotGetCurrentCameraScene. That slot hands the camera state to SetCameraValues, which a
 * caller can also use directly to show stored values.
 */
#include "widget/kvrcamerapositioninfo.h"

#include "engine/kvrengine.h"
#include "widget/kvrstylepagetool.h"

#include "ekcamerastate.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Whole degrees from -180 to 180.
const char* const kLongitudeExpression = "(^-?180$)|(^-?1[0-7]\\d$)|(^-?[1-9]\\d$)|(^-?[1-9]$)|^0$";
// -90 to 90 with up to ten decimals below 90.
const char* const kLatitudeExpression = "^-?(90|[1-8]?\\d(\\.\\d{1,10})?)$";

// A null expression leaves the field without a validator, so it takes any text.
QLineEdit* Field(QWidget* parent, const char* expression)
{
    auto* field = new QLineEdit(parent);
    if (expression)
        field->setValidator(
            new QRegExpValidator(QRegExp(QString::fromLatin1(expression), Qt::CaseSensitive), parent));
    return field;
}

// Fixed notation without an exponent: 116.5 becomes "116.5000000000".
QString TenDecimals(double value)
{
    return QString::number(value, 'f', 10);
}

} // namespace

KVRCameraPositionInfo::KVRCameraPositionInfo(KVREngine* engine, QWidget* parent)
    : QWidget(parent)
    , m_pEngine(engine)
{
    m_pUseCameraCheckBox = new QCheckBox(QStringLiteral("使用相机定位"), this);
    m_pLonEdit = Field(this, kLongitudeExpression);
    m_pLatEdit = Field(this, kLatitudeExpression);
    m_pAltitudeEdit = Field(this, nullptr);
    m_pViewHeightEdit = Field(this, nullptr);
    m_pHeadingEdit = Field(this, kLongitudeExpression);
    m_pTiltEdit = Field(this, nullptr);
    m_pAltitudeModeComboBox = KVRStylePageTool::CreateHeightModeBox(this);
    m_pCurrentViewButton = new QPushButton(QStringLiteral("获取当前场景状态"), this);
    m_pResetButton = new QPushButton(QStringLiteral("重置"), this);
    m_pCurrentViewButton->setMinimumHeight(19);
    m_pResetButton->setMinimumHeight(19);

    auto* grid = new QGridLayout;
    // The labels are plain literals read back as UTF-8, so the source has to be compiled with that
    // encoding.
    const std::pair<const char*, QLineEdit*> rows[] = {{"经度：", m_pLonEdit}, {"纬度：", m_pLatEdit},
        {"海拔：", m_pAltitudeEdit}, {"视高：", m_pViewHeightEdit}, {"偏北：", m_pHeadingEdit}, {"倾斜：", m_pTiltEdit}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0, Qt::AlignRight);
        // The row advances only here, after the label has used it, so label and field share one
        // row.
        grid->addWidget(field, row++, 1);
    }

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("高度模式："), this));
    modeRow->addWidget(m_pAltitudeModeComboBox);
    modeRow->addStretch();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_pCurrentViewButton);
    buttonRow->addWidget(m_pResetButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pUseCameraCheckBox);
    layout->addLayout(grid);
    layout->addLayout(modeRow);
    layout->addLayout(buttonRow);
    layout->addStretch();

    // stateChanged fires only on a real change: setting the box to the state it already has does
    // not refresh the fields.
    connect(m_pUseCameraCheckBox, &QCheckBox::stateChanged, this, &KVRCameraPositionInfo::SlotEnableControl);
    connect(m_pResetButton, &QPushButton::released, this, &KVRCameraPositionInfo::SlotReset);
    connect(m_pCurrentViewButton, &QPushButton::released, this, &KVRCameraPositionInfo::SlotGetCurrentCameraScene);
}

void KVRCameraPositionInfo::SetCameraValues(double longitude, double latitude, double altitude, double viewHeight,
    double heading, double tilt, int altitudeModeIndex)
{
    m_pLonEdit->setText(TenDecimals(longitude));
    m_pLatEdit->setText(TenDecimals(latitude));
    m_pAltitudeEdit->setText(TenDecimals(altitude));
    m_pViewHeightEdit->setText(TenDecimals(viewHeight));
    m_pHeadingEdit->setText(TenDecimals(heading));
    m_pTiltEdit->setText(TenDecimals(tilt));
    // The index is a position in the box, not a value looked up in it.
    m_pAltitudeModeComboBox->setCurrentIndex(altitudeModeIndex);
}

void KVRCameraPositionInfo::SlotEnableControl(int check)
{
    // The partly checked state changes nothing.
    if (check != Qt::Unchecked && check != Qt::Checked)
        return;
    const bool enabled = check == Qt::Checked;
    for (QWidget* widget : {static_cast<QWidget*>(m_pLonEdit), static_cast<QWidget*>(m_pLatEdit),
             static_cast<QWidget*>(m_pAltitudeEdit), static_cast<QWidget*>(m_pViewHeightEdit),
             static_cast<QWidget*>(m_pHeadingEdit), static_cast<QWidget*>(m_pTiltEdit),
             static_cast<QWidget*>(m_pAltitudeModeComboBox), static_cast<QWidget*>(m_pCurrentViewButton),
             static_cast<QWidget*>(m_pResetButton)})
        widget->setEnabled(enabled);
    // Checking the box overwrites all the fields with the current view if there is a camera. To
    // show stored values, check the box first and call SetCameraValues afterwards. Unchecking
    // keeps the texts.
    if (enabled)
        SlotGetCurrentCameraScene();
}

// Longitude, latitude, altitude and altitude mode stay as they are.
void KVRCameraPositionInfo::SlotReset()
{
    const QString zero = TenDecimals(0.0);
    m_pViewHeightEdit->setText(zero);
    m_pHeadingEdit->setText(zero);
    m_pTiltEdit->setText(zero);
}

void KVRCameraPositionInfo::SlotGetCurrentCameraScene()
{
    // Without an engine, a scene or a camera the fields keep their contents.
    EKC::EKSphereCamera* camera = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetSphereCamera() : nullptr;
    if (!camera)
        return;
    EKC::EKCameraState state;
    camera->GetCameraState(state);
    // The camera's distance fills the view height field. The altitude mode is used directly as the
    // box index, so the order of the box's entries has to match the state's mode numbers.
    SetCameraValues(state.m_dLongitude, state.m_dLatitude, state.m_dAltitude, state.m_dDistance, state.m_dHeading,
        state.m_dTilt, state.m_nAltitudeMode);
}

} // namespace KVR
