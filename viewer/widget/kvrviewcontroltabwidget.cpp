/*
 * Builds the tab's button groups and runs the camera, lock and dialog actions behind them. The
 * three fixed views share JumpCamera, which reads the present camera state, lets a small function
 * overwrite a few fields and jumps to the result. The lock and both dialogs work on the engine,
 * which is null until SetEngine has run, so these actions test it and do nothing without it. What
 * the user did is reported through SignalRecordUserOperation with a four-digit code, posted here
 * or forwarded from the picture dialog.
 */
#include "widget/kvrviewcontroltabwidget.h"

#include "dialog/kvroutputhighpicture.h"
#include "dialog/kvrterrainstretchdialog.h"
#include "ekcamerastate.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"
#include "engine/kvrengine.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrstyledribbonbutton.h"

namespace KVR {

namespace {

// setWindowFlags replaces the whole set of flags, so both dialogs opened here get exactly these,
// whatever their constructors chose.
const Qt::WindowFlags kToolDialogFlags(0x8000007);

// The lock button's look once toggled: the icon shows what a click will do.
QString LockStyleSheet(const QString& strIcon)
{
    // The single arg() call fills both %1 places, so the normal and the pressed look share one
    // picture.
    return QStringLiteral("QToolButton{background:url(%1) top center no-repeat;border:0px;padding-top: 26px;"
                          "margin-top:3px;}QToolButton:hover{background-color:#c4c4c4;}QToolButton:pressed{"
                          "background:#c4c4c4 url(%1)top center no-repeat;}")
        .arg(RibbonIconPath(strIcon));
}

} // namespace

KVRViewControlTabWidget::KVRViewControlTabWidget(QWidget* pOwner)
    : m_pFullScreenButton(CreateStyledRibbonButton(QStringLiteral("地图全屏"), QStringLiteral("view/fullscreen.png"),
                                                   QStringLiteral("地图全屏显示，按ESC键退出全屏")))
    , m_pSidebarButton(CreateStyledRibbonButton(QStringLiteral("侧栏"), QStringLiteral("view/sidebar.png"),
                                                QStringLiteral("控制左侧数据窗口栏的显示与隐藏")))
    , m_pOwner(pOwner)
    , m_pLockVerticalViewButton(CreateStyledRibbonButton(QStringLiteral("锁定垂直视角"),
                                                         QStringLiteral("view/lockverticalview.png"),
                                                         QStringLiteral("垂直锁定，始终保持垂直视角浏览")))
{
    auto* angleGroup = new KVRRibbonTabGroupWidget(QStringLiteral("视图角度"));
    angleGroup->AddButton(m_pFullScreenButton);
    // The table strings are narrow literals, hence the fromUtf8 calls below; a plain Latin-1
    // conversion would garble the Chinese text.
    struct Row
    {
        const char* text;
        const char* icon;
        const char* toolTip;
        void (KVRViewControlTabWidget::*slot)();
    };
    auto addButton = [this](KVRRibbonTabGroupWidget* group, const Row& row) {
        KVRRibbonButton* button = CreateStyledRibbonButton(
            QString::fromUtf8(row.text), QString::fromUtf8(row.icon), QString::fromUtf8(row.toolTip));
        connect(button, &QToolButton::released, this, row.slot);
        group->AddButton(button);
    };
    addButton(angleGroup, {"全球视图", "view/fullworld.png", "在视角内显示全球", &KVRViewControlTabWidget::SlotFullWorldView});
    addButton(angleGroup,
              {"正北方向", "view/northview.png", "调整当前视角为正北方向", &KVRViewControlTabWidget::SlotNorthView});
    addButton(angleGroup,
              {"垂直视角", "view/verticalview.png", "调整当前视角为垂直视角", &KVRViewControlTabWidget::SlotVerticalView});
    // A held-down button also reports a release when the interface is disabled under it.
    connect(m_pLockVerticalViewButton, &QToolButton::released, this, [this] {
        // SlotLockVerticalView inverts the lock, so a stray release would flip it instead of being
        // harmless.
        if (m_pLockVerticalViewButton->isEnabled())
            SlotLockVerticalView();
    });
    angleGroup->AddButton(m_pLockVerticalViewButton);
    addButton(angleGroup, {"地形夸张", "view/terrainstretch.png",
                           "设置更大倍数以显示更夸张的地形起伏效果。设置0-1之间的数值可以压缩地形起伏效果",
                           &KVRViewControlTabWidget::SlotTerrainStretchDialog});

    auto* sidebarGroup = new KVRRibbonTabGroupWidget(QStringLiteral("侧栏"));
    sidebarGroup->AddButton(m_pSidebarButton);

    auto* pictureGroup = new KVRRibbonTabGroupWidget(QStringLiteral("截屏"));
    addButton(pictureGroup, {" 高清截屏 ", "operate/highqualityimage.png", "把当前地图输出高分辨率的图片",
                             &KVRViewControlTabWidget::SlotShowOutputHighPicDialog});

    AddGroup(angleGroup);
    AddGroup(sidebarGroup);
    AddGroup(pictureGroup);
    FinishGroups();
}

// The change function works on a full copy of the current state, so whatever it leaves alone keeps
// the value the camera has now. Without an engine or a scene there is neither a jump nor a record.
void KVRViewControlTabWidget::JumpCamera(const std::function<void(EKC::EKCameraState&)>& change, const char* record)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKSphereCamera* camera = m_pEngine->scene->GetSphereCamera();
    EKC::EKCameraState state;
    camera->GetCameraState(state);
    change(state);
    camera->JumpTo(state, true);
    emit SignalRecordUserOperation(QString::fromLatin1(record), QString(), QString());
}

