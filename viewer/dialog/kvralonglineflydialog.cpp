/*
 * Lets the user set speed, turning speed and height, and drives the sphere camera along the line
 * the dialog owns. SetFlyLine() brings the line in and fills suggested values; start, pause and
 * stop then switch the camera and the widgets together, with m_bMoving telling pause from
 * continue. The dialog ends in one of two ways: SlotSelectLine() hands over to a pick in the
 * scene, while Finish() returns the engine to its idle values. m_bFinished keeps the second from
 * undoing the first. SetEngine() has to be called before SetFlyLine(), since the suggested values
 * come from the camera.
 */
#include "dialog/kvralonglineflydialog.h"

#include "dialog/kvrprompt.h"
#include "ekcameraspheresetting.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekspherecamera.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

QLabel* NewCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

KVRAlongLineFlyDialog::KVRAlongLineFlyDialog(QWidget* parent)
    : QDialog(parent)
    , m_pSpeedEdit(new QLineEdit(this))
    , m_pRotateSpeedEdit(new QLineEdit(this))
    , m_pHeightEdit(new QLineEdit(this))
    , m_pChooseLinePrompt(new QLabel(QStringLiteral("点击选择要飞行的线路："), this))
    , m_pChooseLineButton(new QPushButton(QStringLiteral("选择线路"), this))
    , m_pChosenLineCaption(new QLabel(QStringLiteral("当前被选中的线路是："), this))
    , m_pChosenLineName(new QLabel(this))
    , m_pSaveAsButton(new QPushButton(QStringLiteral("线路另存为"), this))
    , m_pSuggestButton(new QPushButton(QStringLiteral("使用建议值"), this))
    , m_pStartButton(new QPushButton(QStringLiteral("开始飞行"), this))
    , m_pPauseButton(new QPushButton(QStringLiteral("暂停"), this))
    , m_pStopButton(new QPushButton(QStringLiteral("结束飞行"), this))
{
    setWindowTitle(QStringLiteral("沿线飞行"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    // The dialog deletes itself on closing, so it has to be created on the heap and callers must
    // not keep a plain pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(350, 280);

    auto* grid = new QGridLayout();
    grid->addWidget(NewCaption(QStringLiteral("飞行速度："), this), 0, 0);
    grid->addWidget(m_pSpeedEdit, 0, 1);
    grid->addWidget(NewCaption(QStringLiteral("米/秒"), this), 0, 2);
    grid->addWidget(NewCaption(QStringLiteral("飞行转弯速度："), this), 1, 0);
    grid->addWidget(m_pRotateSpeedEdit, 1, 1);
    grid->addWidget(NewCaption(QStringLiteral("度/秒"), this), 1, 2);
    grid->addWidget(NewCaption(QStringLiteral("飞行高于线路："), this), 2, 0);
    grid->addWidget(m_pHeightEdit, 2, 1);
    grid->addWidget(NewCaption(QStringLiteral("米"), this), 2, 2);

    auto* choose = new QHBoxLayout();
    choose->addWidget(m_pChooseLinePrompt);
    choose->addWidget(m_pChooseLineButton);
    choose->addStretch();

    m_pSaveAsButton->setFixedSize(78, 25);
    auto* chosen = new QHBoxLayout();
    chosen->addWidget(m_pChosenLineCaption);
    chosen->addWidget(m_pChosenLineName);
    chosen->addStretch();
    chosen->addWidget(m_pSaveAsButton, 0, Qt::AlignRight);

    auto* controls = new QHBoxLayout();
    controls->addWidget(m_pSuggestButton);
    controls->addWidget(m_pStartButton);
    controls->addWidget(m_pPauseButton);
    controls->addWidget(m_pStopButton);

    auto* description = new QLabel(QStringLiteral("说明：\n   单击选择线，选择一条用于沿线飞行的线路，飞行过程中，"
                                                  "可以使用右键和鼠标滚轮调整飞行姿态，左键单击可以结束飞行"),
                                   this);
    description->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(choose);
    layout->addLayout(chosen);
    layout->addLayout(controls);
    layout->addWidget(description);
    // The openers size the dialog for what they show (350 x 200, or 350 x 170 without the
    // line-choice rows); the layout's minimum must not override them.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // Push buttons in a QDialog are auto-default, so without this Enter in one of the edits would
    // press a button, for example the one that chooses a new line and ends the dialog.
    for (QPushButton* button : {m_pChooseLineButton, m_pSaveAsButton, m_pSuggestButton, m_pStartButton,
                                m_pPauseButton, m_pStopButton})
        button->setAutoDefault(false);
    SetFlying(false);

    connect(m_pChooseLineButton, &QPushButton::released, this, &KVRAlongLineFlyDialog::SlotSelectLine);
    connect(m_pSuggestButton, &QPushButton::released, this, &KVRAlongLineFlyDialog::SlotSuggest);
    connect(m_pStartButton, &QPushButton::released, this, &KVRAlongLineFlyDialog::SlotStartFlying);
    connect(m_pPauseButton, &QPushButton::released, this, &KVRAlongLineFlyDialog::SlotPauseContinue);
    connect(m_pStopButton, &QPushButton::released, this, &KVRAlongLineFlyDialog::SlotStopFlying);
    connect(m_pSaveAsButton, &QPushButton::released, this, &KVRAlongLineFlyDialog::SlotSavaAs);
}

// Defined here, where ekgeopolyline3d.h is included, because the unique_ptr needs the complete
// line type to delete it; the header only declares that type.
KVRAlongLineFlyDialog::~KVRAlongLineFlyDialog() = default;

// Gives null while the engine or its scene is missing, so each caller tests the result before
// using it.
EKC::EKSphereCamera* KVRAlongLineFlyDialog::Camera() const
{
    return m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetSphereCamera() : nullptr;
}

void KVRAlongLineFlyDialog::SetFlyLine(EKC::EKGeoPolyline3D* pLine)
{
    // An earlier line is deleted here. Null is allowed: it leaves no line, empties the name, and
    // makes SlotStartFlying() ask for one.
    m_pLine.reset(pLine);
    m_pChosenLineName->setText(pLine ? QString::fromLocal8Bit(pLine->GetName().Cstr()) : QString());
    // Polished first, so the style sheet does not replace the colour when the dialog shows.
    m_pChosenLineName->ensurePolished();
    QPalette palette = m_pChosenLineName->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_pChosenLineName->setPalette(palette);
    // Overwrites whatever the user had typed, so a new line starts from values that fit the
    // present camera altitude.
    SlotSuggest();
}

void KVRAlongLineFlyDialog::SlotSuggest()
{
    EKC::EKSphereCamera* camera = Camera();
    if (!camera)
        return;
    // The altitude is cut to whole metres and the speed is a tenth of it, cut again: 1234.7 gives
    // a height of 1234 and a speed of 123. Below 10 metres the suggested speed is 0.
    const long long height = static_cast<long long>(camera->GetAltitude());
    m_pSpeedEdit->setText(QString::number(static_cast<long long>(height / 10.0)));
    m_pRotateSpeedEdit->setText(QStringLiteral("30"));
    m_pHeightEdit->setText(QString::number(height));
}

void KVRAlongLineFlyDialog::SlotSelectLine()
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEA_SELECT);
    if (m_pEngine && m_pEngine->scene) {
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
        m_pEngine->scene->ClearLastTrackPolyline();
    }
    if (m_pEngine) {
        // These two values must outlive the dialog for the pick that follows. Finish() would set
        // both back to 0, which is why m_bFinished is set before accept() below.
        m_pEngine->pendingDrawKind = 14;
        m_pEngine->toolMode = 2;
    }
    emit SignalSetGUIEnabled(true);
    // The pick that follows opens a new dialog; this one is done.
    m_bFinished = true;
    accept();
}

