/*
 * Applies each option to the running scene, window, globals or tile cache as soon as its control
 * changes, and stores most of them by key through m_pModel; there is no confirming button. The
 * constructor builds the widgets, connects them and then fills them from the engine, in that
 * order. Check boxes share StoreCheck, and radio ids are translated to engine modes by small
 * tables. A new cache path and the full reset can end by closing the windows and starting the
 * program again from a ProgramLaunch taken beforehand. The engine, its scene and its window must
 * exist when the dialog is built.
 */
#include "dialog/kvroptionssetdialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvruseroptionsetmodel.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrprocesslauncher.h"
#include "tool/kvruserconfigdbtool.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrradiobutton.h"
#include "window/kvrglobals.h"

#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudpanel.h"
#include "ekrawdatatypecachemanager.h"
#include "ekruler.h"
#include "ekscenehud.h"
#include "ekscenerenderers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <unistd.h>

#include <cmath>

using namespace EKC;

namespace KVR {
namespace {

// The running program as it was started, to start it again after the windows have closed.
struct ProgramLaunch
{
    // These initialisers read the application's state at the moment the object is created, so
    // create it before closing the windows. mid(1) drops the program name, which StartDetached
    // receives separately: started with one file name, arguments holds just that name.
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString folder = QDir::currentPath();