// Fixes the position, distance, tilt and heading outright, so the result does not depend on where
// the camera was; only the altitude mode is carried over as read.
void KVRViewControlTabWidget::SlotFullWorldView()
{
    JumpCamera(
        [](EKC::EKCameraState& state) {
            state.m_dLongitude = 116.3;
            state.m_dLatitude = 39.9;
            state.m_dAltitude = 0.0;
            state.m_dDistance = 20598959.0;
            state.m_dTilt = 0.0;
            state.m_dHeading = 0.0;
        },
        "0139");
}

// Turns the heading to 0 and keeps longitude, latitude, distance and tilt: a camera at heading 135
// and tilt 40 ends at heading 0 and tilt 40.
void KVRViewControlTabWidget::SlotNorthView()
{
    JumpCamera(
        [](EKC::EKCameraState& state) {
            state.m_dAltitude = 0.0;
            state.m_dHeading = 0.0;
            state.m_nAltitudeMode = 1;
        },
        "0140");
}

// The counterpart of SlotNorthView: tilt goes to 0 and the heading stays, so heading 135 with tilt
// 40 becomes heading 135 with tilt 0.
void KVRViewControlTabWidget::SlotVerticalView()
{
    JumpCamera(
        [](EKC::EKCameraState& state) {
            state.m_dAltitude = 0.0;
            state.m_dTilt = 0.0;
            state.m_nAltitudeMode = 1;
        },
        "0141");
}

void KVRViewControlTabWidget::SlotLockVerticalView()
{
    if (!m_pEngine)
        return;
    // The code is picked from the state before the toggle: an unlocked view posts 0142 and is then
    // locked. Posting after the update would swap the two codes.
    emit SignalRecordUserOperation(QString::fromLatin1(m_pEngine->lockVerticalView ? "0143" : "0142"), QString(),
                                   QString());
    UpdateLockVerticalViewButton();
}

// Each call flips the flag, so it must not be used merely to refresh the button, and a caller must
// not set the flag itself beforehand.
void KVRViewControlTabWidget::UpdateLockVerticalViewButton()
{
    if (!m_pEngine)
        return;
    m_pEngine->lockVerticalView = !m_pEngine->lockVerticalView;
    const bool locked = m_pEngine->lockVerticalView;
    m_pLockVerticalViewButton->setText(locked ? QStringLiteral("解除视角锁定") : QStringLiteral("锁定垂直视角"));
    // Qt has already cleared the down state when it emits released, so it is set again here to
    // keep the pressed look while the lock is on.
    m_pLockVerticalViewButton->setDown(locked);
    m_pLockVerticalViewButton->setStyleSheet(
        LockStyleSheet(locked ? QStringLiteral("view/verticalview.png") : QStringLiteral("view/lockverticalview.png")));
}

void KVRViewControlTabWidget::SlotTerrainStretchDialog()
{
    if (!m_pEngine)
        return;
    // Deletes itself when closed.
    auto* dialog = new KVRTerrainStretchDialog(this);
    dialog->setWindowFlags(kToolDialogFlags);
    dialog->setFixedSize(200, 135);
    dialog->SetEngine(m_pEngine);
    // exec() blocks until the dialog closes, so rendering is paused for just that time and resumes
    // whatever the dialog's result; the record is likewise posted however it was closed.
    m_pEngine->SetRenderPaused(true);
    dialog->exec();
    m_pEngine->SetRenderPaused(false);
    emit SignalRecordUserOperation(QStringLiteral("0144"), QString(), QString());
}

void KVRViewControlTabWidget::SlotShowOutputHighPicDialog()
{
    if (!m_pEngine)
        return;
    auto* dialog = new KVROutputHighPicture(m_pEngine, this);
    // The signal is passed straight on, so the dialog decides when a record is due and this slot
    // posts none of its own.
    connect(dialog, &KVROutputHighPicture::SignalRecordUserOperation, this,
            &KVRViewControlTabWidget::SignalRecordUserOperation);
    dialog->setWindowFlags(kToolDialogFlags);
    dialog->exec();
}

} // namespace KVR