void KVRAlongLineFlyDialog::SlotStartFlying()
{
    EKC::EKSphereCamera* camera = Camera();
    if (!m_pLine) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请先选择一条飞行线路，再点击飞行"));
        return;
    }
    if (!camera)
        return;
    const double speed = m_pSpeedEdit->text().toDouble();
    const double rotateSpeed = m_pRotateSpeedEdit->text().toDouble();
    const double height = m_pHeightEdit->text().toDouble();
    camera->GetSetting().SetFlyAlongLineSpeed(speed);
    camera->GetSetting().SetFlyAlongLineRotateSpeed(rotateSpeed);
    camera->FlyAlongWithLine(m_pLine.get(), height, 0.0, 45.0, 0);
    // No test of m_pEngine is needed here: Camera() returned a camera, which it does only with an
    // engine and a scene.
    if (m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEA_NONE);
    SetFlying(true);
    m_bMoving = true;
    emit SignalRecordUserOperation(QStringLiteral("0137"), QString(), QString());
}

void KVRAlongLineFlyDialog::SlotPauseContinue()
{
    EKC::EKSphereCamera* camera = Camera();
    if (!camera)
        return;
    // Example: after a start m_bMoving is true, so the first press pauses and the button offers to
    // continue; the second press continues and the button offers to pause again. The label and the
    // flag have to change together.
    if (m_bMoving) {
        camera->PauseFly();
        m_pPauseButton->setText(QStringLiteral("继续"));
    } else {
        camera->ContinueFly();
        m_pPauseButton->setText(QStringLiteral("暂停"));
    }
    m_bMoving = !m_bMoving;
}