    void Start() const { KVRProcessLauncher::StartDetached(program, arguments, folder); }
};

// Any state but unchecked counts as on.
bool IsOn(const QCheckBox* box)
{
    return box->checkState() != Qt::Unchecked;
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Up to six significant digits without trailing zeros: 2.0 gives "2" and 1.46484375 gives
// "1.46484". From a million upwards the text turns to exponent form, 1234567 giving "1.23457e+06".
QString ShortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QLabel* SectionLabel(const QString& text)
{
    return new KVRLabel(text);
}

// Tests the effective user id, the one that decides file access, so a process raised to root after
// login counts as elevated too.
bool IsElevatedProcess()
{
    return geteuid() == 0;
}

// Radio id -> status-bar mode; the index is the id.
const int kLonLatModes[] = {2, 0, 1, 3};
// Radio id -> distance mode; modes 1 and 2 show as the first radio.
const int kDistanceModes[] = {0, 3, 4};

} // namespace

KVROptionsSetDialog::KVROptionsSetDialog(KVREngine* engine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(engine)
    , m_pModel(std::make_unique<KVRUserOptionSetModel>())
    , m_strCachePath(QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr()))
{
    // A null argument installs the default check, so both functions are in place before the
    // buttons can call them.
    SetElevationCheck(nullptr);
    SetHostsRepair(nullptr);
    BuildLayout();
    ConnectSignals();
    // Must follow ConnectSignals: setting the slider emits valueChanged, and that slot is what
    // fills the read-only terrain field.
    LoadEngineState();
    resize(584, 564);
    setWindowTitle(QStringLiteral("选项设置"));
}

// Defaulted here, where KVRUserOptionSetModel is a complete type, which deleting m_pModel
// requires.
KVROptionsSetDialog::~KVROptionsSetDialog() = default;

// Replaces the test for administrator rights; null brings back the effective-user check.
// m_isElevated therefore has something to call at any time after construction, and
// SlotModifyGoogleAddress calls it untested.
void KVROptionsSetDialog::SetElevationCheck(SystemCheck check)
{
    m_isElevated = check ? std::move(check) : SystemCheck(&IsElevatedProcess);
}

// Follows the same rule as SetElevationCheck, with KVRFileTool::ModifyHostsFile as the default.
// The function returns true on success.
void KVROptionsSetDialog::SetHostsRepair(SystemCheck repair)
{
    m_modifyHosts = repair ? std::move(repair) : SystemCheck(&KVRFileTool::ModifyHostsFile);
}

// Looks the mode up by radio id: id 0 gives mode 2 and id 1 gives mode 0. An id outside 0 to 3 is
// returned unchanged.
int KVROptionsSetDialog::LonLatModeOfId(int id)
{
    return id >= 0 && id < 4 ? kLonLatModes[id] : id;
}

// Inverse of LonLatModeOfId by search: mode 2 is found at index 0. An unknown mode gives -1, which
// LoadEngineState turns into no radio being checked. The bound 4 is the length of kLonLatModes and
// must grow with it.
int KVROptionsSetDialog::LonLatIdOfMode(int mode)
{
    for (int id = 0; id < 4; ++id)
        if (kLonLatModes[id] == mode)
            return id;
    return -1;
}

// Id 1 gives mode 3 and id 2 gives mode 4; an id outside 0 to 2 is returned unchanged.
int KVROptionsSetDialog::DistanceModeOfId(int id)
{
    return id >= 0 && id < 3 ? kDistanceModes[id] : id;
}

// Not an exact inverse of DistanceModeOfId: modes 0, 1 and 2 all show as id 0, while id 0 gives
// back mode 0. Releasing the first radio therefore replaces mode 1 or 2 with 0.
int KVROptionsSetDialog::DistanceIdOfMode(int mode)
{
    switch (mode) {
    case 0:
    case 1:
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

// Only creates and arranges the widgets, without values or connections. ConnectSignals and
// LoadEngineState dereference the members set here, so this has to run first.
void KVROptionsSetDialog::BuildLayout()
{
    auto* pMain = new QVBoxLayout();
    pMain->setSpacing(3);
    pMain->setContentsMargins(15, 10, 15, 15);

    // Display switches, three a row.
    m_pAtmosphere = new KVRCheckBox(QStringLiteral("大气层"));
    m_pSunRender = new KVRCheckBox(QStringLiteral("太阳"));
    m_pStarsRender = new KVRCheckBox(QStringLiteral("星空"));
    m_pLatLonGrid = new KVRCheckBox(QStringLiteral("经纬网格"));
    m_pStatusBar = new KVRCheckBox(QStringLiteral("底部坐标栏"));
    m_pControlPlane = new KVRCheckBox(QStringLiteral("导航面板"));
    m_pScalerControl = new KVRCheckBox(QStringLiteral("比例尺"));
    m_pAntialiasing = new KVRCheckBox(QStringLiteral("反走样"));
    m_pHudPanelToolBar = new KVRCheckBox(QStringLiteral("工具栏"));
    auto* pViewGrid = new QGridLayout();
    KVRCheckBox* const viewBoxes[] = {m_pAtmosphere, m_pSunRender, m_pStarsRender, m_pLatLonGrid, m_pStatusBar,
        m_pControlPlane, m_pScalerControl, m_pAntialiasing, m_pHudPanelToolBar};
    // Box i goes to row i / 3 and column i % 3: the status bar box, i = 4, lands in row 1, column
    // 1. The bound 9 must match the length of viewBoxes.
    for (int i = 0; i < 9; ++i)
        pViewGrid->addWidget(viewBoxes[i], i / 3, i % 3, Qt::AlignLeft | Qt::AlignVCenter);
    auto* pViewBox = new QGroupBox();
    pViewBox->setLayout(pViewGrid);
    pMain->addWidget(SectionLabel(QStringLiteral("  界面效果")));
    pMain->addWidget(pViewBox);

    // Coordinate style, distance and area units: one exclusive group each.
    auto column = [this](QButtonGroup*& group, const QStringList& texts) {
        // The group is passed by reference, so this line sets the member itself, such as
        // m_pLonLatGroup.
        group = new QButtonGroup(this);
        group->setExclusive(true);
        auto* pColumn = new QVBoxLayout();
        for (int id = 0; id < texts.size(); ++id) {
            auto* pRadio = new KVRRadioButton(texts.at(id));
            // The id is the position in the text list and is what the change slots receive, so the
            // order of the texts is tied to kLonLatModes and kDistanceModes.
            group->addButton(pRadio, id);
            pColumn->addWidget(pRadio);
        }
        pColumn->addStretch();
        return pColumn;
    };
    auto* pUnitRow = new QHBoxLayout();
    pUnitRow->addLayout(column(m_pLonLatGroup,
        {QStringLiteral("小数格式"), QStringLiteral("度分秒格式"), QStringLiteral("度、十进制分"),
            QStringLiteral("通用横轴墨卡托")}));
    pUnitRow->addLayout(
        column(m_pDistanceGroup, {QStringLiteral("米（千米）"), QStringLiteral("英里"), QStringLiteral("尺（丈）")}));
    // Area ids reach the ruler without a table, so these texts must stay in the order of the
    // ruler's own unit modes.
    pUnitRow->addLayout(
        column(m_pAreaGroup, {QStringLiteral("平方米（千米）"), QStringLiteral("亩"), QStringLiteral("公顷")}));
    auto* pUnitBox = new QGroupBox();
    pUnitBox->setLayout(pUnitRow);
    // One label heads all three columns; the runs of spaces put each part above its column.
    pMain->addWidget(SectionLabel(QStringLiteral("  显示经度/纬度样式                  距离测量单位"
                                                 "                          面积测量单位")));
    pMain->addWidget(pUnitBox);

    // Editing behaviours and automatic backup.
    m_pEditSnapObject = new KVRCheckBox(QStringLiteral("绘制时捕捉到模型"));
    m_pMouseOverHighlight = new KVRCheckBox(QStringLiteral("鼠标悬浮时对象高亮"));
    m_pAutoBackup = new KVRCheckBox(QStringLiteral("自动备份"));
    auto* pEditRow = new QHBoxLayout();
    for (KVRCheckBox* box : {m_pEditSnapObject, m_pMouseOverHighlight, m_pAutoBackup})
        pEditRow->addWidget(box, 0, Qt::AlignVCenter);
    auto* pEditBox = new QGroupBox();
    pEditBox->setLayout(pEditRow);
    pMain->addWidget(SectionLabel(QStringLiteral("  操作设置")));
    pMain->addWidget(pEditBox);

    // Terrain exaggeration: the slider holds tenths.
    m_pTerrainSlider = new QSlider(Qt::Horizontal);
    // Gives exaggerations from 0.1 to 10.0; zero cannot be chosen.
    m_pTerrainSlider->setRange(1, 100);
    m_pTerrainEdit = new KVREnteredLineEdit();
    m_pTerrainEdit->setReadOnly(true);
    m_pTerrainEdit->setFixedWidth(60);
    auto* pTerrainRow = new QHBoxLayout();
    pTerrainRow->addWidget(m_pTerrainSlider);
    pTerrainRow->addWidget(m_pTerrainEdit);
    auto* pTerrainBox = new QGroupBox();
    pTerrainBox->setLayout(pTerrainRow);
    pMain->addWidget(SectionLabel(QStringLiteral("  地形夸张倍数")));
    pMain->addWidget(pTerrainBox);

    // Tile cache.
    m_pCachePathEdit = new KVREnteredLineEdit();
    // Display only: the path changes through the folder dialog that the button beside it opens.
    m_pCachePathEdit->setEnabled(false);
    m_pCachePathButton = new KVRPushButton(QStringLiteral("..."));
    m_pCacheSizeEdit = new KVREnteredLineEdit();
    m_pClearCacheButton = new KVRPushButton(QStringLiteral("清除缓存"));
    auto* pCacheGrid = new QGridLayout();
    pCacheGrid->addWidget(new KVRLabel(QStringLiteral("缓存路径：")), 0, 0);
    pCacheGrid->addWidget(m_pCachePathEdit, 0, 1, 1, 2);
    pCacheGrid->addWidget(m_pCachePathButton, 0, 3);
    pCacheGrid->addWidget(new KVRLabel(QStringLiteral("缓存大小：")), 1, 0);
    pCacheGrid->addWidget(m_pCacheSizeEdit, 1, 1);
    pCacheGrid->addWidget(new KVRLabel(QStringLiteral("GB")), 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    pCacheGrid->addWidget(m_pClearCacheButton, 1, 3);
    auto* pCacheBox = new QGroupBox();
    pCacheBox->setLayout(pCacheGrid);
    pMain->addWidget(SectionLabel(QStringLiteral("  缓存设置")));
    pMain->addWidget(pCacheBox);

    // Labels.
    m_pDistanceEdit = new KVREnteredLineEdit();
    auto* pLabelRow = new QHBoxLayout();
    pLabelRow->addWidget(new KVRLabel(QStringLiteral("最大可见距离:")));
    pLabelRow->addWidget(m_pDistanceEdit);
    pLabelRow->addWidget(new KVRLabel(QStringLiteral("m")));
    auto* pLabelBox = new QGroupBox();
    pLabelBox->setLayout(pLabelRow);
    pMain->addWidget(SectionLabel(QStringLiteral("  标签设置")));
    pMain->addWidget(pLabelBox);

    m_pHostsButton = new KVRPushButton(QStringLiteral("  修复谷歌数据访问  "));
    m_pResetButton = new KVRPushButton(QStringLiteral("一键重置"));
    m_pResetButton->setObjectName(QStringLiteral("OptionSetButton"));
    m_pResetButton->setDefault(true);
    auto* pButtonRow = new QHBoxLayout();
    pButtonRow->addWidget(m_pHostsButton);
    pButtonRow->addStretch();
    pButtonRow->addWidget(m_pResetButton);
    pMain->addLayout(pButtonRow);

    AddContentLayout(pMain);
}

// The check boxes and radio groups use signals that come from a click, so setChecked in
// LoadEngineState does not trigger their slots. valueChanged and textChanged also fire for changes
// made by code, so loading does run the terrain and cache size slots.
void KVROptionsSetDialog::ConnectSignals()
{
    // Pairs each check box with its slot. A new box needs a row here and one in the table of
    // LoadEngineState.
    const std::pair<KVRCheckBox*, void (KVROptionsSetDialog::*)()> checks[] = {
        {m_pControlPlane, &KVROptionsSetDialog::SlotControlPlaneCheckChanged},
        {m_pAtmosphere, &KVROptionsSetDialog::SlotAtmosphereCheckChanged},
        {m_pSunRender, &KVROptionsSetDialog::SlotSunRenderCheckChanged},
        {m_pStarsRender, &KVROptionsSetDialog::SlotStarsRenderCheckChanged},
        {m_pLatLonGrid, &KVROptionsSetDialog::SlotLatLonGridCheckChanged},
        {m_pStatusBar, &KVROptionsSetDialog::SlotStatusBarCheckChanged},
        {m_pScalerControl, &KVROptionsSetDialog::SlotScalerControlCheckChanged},
        {m_pAntialiasing, &KVROptionsSetDialog::SlotAntialiasingCheckChanged},
        {m_pHudPanelToolBar, &KVROptionsSetDialog::SlotHudPanelToolBarCheckChanged},
        {m_pEditSnapObject, &KVROptionsSetDialog::SlotEditSnapObjectCheckChanged},
        {m_pMouseOverHighlight, &KVROptionsSetDialog::SlotMouseOverHighlightCheckChanged},
        {m_pAutoBackup, &KVROptionsSetDialog::SlotAutoBackupCheckChanged},
    };
    // clicked carries a checked flag, but the slots take no argument and read the box again
    // through IsOn.
    for (const auto& check : checks)
        connect(check.first, &QAbstractButton::clicked, this, check.second);

    connect(m_pLonLatGroup, &QButtonGroup::idReleased, this, &KVROptionsSetDialog::SlotStatusBarLonLatChanged);
    connect(m_pDistanceGroup, &QButtonGroup::idReleased, this, &KVROptionsSetDialog::SlotRulerDistanceUnitChanged);
    connect(m_pAreaGroup, &QButtonGroup::idReleased, this, &KVROptionsSetDialog::SlotRulerAreaUnitChanged);
    connect(m_pTerrainSlider, &QSlider::valueChanged, this, &KVROptionsSetDialog::SlotSetTerrainStretchValueLineEdit);
    connect(m_pCachePathButton, &QPushButton::released, this, &KVROptionsSetDialog::SlotSelectCachePath);
    connect(m_pCacheSizeEdit, &QLineEdit::textChanged, this, &KVROptionsSetDialog::SlotCacheSizeChanged);
    connect(m_pClearCacheButton, &QPushButton::released, this, &KVROptionsSetDialog::SlotClearCache);
    connect(m_pResetButton, &QPushButton::released, this, &KVROptionsSetDialog::SlotDefaultOptionsSet);
    connect(m_pHostsButton, &QPushButton::released, this, &KVROptionsSetDialog::SlotModifyGoogleAddress);
    // Uses editingFinished because the slot answers bad input with a message; on textChanged that
    // message would appear while the field is still being retyped.
    connect(m_pDistanceEdit, &QLineEdit::editingFinished, this, &KVROptionsSetDialog::SlotVisibleDistanceChanged);
}

// Fills the controls from the live engine and globals, not from the stored options, so the dialog
// shows what is in force now.
void KVROptionsSetDialog::LoadEngineState()
{
    EKGlobe3DScene* pScene = m_pEngine->scene;
    EKRenderArgs* pArgs = pScene->GetRenderArgs();
    EK3DWindow* pWindow = m_pEngine->window;

    // hudToolBar may be null and then shows as off. The highlight box is on only when both window
    // flags are set, the pair that its slot writes together.
    const std::pair<KVRCheckBox*, bool> states[] = {
        {m_pAtmosphere, pScene->GetAtmosphere()->IsVisible()},
        {m_pSunRender, pScene->GetSunRenderer()->IsVisible()},
        {m_pStarsRender, pScene->GetStarsRenderer()->IsVisible()},
        {m_pLatLonGrid, pScene->GetLatLonGrid()->IsVisible()},
        {m_pStatusBar, pScene->GetStatusBar()->IsVisible()},
        {m_pControlPlane, pScene->GetControlPanel()->IsVisible()},
        {m_pScalerControl, pScene->GetScalerControl()->IsVisible()},
        {m_pAntialiasing, pArgs->IsAntialiasing()},
        {m_pHudPanelToolBar, m_pEngine->hudToolBar && m_pEngine->hudToolBar->IsVisible()},
        {m_pEditSnapObject, pArgs->m_bObjectSnap != 0},
        {m_pMouseOverHighlight, pWindow->GetFeatureMouseOverHighlight() && pWindow->GetFeatureMouseOverEnable()},
        {m_pAutoBackup, g_bAutoBackup},
    };
    for (const auto& state : states)
        state.first->setChecked(state.second);

    // button() returns null for an id that no radio has, such as -1 for an unknown mode; the group
    // then keeps its state.
    auto check = [](QButtonGroup* group, int id) {
        if (QAbstractButton* pButton = group->button(id))
            pButton->setChecked(true);
    };
    check(m_pLonLatGroup, LonLatIdOfMode(pScene->GetStatusBar()->GetLonLatShowMode()));
    check(m_pDistanceGroup, DistanceIdOfMode(pScene->GetRulerDistance()->GetUnitMode()));
    check(m_pAreaGroup, pScene->GetRulerArea()->GetUnitMode());

    m_strCachePath = QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr());
    m_pCachePathEdit->setText(m_strCachePath);
    // The manager's limit is 1024 times the number shown: 2048 appears as "2".
    // SlotCacheSizeChanged multiplies by 1024 on the way back.
    m_pCacheSizeEdit->setText(ShortNumber(m_gRawDataTypeCacheManager.GetCacheMaxSize(0) / 1024.0));
    // An exaggeration of 1.5 puts the slider at 15. Rounding comes before the cast because the
    // cast alone would cut a product such as 11.9999 down to 11.
    m_pTerrainSlider->setValue(static_cast<int>(std::round(pArgs->GetTerrainExaggerate() * 10.0)));
    m_pDistanceEdit->setText(ShortNumber(g_dMaxVisibleDistance));
}

// Stores "1" or "0" under the key and returns the same state, so a caller can apply exactly the
// value that was stored.
bool KVROptionsSetDialog::StoreCheck(KVRCheckBox* box, const QString& key)
{
    const bool on = IsOn(box);
    m_pModel->UpdateUserOptionsSet(key, FlagText(on));
    return on;
}

void KVROptionsSetDialog::RefreshWindow()
{
    m_pEngine->window->Refresh();
}

// Shared path of the visibility switches: show or hide the object, redraw, store. A null object
// skips only the first step, so the choice is still stored when there is nothing to show.
void KVROptionsSetDialog::ApplyVisibility(KVRCheckBox* box, const QString& key, EKRenderer* object)
{
    if (object)
        object->SetVisible(IsOn(box));
    RefreshWindow();
    StoreCheck(box, key);
}

// The visibility slots differ only in box, key and object. The key is the name the value is stored
// under, so renaming one would leave earlier stored values behind.
void KVROptionsSetDialog::SlotAtmosphereCheckChanged()
{
    ApplyVisibility(m_pAtmosphere, QStringLiteral("Atmosphere"), m_pEngine->scene->GetAtmosphere());
}

void KVROptionsSetDialog::SlotSunRenderCheckChanged()
{
    ApplyVisibility(m_pSunRender, QStringLiteral("SunRender"), m_pEngine->scene->GetSunRenderer());
}

void KVROptionsSetDialog::SlotStarsRenderCheckChanged()
{
    ApplyVisibility(m_pStarsRender, QStringLiteral("StarsRender"), m_pEngine->scene->GetStarsRenderer());
}

void KVROptionsSetDialog::SlotLatLonGridCheckChanged()
{
    ApplyVisibility(m_pLatLonGrid, QStringLiteral("LatLonGrid"), m_pEngine->scene->GetLatLonGrid());
}

void KVROptionsSetDialog::SlotStatusBarCheckChanged()
{
    ApplyVisibility(m_pStatusBar, QStringLiteral("StatusBar"), m_pEngine->scene->GetStatusBar());
}

void KVROptionsSetDialog::SlotControlPlaneCheckChanged()
{
    ApplyVisibility(m_pControlPlane, QStringLiteral("ControlPlane"), m_pEngine->scene->GetControlPanel());
}

void KVROptionsSetDialog::SlotScalerControlCheckChanged()
{
    ApplyVisibility(m_pScalerControl, QStringLiteral("ScalerControl"), m_pEngine->scene->GetScalerControl());
}

void KVROptionsSetDialog::SlotHudPanelToolBarCheckChanged()
{
    // The tool bar belongs to the engine rather than the scene and may be null, which
    // ApplyVisibility allows for.
    ApplyVisibility(m_pHudPanelToolBar, QStringLiteral("HudPanelToolBar"), m_pEngine->hudToolBar);
}

// Antialiasing is a render argument, not an object with a visibility, so the steps of
// ApplyVisibility are written out here.
void KVROptionsSetDialog::SlotAntialiasingCheckChanged()
{
    m_pEngine->scene->GetRenderArgs()->SetAntialiasing(IsOn(m_pAntialiasing));
    RefreshWindow();
    StoreCheck(m_pAntialiasing, QStringLiteral("Antialiasing"));
}

void KVROptionsSetDialog::SlotEditSnapObjectCheckChanged()
{
    // Written as 1 or 0 and read back in LoadEngineState by comparing with 0.
    m_pEngine->scene->GetRenderArgs()->m_bObjectSnap = IsOn(m_pEditSnapObject) ? 1 : 0;
    RefreshWindow();
    StoreCheck(m_pEditSnapObject, QStringLiteral("EditSnapObject"));
}

void KVROptionsSetDialog::SlotMouseOverHighlightCheckChanged()
{
    const bool on = IsOn(m_pMouseOverHighlight);
    // Both flags have to change together: LoadEngineState shows the box as checked only when both
    // are on.
    m_pEngine->window->SetFeatureMouseOverHighlight(on);
    m_pEngine->window->SetFeatureMouseOverEnable(on);
    RefreshWindow();
    StoreCheck(m_pMouseOverHighlight, QStringLiteral("MouseOverHighlight"));
}

void KVROptionsSetDialog::SlotAutoBackupCheckChanged()
{
    // Takes the state StoreCheck returns, so the global and the stored text agree. Nothing in the
    // scene changes, hence no refresh.
    g_bAutoBackup = StoreCheck(m_pAutoBackup, QStringLiteral("AutoBackup"));
}

// The argument is a radio id, not a mode. The mode is what gets applied and stored: the first
// radio, id 0, sets and stores 2.
void KVROptionsSetDialog::SlotStatusBarLonLatChanged(int statusbar)
{
    const int mode = LonLatModeOfId(statusbar);
    m_pEngine->scene->GetStatusBar()->SetLonLatShowMode(mode);
    RefreshWindow();
    m_pModel->UpdateUserOptionsSet(QStringLiteral("StatusBarLonLatShowMode"), QString::number(mode));
}

// The argument is a radio id; id 1 sets and stores mode 3. LoadEngineState goes the other way
// through DistanceIdOfMode.
void KVROptionsSetDialog::SlotRulerDistanceUnitChanged(int distanceUnit)
{
    const int mode = DistanceModeOfId(distanceUnit);
    m_pEngine->scene->GetRulerDistance()->SetUnitMode(mode);
    RefreshWindow();
    m_pModel->UpdateUserOptionsSet(QStringLiteral("RulerDistanceUnitMode"), QString::number(mode));
}

// Here the radio id is the ruler's unit mode, so it is applied and stored without conversion.
void KVROptionsSetDialog::SlotRulerAreaUnitChanged(int areaUnit)
{
    m_pEngine->scene->GetRulerArea()->SetUnitMode(areaUnit);
    RefreshWindow();
    m_pModel->UpdateUserOptionsSet(QStringLiteral("RulerAreaUnitMode"), QString::number(areaUnit));
}

// Runs for each slider change, by the user or by LoadEngineState. Position 15 shows "1.5" and
// applies 1.5; position 100 shows "10" instead of "10.0". The value goes to the scene only and is
// not stored.
void KVROptionsSetDialog::SlotSetTerrainStretchValueLineEdit(int StretchValue)
{
    const double exaggeration = StretchValue / 10.0;
    m_pTerrainEdit->setText(StretchValue == 100 ? QStringLiteral("10") : QString::number(exaggeration, 'f', 1));
    m_pEngine->scene->GetRenderArgs()->SetTerrainExaggerate(exaggeration);
    RefreshWindow();
}

void KVROptionsSetDialog::SlotSelectCachePath()
{
    const QString folder = KVRPrompt::GetExistingDirectory(
        this, QStringLiteral("选择缓存路径"), GetLastOpenFilePath(), QFileDialog::ShowDirsOnly);
    // An empty result means the folder dialog was cancelled; the old path stays in force.
    if (folder.isEmpty())
        return;
    // The path is kept with a trailing slash: choosing /data/tiles gives /data/tiles/.
    m_strCachePath = folder + "/";
    m_pCachePathEdit->setText(m_strCachePath);
    // The path is set and stored before the question about restarting, so answering with a later
    // restart still keeps it.
    EKFile::m_strAppCachePath = EKString(m_strCachePath.toLocal8Bit().constData());
    m_pModel->UpdateUserOptionsSet(QStringLiteral("CachePath"), m_strCachePath);

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("缓存路径的设置需要重新启动程序!"),
        QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("马上重启"));
    box.button(QMessageBox::No)->setText(QStringLiteral("稍后重启"));
    // Any result other than the Yes button, null included, counts as restarting later.
    if (KVRPrompt::Exec(box) != box.button(QMessageBox::Yes))
        return;
    // Taken before the windows close and started after, so the new instance gets the same program,
    // arguments and working folder.
    const ProgramLaunch launch;
    QApplication::closeAllWindows();
    launch.Start();
}

// Runs on each edit, so typing 12 applies 1 and then 12. Rejected text changes nothing: the last
// usable size stays in force and stored.
void KVROptionsSetDialog::SlotCacheSizeChanged(QString val)
{
    // Only a usable size counts: an empty or half-typed field must not empty the tile memory.
    bool ok = false;
    const float gigabytes = val.toFloat(&ok);
    // toFloat accepts "inf" and "nan" with ok set, which is why ok alone is not enough.
    if (!ok || !std::isfinite(gigabytes) || gigabytes <= 0.0f)
        return;
    m_fCacheSize = gigabytes;
    // The field holds gigabytes and the manager counts in units of 1/1024 of that: 0.5 becomes
    // 512.
    m_gRawDataTypeCacheManager.SetCacheMaxSize(0, static_cast<double>(gigabytes) * 1024.0);
    m_pModel->UpdateUserOptionsSet(QStringLiteral("CacheSize"), ShortNumber(gigabytes));
}

void KVROptionsSetDialog::SlotClearCache()
{
    QMessageBox box(
        QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("是否确定清除缓存?"), QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    // Clears only on the confirming button; any other result leaves the cache alone.
    if (KVRPrompt::Exec(box) == box.button(QMessageBox::Yes))
        m_gRawDataTypeCacheManager.ClearAllCache();
}

// Empty, unparsable, infinite, zero or negative input is answered with a message and a return; the
// old distance stays in force while the field keeps the rejected text.
void KVROptionsSetDialog::SlotVisibleDistanceChanged()
{
    const QString text = m_pDistanceEdit->text();
    if (text.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("最大可见距离不能为空"));
        return;
    }
    bool ok = false;
    const double distance = text.toDouble(&ok);
    if (!ok || !std::isfinite(distance) || distance <= 0.0) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请设置有效的最大可见距离"));
        return;
    }
    // The global is set before the signal goes out, so a receiver that reads it sees the new
    // distance.
    g_dMaxVisibleDistance = distance;
    m_pModel->UpdateUserOptionsSet(QStringLiteral("MaxVisibleDistance"), ShortNumber(distance));
    emit SignalSetLabelMaxVisibleDistance(distance);
}

// The rights are tested first, so a lack of them gets its own message and the hosts file is not
// touched. Both steps call replaceable functions, see SetElevationCheck and SetHostsRepair.
void KVROptionsSetDialog::SlotModifyGoogleAddress()
{
    if (!m_isElevated()) {
        KVRPrompt::Information(this, QStringLiteral("提示"),
            QStringLiteral("权限不足！当前不是管理员权限，请关闭OrvantaViewer后，右键以管理员权限运行"));
        return;
    }
    if (m_modifyHosts())
        KVRPrompt::Information(this, QStringLiteral("提示"),
            QStringLiteral("谷歌数据访问已修复。请重新启动Orvanta Viewer并确认添加谷歌影像和谷歌地形"));
    else
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("谷歌数据访问修复失败，请尝试手动修复"));
}

// Goes through three stages: ask, check and gather what could fail, then delete and restart. Each
// return lies before the windows close, so a reset that stops early has removed nothing. Keep new
// checks above that point.
void KVROptionsSetDialog::SlotDefaultOptionsSet()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
        QStringLiteral("<font size='4' face='宋体' color='red'><p align='center'>重要提示</p>"
                       "一键重置会删除所有的用户数据并重启OrvantaViewer，<br/>您将会恢复到默认初始化状态，"
                       "请谨慎操作！<br/></font>"),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::RichText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("继续重置"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    if (KVRPrompt::Exec(box) != box.button(QMessageBox::Yes))
        return;

    const QString base = QString::fromLocal8Bit(EKFile::GetSystemAppDataPath().Cstr()).replace('\\', '/');
    // An empty base would make the folder to delete "/Orvanta", and a relative one would depend on
    // the working directory, so neither may reach RemoveDir.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        qWarning() << "Reset stopped: no absolute application-data folder:" << base;
        return;
    }
    // Service settings have no page to enter them again: they outlive the reset.
    const QString services = KVROnlineSettings::FilePath();
    QByteArray servicesBytes;
    // Without a settings file nothing is kept, and none is created afterwards.
    const bool keepServices = QFileInfo(services).isFile();
    if (keepServices) {
        QFile file(services);
        // A file that exists but cannot be opened stops the reset, because its content could not
        // be written back after the deletion.
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "Reset stopped: the service settings cannot be read:" << services;
            return;
        }
        // Held in memory, since the file itself may go with the folder.
        servicesBytes = file.readAll();
    }

    const ProgramLaunch launch;
    QApplication::closeAllWindows();
    // Closed before the folder goes, so that nothing is removed from under an open connection.
    KVRUserConfigDBTool::CloseDataBase();
    KVRFileTool::RemoveDir(base + "/Orvanta");
    if (keepServices) {
        // The deletion may have taken the parent folder too, so it is created again before
        // writing.
        QDir().mkpath(QFileInfo(services).absolutePath());
        // A failure here is only logged: the user data is already gone, so the restart goes ahead.
        if (!EKFile::WriteReplacing(EKString(services.toLocal8Bit().constData()), servicesBytes.constData(),
                static_cast<size_t>(servicesBytes.size())))
            qWarning() << "The service settings could not be written back:" << services;
    }
    // Comes last, so the new instance starts after the folder is removed and the service settings
    // are back in place.
    launch.Start();
}

} // namespace KVR
