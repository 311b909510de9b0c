/*
 * Adds a point cloud as a model feature or edits an existing one, with changes applied to the live
 * feature while the dialog is open. In add mode the dialog owns a pending feature until the first
 * readable file is accepted; SignalAddFeature then hands it on, and m_bFeatureHandedOn decides
 * from there who has to let go of it. In modify mode a backup copy taken in SetFeature is written
 * back on cancel. OK saves the layer and records the edit, while cancel goes through BeforeClose
 * and RestoreOrDiscard; both end by releasing the selection and enabling the GUI again.
 */
#include "dialog/kvrpointclouddialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodelnotice.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrmodelpathwidget.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrstylepagetool.h"

#include "ekcamerastate.h"
#include "ekeaction.h"
#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekspherecamera.h"

#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Grows by one with every new point cloud confirmed in this run.
int g_nDefaultNameCounter = 1;

// Names and paths cross to the engine in the local 8-bit encoding, and SetFeature reads them back
// with fromLocal8Bit, so both directions have to stay the same. Characters missing from that
// encoding do not survive.
EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

} // namespace

KVRPointCloudDialog::KVRPointCloudDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pModelPathWidget(new KVRModelPathWidget(this, pEngine))
    , m_pShowBox(new KVRCheckBox(QStringLiteral("显示/隐藏"), this))
    , m_pNameEdit(new KVREnteredLineEdit(QStringLiteral("我的点云模型_%1").arg(g_nDefaultNameCounter), this))
    , m_pLocateButton(new KVRPushButton(QStringLiteral("定位"), this))
    , m_pOKButton(new KVRPushButton(QStringLiteral("确定"), this))
    , m_pCancelButton(new KVRPushButton(QStringLiteral("取消"), this))
{
    SetTitle(QStringLiteral("  点云模型"));
    setWindowTitle(QStringLiteral("  点云模型"));
    setModal(false);
    m_pShowBox->setChecked(true);
    m_pNameEdit->setObjectName(QStringLiteral("name"));

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(8, 8, 8, 15);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(new QLabel(QStringLiteral("对象名称："), this));
    nameRow->addWidget(m_pNameEdit);
    nameRow->addSpacing(20);
    nameRow->addWidget(m_pShowBox);
    layout->addLayout(nameRow);
    layout->addSpacing(10);
    auto* pathGroup = new QGroupBox(QStringLiteral("模型路径"), this);
    auto* pathLayout = new QVBoxLayout(pathGroup);
    pathLayout->addWidget(m_pModelPathWidget);
    layout->addWidget(pathGroup);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(m_pLocateButton);
    buttons->addWidget(m_pOKButton);
    buttons->addWidget(m_pCancelButton);
    layout->addLayout(buttons);
    AddContentLayout(layout);

    setFixedSize(450, 450);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Fixed 25 from the left and centred in height: 1040 available gives (1040 - 450) / 2 = 295.
    // Without a screen the fallback of 450 gives 0.
    move(25, ((screen ? screen->availableGeometry().height() : 450) - 450) / 2);

    connect(m_pModelPathWidget, &KVRModelPathWidget::SignalModelPath, this, &KVRPointCloudDialog::SlotModelPathChosen);
    connect(m_pOKButton, &QPushButton::released, this, &KVRPointCloudDialog::SlotOKButtonSaveChanges);
    connect(m_pCancelButton, &QPushButton::released, this, &KVRPointCloudDialog::SlotCancelButtonIgnoreChanges);
    connect(m_pNameEdit, &QLineEdit::editingFinished, this, &KVRPointCloudDialog::SlotObjectNameChanged);
    // Connected after the box was ticked above, so the initial tick does not run the slot.
    connect(m_pShowBox, &QCheckBox::stateChanged, this, &KVRPointCloudDialog::SlotShowOrHideFeature);
    connect(m_pLocateButton, &QPushButton::released, this, &KVRPointCloudDialog::SlotFlyToFeature);
}

KVRPointCloudDialog::~KVRPointCloudDialog()
{
    // A new feature that never reached a layer goes with the dialog; the selection may still
    // hold a reference of its own.
    if (IsPendingFeature())
        m_pFeature->DecRef();
}

void KVRPointCloudDialog::SetAddMode(bool bAdd)
{
    // Set before the feature is created, because IsPendingFeature, and with it the ownership,
    // depends on this flag.
    m_bAddMode = bAdd;
    if (bAdd)
        CreatePointCloudFeature();
}

void KVRPointCloudDialog::CreatePointCloudFeature()
{
    // Without a scene or a camera the model keeps its initial position.
    auto* model = new EKC::EKGeoModel;
    if (m_pEngine && m_pEngine->scene && m_pEngine->scene->GetSphereCamera()) {
        EKC::EKCameraState camera;
        m_pEngine->scene->GetSphereCamera()->GetCameraState(camera);
        model->SetPositionX(camera.m_dLongitude);
        model->SetPositionY(camera.m_dLatitude);
    }
    model->SetName(Local8Bit(m_pNameEdit->text()));
    m_pFeature = new EKC::EKFeature;
    m_pFeature->SetGeometryDirectly(model);
    m_bFeatureHandedOn = false;
    // The feature reaches my places only once a file is accepted, so a cancelled add leaves
    // the tree and its file as they were.
    m_pModelPathWidget->SetModelFeature(m_pFeature);
    SelectFeature();
    // Both stay disabled until SlotModelPathChosen has accepted a file; before that there is
    // nothing to confirm or fly to.
    m_pOKButton->setEnabled(false);
    m_pLocateButton->setEnabled(false);
}