void KVRAlongLineFlyDialog::SlotStopFlying()
{
    // The widgets go back to idle even when there is no camera, so the user is never left with the
    // edits locked.
    if (EKC::EKSphereCamera* camera = Camera())
        camera->StopFly();
    SetFlying(false);
    m_bMoving = false;
}

void KVRAlongLineFlyDialog::SetFlying(bool bFlying)
{
    // Saving the line is not in this list, so it stays possible during a flight.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_pSpeedEdit, m_pRotateSpeedEdit, m_pHeightEdit,
                                                           m_pChooseLineButton, m_pSuggestButton, m_pStartButton})
        widget->setEnabled(!bFlying);
    m_pPauseButton->setEnabled(bFlying);
    m_pStopButton->setEnabled(bFlying);
    // Reset on both start and stop: a flight ended while paused would otherwise leave the continue
    // label for the next one.
    m_pPauseButton->setText(QStringLiteral("暂停"));
}

void KVRAlongLineFlyDialog::SlotSavaAs()
{
    if (!m_pLine)
        return;
    QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("另存数据"), GetLastOpenFilePath(),
                                              QStringLiteral("KML数据(*.kml)"));
    // An empty path means the user cancelled. Otherwise a bare "route" becomes "route.kml", while
    // "route.v2" already has a suffix and stays as it is.
    if (path.isEmpty())
        return;
    // The save dialog of the desktop adds the filter's extension to a bare name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kml");
    SetLastOpenFilePath(path);
    m_pLine->Save(path.toLocal8Bit().constData());
}

// Runs its body once, whether the dialog is closed or rejected. The flag is set before the signal
// and accept(), so a call that comes back here while they run returns at once.
void KVRAlongLineFlyDialog::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (m_pEngine && m_pEngine->scene) {
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
        m_pEngine->scene->ClearLastTrackPolyline();
    }
    if (m_pEngine) {
        m_pEngine->toolMode = 0;
        m_pEngine->pendingDrawKind = 0;
    }
    emit SignalSetGUIEnabled(true);
    accept();
}

// Finish() has already hidden the dialog through accept(), so the base handler finds it invisible
// and simply accepts the event.
void KVRAlongLineFlyDialog::closeEvent(QCloseEvent* event)
{
    Finish();
    QDialog::closeEvent(event);
}

// Escape arrives here. The base reject() is not called, so the dialog ends with the Accepted
// result on this path too.
void KVRAlongLineFlyDialog::reject()
{
    Finish();
}

} // namespace KVR