// Switches the dialog to the given feature and drops the backup of the previous one. With null the
// path widget is detached too, and the selection is left alone.
void KVRPointCloudDialog::SetFeature(EKC::EKFeature* pFeature)
{
    m_pFeature = pFeature;
    m_pBackup.reset();
    m_pModelPathWidget->SetModelFeature(pFeature);
    if (!pFeature)
        return;
    m_pBackup = std::make_unique<EKC::EKFeature>();
    *m_pBackup = *pFeature;
    // The modify flag is copied by a call of its own, here and in RestoreOrDiscard, so that a
    // cancel brings back the flag along with the content.
    m_pBackup->CopyModifyFlag(pFeature);

    if (auto* model = dynamic_cast<EKC::EKGeoModel*>(pFeature->GetGeometry())) {
        // The model's own name comes first; the feature's name is shown just when the model has
        // none.
        const EKC::EKString& name = model->GetName().IsEmpty() ? pFeature->GetName() : model->GetName();
        // Needs no blocker: setText does not emit editingFinished, so SlotObjectNameChanged does
        // not run.
        m_pNameEdit->setText(QString::fromLocal8Bit(name.Cstr()));
        // Showing the model's values must not write them back rounded or reload the file.
        const QSignalBlocker path(m_pModelPathWidget->GetPathEdit());
        const QSignalBlocker scale(m_pModelPathWidget->GetScaleEdit());
        const QSignalBlocker x(m_pModelPathWidget->GetRotateXEdit());
        const QSignalBlocker y(m_pModelPathWidget->GetRotateYEdit());
        const QSignalBlocker z(m_pModelPathWidget->GetRotateZEdit());
        // The blockers last to the end of this block, so the setters have to stay inside it.
        m_pModelPathWidget->SetScale(model->GetScaleX());
        m_pModelPathWidget->SetModelPath(QString::fromLocal8Bit(model->GetFilePath().Cstr()));
        m_pModelPathWidget->SetRotation(model->GetRotateX(), model->GetRotateY(), model->GetRotateZ());
    }
    SelectFeature();
}

QString KVRPointCloudDialog::GetName() const
{
    return m_pNameEdit->text();
}

QString KVRPointCloudDialog::GetFilePath() const
{
    return m_pModelPathWidget->GetPathEdit()->text();
}

void KVRPointCloudDialog::SetWindowAction(int nAction)
{
    // nAction has to be a value of EKEAction, as it is cast back unchanged.
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEAction(nAction));
}

void KVRPointCloudDialog::SelectFeature()
{
    if (m_pEngine && m_pEngine->scene && m_pFeature) {
        EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
        // Cleared first, so that this feature is the only one selected when the lock is set.
        args->GetRenderSelection()->Clear();
        args->GetRenderSelection()->AddFeature(m_pFeature, 1);
        args->SetEditSelectLocked(true);
    }
    SetWindowAction(EKC::EKEA_SELECT);
}

void KVRPointCloudDialog::ReleaseSelection()
{
    if (m_pEngine && m_pEngine->scene) {
        EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
        args->GetRenderSelection()->Clear();
        args->SetEditSelectLocked(false);
    }
    SetWindowAction(EKC::EKEA_NONE);
}

// Accepts a chosen file for the feature. The first accepted file of an add also hands the feature
// on; later ones just replace the geometry, since it is no longer pending.
void KVRPointCloudDialog::SlotModelPathChosen(QString strPath)
{
    if (strPath.isEmpty())
        return;
    // Stored before the test below, so a file that cannot be opened still sets the last-open path.
    SetLastOpenFilePath(strPath);
    QFile file(strPath);
    // Opened merely to test that it can be read. On failure the earlier model and the state of the
    // buttons remain.
    if (!file.open(QIODevice::ReadOnly)) {
        ShowTreeModelNotice(this, QStringLiteral("模型打开失败"));
        return;
    }
    file.close();
    m_pModelPathWidget->SetModelPath(strPath);
    // The widget gave the feature a new geometry; it keeps the name.
    if (m_pFeature && m_pFeature->GetGeometry())
        m_pFeature->GetGeometry()->SetName(Local8Bit(m_pNameEdit->text()));
    if (IsPendingFeature()) {
        // Set before the emit, so that the feature already counts as the receiver's while the
        // slots run and the destructor will not release it.
        m_bFeatureHandedOn = true;
        emit SignalAddFeature(GetName(), KVR_INT64(reinterpret_cast<quintptr>(m_pFeature)));
        // Selected and locked again, in case a receiver of the signal changed the selection.
        SelectFeature();
    }
    m_pOKButton->setEnabled(true);
    m_pLocateButton->setEnabled(true);
    emit SignalRecordUserOperation(QStringLiteral("0136"), QString(), QStringLiteral("las"));
}

// Runs on Return or when the field loses focus, not on each keystroke.
void KVRPointCloudDialog::SlotObjectNameChanged()
{
    if (!m_pFeature)
        return;
    const EKC::EKString name = Local8Bit(m_pNameEdit->text());
    if (EKC::EKGeometry* geometry = m_pFeature->GetGeometry())
        geometry->SetName(name);
    // A feature name of its own would otherwise win over the new one when the layer is saved.
    if (!m_pFeature->GetName().IsEmpty())
        m_pFeature->SetName(name);
    // Before it is handed on the tree's current item is another one.
    if (!IsPendingFeature())
        emit SignalSetCurrentItemName(m_pNameEdit->text());
}

void KVRPointCloudDialog::SlotShowOrHideFeature(int nState)
{
    // A partly checked state is ignored: 2 shows the feature, 0 hides it and 1 does nothing.
    if (!m_pFeature || (nState != Qt::Checked && nState != Qt::Unchecked))
        return;
    m_pFeature->SetVisible(nState == Qt::Checked);
    KVRStylePageTool::RefreshScene(m_pEngine);
    emit SignalSetCurrentItemState(Qt::CheckState(nState));
}

void KVRPointCloudDialog::SlotFlyToFeature()
{
    emit SignalFlyToFeature(m_pFeature);
}

void KVRPointCloudDialog::SaveDestinationLayer()
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    if (EKC::EKLayer* layer = m_pEngine->scene->GetDestLayerFeatureAdd())
        layer->Save();
}

void KVRPointCloudDialog::SlotOKButtonSaveChanges()
{
    // A pending feature is in no layer yet, so there is nothing to save or to record.
    if (IsPendingFeature())
        return;
    if (m_pFeature) {
        // File, scale or rotation may have changed, so the bounding box is computed anew, and the
        // feature marked as changed, before the layer is saved.
        if (EKC::EKGeometry* geometry = m_pFeature->GetGeometry())
            geometry->ComputeGeoBBox();
        m_pFeature->MarkModifyFlag(EKC::EKFeature::MODIFY_CHANGED);
        if (m_pEngine && m_pEngine->window)
            m_pEngine->window->Refresh();
    }
    SaveDestinationLayer();
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetRenderArgs()->GetEditHistory()->AddElem(
            m_pEngine->scene->GetDestLayerFeatureAdd(), m_pFeature, m_pFeature,
            m_bAddMode ? EKC::EKEditHistory::EDIT_ADD : EKC::EKEditHistory::EDIT_MODIFY);
    // Counts confirmed adds alone: after 我的点云模型_1 is confirmed the next dialog proposes 我的点云模型_2,
    // while a cancelled add leaves the number free for the next one.
    if (m_bAddMode)
        ++g_nDefaultNameCounter;
    ReleaseSelection();
    emit SignalSetGUIEnabled(true);
    accept();
}

void KVRPointCloudDialog::SlotCancelButtonIgnoreChanges()
{
    // BeforeClose does the undoing; when the user declines there, the dialog stays open with the
    // feature untouched.
    if (BeforeClose())
        accept();
}

// Undoes the work in one of three ways: a pending feature is released here, one already handed on
// is left to the receiver of SignalCancelFeature, and an edited one gets its backup written back.
void KVRPointCloudDialog::RestoreOrDiscard()
{
    if (IsPendingFeature()) {
        // Nothing reached a layer: nothing is saved.
        ReleaseSelection();
        // The selection and the path widget let go of the feature before the dialog drops its
        // reference, so neither is left with a dangling pointer.
        m_pModelPathWidget->SetModelFeature(nullptr);
        m_pFeature->DecRef();
        // Null makes IsPendingFeature false, which keeps the destructor from releasing the feature
        // a second time.
        m_pFeature = nullptr;
        return;
    }
    if (m_bAddMode) {
        emit SignalCancelFeature();
        m_pModelPathWidget->SetModelFeature(nullptr);
        // The feature belongs to the receiver, which may have deleted it by now, so the pointer is
        // dropped without a DecRef.
        m_pFeature = nullptr;
    } else if (m_pFeature && m_pBackup) {
        *m_pFeature = *m_pBackup;
        m_pFeature->CopyModifyFlag(m_pBackup.get());
        // With the backup gone, a second call cannot write the old content back again.
        m_pBackup.reset();
    }
    // The layer was changed by the add or the edit, so it is saved again after the undoing.
    SaveDestinationLayer();
}

bool KVRPointCloudDialog::BeforeClose()
{
    // Any answer but Yes keeps the dialog open, and nothing has been changed by then. Modify mode
    // restores without asking.
    if (m_bAddMode &&
        KVRPrompt::Confirm(this, QStringLiteral("提示"), QStringLiteral("确定撤销该数据吗?")) != QMessageBox::Yes)
        return false;
    RestoreOrDiscard();
    emit SignalSetGUIEnabled(true);
    ReleaseSelection();
    return true;
}

} // namespace KVR
