// The frame of the feature property dialog: construction by type, OK, cancel and the slots of
// the head row, the buttons and the tabs.
#include "dialog/kvrpropertydialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "widget/kvrcamerapositioninfo.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekstring.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace KVR {

// Carries one feature's editor from opening to OK or cancel. Construction builds the shared
// widgets, then picks feature and pages by type, then connects signals and fills the pages, in
// that order. An existing feature is edited in place with a backup beside it; a new one is made
// here and may belong to the dialog until a layer takes it. OK and a confirmed cancel both end in
// accept(), whose finished signal runs SlotDestroy and sets m_bFinished. That flag turns later
// closing attempts into no-ops and tells the destructor whether cleanup is still due.
KVRPropertyDialog::KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKPoint3d pntMarker, bool bAltitudeMode, QWidget* parent)
    : KVRPropertyDialog(pEngine, pTree, type, pntMarker, bAltitudeMode, QString(), parent)
{
}

KVRPropertyDialog::KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKPoint3d pntMarker, bool bAltitudeMode, const QString& strModelFile,
                                     QWidget* parent)
    : QDialog(parent)
    , m_type(type)
    , m_pEngine(pEngine)
    , m_pTree(pTree)
    , m_pntMarker(pntMarker)
    , m_bAltitudeMode(bAltitudeMode)
    , m_strModelFile(strModelFile)
{
    BuildCommonWidgets();
    // Needs the widgets from the step before, since the cases write to m_pNameEdit and the page
    // builders lay out shared parts. ConnectFrame comes after it because its final fill reads the
    // feature chosen here.
    SetUpByType();
    ConnectFrame();
}

// Leaves the marker point and model file at their defaults. A null rectangle is accepted and
// leaves m_pRectangle null.
KVRPropertyDialog::KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKGeoPolygon3D* pRectangle, QWidget* parent)
    : QDialog(parent)
    , m_type(type)
    , m_pEngine(pEngine)
    , m_pTree(pTree)
    , m_pRectangle(pRectangle ? new EKC::EKGeoPolygon3D(*pRectangle) : nullptr)
{
    BuildCommonWidgets();
    SetUpByType();
    ConnectFrame();
}

KVRPropertyDialog::~KVRPropertyDialog()
{
    // Still unfinished means no finished signal has run SlotDestroy, so its work is done by hand.
    // Nothing is saved or restored on this path.
    if (!m_bFinished) {
        ResetEditState();
        SlotDestroy(0);
    }
    // The render selection may hold a reference of its own: ours is dropped, not deleted.
    if (m_bOwnsFeature)
        m_pFeature->DecRef();
    // Runs after SlotDestroy has hidden the icon and marked it deleted, so dropping our reference
    // is the last step.
    if (m_pCrossIconFeature)
        m_pCrossIconFeature->DecRef();
}

// Hands out the address, so a caller can both read and advance the count. IsNewType also relies on
// the null result: a type given a counter here will ask before it is cancelled.
int* KVRPropertyDialog::NameCounter(KVRPropertyDialogType type)
{
    static int lines = 1;
    static int polygons = 1;
    static int models = 1;
    static int markers = 1;
    static int rectangles = 1;
    switch (type) {
    case PropertyNewLine:
        return &lines;
    case PropertyNewPolygon:
        return &polygons;
    case PropertyNewModel:
        return &models;
    case PropertyNewMarkerAtPoint:
        return &markers;
    case PropertyNewRectangle:
        return &rectangles;
    default:
        return nullptr;
    }
}

void KVRPropertyDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    // Connections add up: calling this twice with one widget would run each slot twice per signal.
    // Passing null only forgets the pointer and disconnects nothing.
    m_pRenderWidget = pRenderWidget;
    if (!pRenderWidget)
        return;
    connect(pRenderWidget, &KVRRenderWidget::SignalFeatureRendererChanged, this,
            &KVRPropertyDialog::SlotFeatureRendererChanged);
    connect(pRenderWidget, &KVRRenderWidget::SignalDrawFeatureFinished, this,
            &KVRPropertyDialog::SlotDrawFeatureFinished);
    connect(pRenderWidget, &KVRRenderWidget::SignalDrawFeatureAdded, this, &KVRPropertyDialog::SlotDrawFeatureAdded);
}

void KVRPropertyDialog::ApplyDialogSheet()
{
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
}

void KVRPropertyDialog::BuildCommonWidgets()
{
    m_pTabWidget = new QTabWidget(this);
    m_pExportButton = new QPushButton(QStringLiteral("导出坐标点"), this);
    m_pFlyButton = new QPushButton(QStringLiteral("定位"), this);
    m_pOkButton = new QPushButton(QStringLiteral("确定"), this);
    // Enter in the name field can reach OK twice, through returnPressed and through the default
    // button. The m_bFinished test in SlotOKButtonSaveChanges stops the second run.
    m_pOkButton->setDefault(true);
    m_pCancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_pMoveButton = new QPushButton(QStringLiteral("整体平移"), this);
    m_pNameEdit = new QLineEdit(this);
    m_pCameraPage = new KVRCameraPositionInfo(m_pEngine, this);
    // Made without a parent; the dialog adopts this layout only at setLayout in ConnectFrame.
    m_pMainLayout = new QVBoxLayout;
    m_pHeadLayout = new QHBoxLayout;
    m_pMeasureLayout = new QGridLayout;
    m_pButtonLayout = new QHBoxLayout;
    m_pShowCheckBox = new QCheckBox(QStringLiteral("显示/隐藏"), this);
    // Set before stateChanged is connected, so building the box does not touch the feature's
    // visibility.
    m_pShowCheckBox->setCheckState(Qt::Checked);
    resize(400, 250);
    setFixedWidth(400);
}

void KVRPropertyDialog::SetUpByType()
{
    switch (m_type) {
    case PropertyMarker:
        setWindowTitle(QStringLiteral("属性样式（点）"));
        m_pFeature = CurrentItemFeature();
        // For existing types the order is feature, then backup, and only then anything that may
        // edit it. A backup taken later would make cancel restore changed values.
        TakeBackup();
        CreateMarkerPages();
        setFixedHeight(400);
        break;
    case PropertyNewLine:
        SetUpNewDrawing(false);
        break;
    case PropertyLine:
    case PropertyPolygon:
        if (m_type == PropertyLine) {
            setWindowTitle(QStringLiteral("属性样式（线）"));
            ApplyDialogSheet();
            CreateLinePages();
        } else {
            setWindowTitle(QStringLiteral("属性样式（面）"));
            ApplyDialogSheet();
            CreatePolygonPages(false);
            if (KVRQTreeWidgetItem* item = CurrentItem())
                m_pNameEdit->setText(item->text(0));
        }
        // The guide text starts out null, so this line depends on the page builders above having
        // created it.
        m_pGuideText->hide();
        m_pFeature = CurrentItemFeature();
        // Copied before SelectFeature touches the feature, so the backup holds the state found on
        // opening.
        TakeBackup();
        SelectFeature();
        emit SignalSendFeature(m_pFeature);
        if (m_pEngine && m_pFeature)
            m_pEngine->FlyToFeature(m_pFeature);
        // Starts in the select action, which matches the move button's first caption: the first
        // press switches to moving the whole feature.
        SetWindowAction(EKC::EKEA_SELECT);
        setFixedHeight(400);
        break;
    case PropertyNewPolygon:
        SetUpNewDrawing(true);
        break;
    case PropertyNewModel:
    case PropertyDroppedModel:
        setWindowTitle(QStringLiteral("添加模型"));
        // The feature is made before its pages, the reverse of the line and polygon case above.
        CreateFeature();
        ApplyDialogSheet();
        CreateModelPages();
        if (m_type == PropertyDroppedModel)
            setFixedHeight(400);
        break;
    case PropertyModel:
        setWindowTitle(QStringLiteral("属性样式（模型）"));
        ApplyDialogSheet();
        m_pFeature = CurrentItemFeature();
        TakeBackup();
        CreateModelPages();
        setFixedHeight(400);
        break;
    case PropertyNewMarkerAtPoint:
        setWindowTitle(QStringLiteral("添加地标"));
        CreateFeature();
        CreateMarkerPages();
        break;
    case PropertyNewRectangle:
        setWindowTitle(QStringLiteral("添加矩形"));
        CreateFeature();
        ApplyDialogSheet();
        CreatePolygonPages(true);
        break;
    }
}

void KVRPropertyDialog::ConnectFrame()
{
    connect(m_pOkButton, &QPushButton::released, this, &KVRPropertyDialog::SlotOKButtonSaveChanges);
    connect(m_pCancelButton, &QPushButton::released, this, &KVRPropertyDialog::SlotCancelButtonIgnoreChanges);
    connect(m_pMoveButton, &QPushButton::released, this, &KVRPropertyDialog::SlotChangeMoveOrSelectAction);
    // textEdited fires for typing only, not for setText, so filling the field from code does not
    // rename the feature.
    connect(m_pNameEdit, &QLineEdit::textEdited, this, &KVRPropertyDialog::SlotObjectNameChanged);
    connect(m_pNameEdit, &QLineEdit::returnPressed, this, &KVRPropertyDialog::SlotObjectNameChanged);
    // Qt runs slots in the order they were connected, so the rename just above is written before
    // OK saves.
    connect(m_pNameEdit, &QLineEdit::returnPressed, this, &KVRPropertyDialog::SlotOKButtonSaveChanges);
    connect(m_pShowCheckBox, &QCheckBox::stateChanged, this, &KVRPropertyDialog::SlotShowOrHideFeature);
    setLayout(m_pMainLayout);
    if (KVRQTreeWidgetItem* item = CurrentItem()) {
        item->SetDragEnabled(false);
        item->SetDropEnabled(false);
    }
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    connect(m_pExportButton, &QPushButton::released, this, &KVRPropertyDialog::SlotExportPointFile);
    connect(m_pFlyButton, &QPushButton::released, this, &KVRPropertyDialog::SlotFlyToFeature);
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &KVRPropertyDialog::SlotCurrentTabChanged);
    // Both OK and cancel reach SlotDestroy through this connection; without it m_bFinished would
    // stay false and the destructor would clean up again.
    connect(this, &QDialog::finished, this, &KVRPropertyDialog::SlotDestroy);
    SlotUpDateDialogByFeature();
}

KVRQTreeWidgetItem* KVRPropertyDialog::CurrentItem() const
{
    return m_pTree ? m_pTree->GetCurrentItem() : nullptr;
}

EKC::EKFeature* KVRPropertyDialog::CurrentItemFeature() const
{
    KVRQTreeWidgetItem* item = CurrentItem();
    // The cast is unchecked: the current item must carry an EKFeature, not a folder's or layer's
    // data.
    return item ? static_cast<EKC::EKFeature*>(item->GetData()) : nullptr;
}

bool KVRPropertyDialog::IsNewType() const
{
    // The dropped model has no name counter and is therefore tested apart. PropertyLine, for
    // example, gets null and is not the dropped model, so it counts as not new and cancels without
    // a question.
    return NameCounter(m_type) || m_type == PropertyDroppedModel;
}

bool KVRPropertyDialog::IsExistingType() const
{
    return m_type == PropertyMarker || m_type == PropertyLine || m_type == PropertyPolygon || m_type == PropertyModel;
}

void KVRPropertyDialog::RefreshScene()
{
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->Refresh();
}

void KVRPropertyDialog::Redraw()
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

void KVRPropertyDialog::SetWindowAction(int action)
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(static_cast<EKC::EKEAction>(action));
}

void KVRPropertyDialog::TakeBackup()
{
    if (!m_pFeature)
        return;
    m_pBackup.reset(new EKC::EKFeature());
    *m_pBackup = *m_pFeature;
    // The modify flag is carried over separately, so that a restore can also bring back whether
    // the feature counted as changed.
    m_pBackup->CopyModifyFlag(m_pFeature);
}

// Writes the old values into the same object instead of swapping pointers, so the tree item's
// pointer to the feature stays good.
void KVRPropertyDialog::RestoreFromBackup()
{
    if (!m_pFeature || !m_pBackup)
        return;
    *m_pFeature = *m_pBackup;
    m_pFeature->CopyModifyFlag(m_pBackup.get());
}

void KVRPropertyDialog::SelectFeature()
{
    if (!m_pFeature || !m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
    args->GetRenderSelection()->Clear();
    args->GetRenderSelection()->AddFeature(m_pFeature, 1);
    // The lock outlives this call and is released in ResetEditState, so every way out of the
    // dialog has to pass through there.
    args->SetEditSelectLocked(true);
    m_pFeature->SetHighlight(true);
}

void KVRPropertyDialog::ResetEditState()
{
    // A dialog outliving its engine (the main window frees the engine first) has nothing to reset.
    if (!m_pEngine || !m_pEngine->scene)
        return;
    if (IsExistingType() && m_pFeature) {
        m_pFeature->SetHighlight(false);
        EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
        args->GetRenderSelection()->Clear();
        args->SetEditSelectLocked(false);
    }
    // Done for new types too: drawing may have left an action or tool mode active even when there
    // is no highlight or selection to clear.
    SetWindowAction(EKC::EKEA_NONE);
    m_pEngine->toolMode = 0;
}

void KVRPropertyDialog::CancelFeature()
{
    emit SignalCancelFeature();
    // The tree has deleted a feature a layer held; one that reached no layer is still ours.
    if (m_bOwnsFeature)
        m_pFeature->DecRef();
    // Clearing both members keeps the destructor from dropping the reference a second time, and
    // the slots that test m_pFeature from using a feature that is gone.
    m_bOwnsFeature = false;
    m_pFeature = nullptr;
}

void KVRPropertyDialog::SlotOKButtonSaveChanges()
{
    // An existing line cut below two points is the user's to mend, not to lose.
    if (m_bFinished || KeepShortLine())
        return;
    ResetEditState();
    SaveChanges();
    emit SignalSetGUIEnabled(true);
    if (m_pEngine)
        m_pEngine->pendingDrawKind = 0;
    // Kept last: it emits finished, and from then on the dialog counts as closed.
    accept();
}

// Answers false before anything has been touched, so the caller can simply leave the dialog open.
// Existing features are rolled back without a question.
bool KVRPropertyDialog::CancelChanges()
{
    if (IsNewType()) {
        QMessageBox box;
        box.setWindowFlags(Qt::Drawer);
        box.setWindowTitle(QStringLiteral("提示"));
        box.setText(QStringLiteral("确定撤销该数据吗?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        // Any answer but Yes keeps the data, including closing the box without a choice.
        if (KVRPrompt::Exec(box) != box.button(QMessageBox::Yes))
            return false;
    }
    ResetEditState();
    // Has to come before CancelFeature, after which the feature may be deleted and the pointer is
    // null.
    if (m_pFeature && m_pEngine && m_pEngine->scene) {
        m_pFeature->SetHighlight(false);
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
        m_pFeature->SetNeedRebuildRenderer(true);
        // On an existing feature this mark is short-lived: RestoreFromBackup copies the saved flag
        // back over it.
        m_pFeature->MarkModifyFlag(EKC::EKFeature::MODIFY_CHANGED);
        Redraw();
    }
    if (IsExistingType())
        RestoreFromBackup();
    else
        CancelFeature();
    m_pBackup.reset();
    emit SignalSetGUIEnabled(true);
    return true;
}

void KVRPropertyDialog::SlotCancelButtonIgnoreChanges()
{
    if (m_bFinished || !CancelChanges())
        return;
    if (m_pEngine)
        m_pEngine->pendingDrawKind = 0;
    // A cancel also ends with the Accepted result, so a caller cannot tell it from OK by the
    // result code.
    accept();
}

void KVRPropertyDialog::closeEvent(QCloseEvent* event)
{
    if (m_bFinished) {
        event->accept();
        return;
    }
    if (!CancelChanges()) {
        event->ignore();
        return;
    }
    if (m_pEngine)
        m_pEngine->pendingDrawKind = 0;
    // Goes through accept() so that finished is emitted and SlotDestroy runs before the window
    // closes.
    accept();
    event->accept();
}

void KVRPropertyDialog::reject()
{
    if (m_bFinished)
        return;
    if (!CancelChanges()) {
        // Here rejected() means the user declined to cancel and the dialog stays open; a cancel
        // that goes through emits accepted() instead.
        emit rejected();
        return;
    }
    if (m_pEngine)
        m_pEngine->pendingDrawKind = 0;
    accept();
}

void KVRPropertyDialog::SlotObjectNameChanged()
{
    // Runs on each keystroke. The tree item takes the full text, while the engine's names pass
    // through the local 8-bit encoding, which may not hold every character. Without a feature only
    // the item is renamed.
    const QString text = m_pNameEdit->text();
    if (EKC::EKGeometry* geometry = m_pFeature ? m_pFeature->GetGeometry() : nullptr) {
        const EKC::EKString name(text.toLocal8Bit().constData());
        geometry->SetName(name);
        if (geometry->GetType() == EKC::EKGeometry::GEO_MARKER)
            static_cast<EKC::EKGeoMarker*>(geometry)->SetText(name);
        // Files name a feature by its own name first: the rename has to reach it to be kept.
        if (!m_pFeature->GetName().IsEmpty())
            m_pFeature->SetName(name);
    }
    if (KVRQTreeWidgetItem* item = CurrentItem())
        item->setText(0, text);
}

void KVRPropertyDialog::SlotShowOrHideFeature(int nFlag)
{
    if (!m_pFeature || nFlag == Qt::PartiallyChecked)
        return;
    // Qt's states are 0 unchecked, 1 partial and 2 checked: 2 shows the feature, 0 hides it, and 1
    // has already returned above.
    m_pFeature->SetVisible(nFlag == Qt::Checked);
    RefreshScene();
    emit SignalSetCurrentItemState(static_cast<Qt::CheckState>(nFlag));
}

void KVRPropertyDialog::SlotFlyToFeature()
{
    if (m_pFeature && m_pEngine)
        m_pEngine->FlyToFeature(m_pFeature);
}

void KVRPropertyDialog::SlotChangeMoveOrSelectAction()
{
    if (!m_pEngine || !m_pEngine->window)
        return;
    // The caption names what the next press will do, not the current mode. Any action other than
    // select leads back to select.
    if (m_pEngine->window->GetAction() == EKC::EKEA_SELECT) {
        SetWindowAction(EKC::EKEA_MOVE_FEATURE);
        m_pMoveButton->setText(QStringLiteral("单点修改"));
    } else {
        SetWindowAction(EKC::EKEA_SELECT);
        m_pMoveButton->setText(QStringLiteral("整体平移"));
    }
}

void KVRPropertyDialog::SlotCurrentTabChanged(int nIndex)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    // The page is recognised by its title, so this text must match the tab's caption exactly. With
    // no tab left the index is -1, the text is empty and the other branch runs.
    if (m_pTabWidget->tabText(nIndex) == QStringLiteral("空间信息")) {
        if (m_pFeature) {
            m_pFeature->SetHighlight(true);
            // The range test depends on the order of the enum's values; inserting or moving a type
            // there changes which ones get the move button.
            const bool bMovable = (m_type >= PropertyNewLine && m_type <= PropertyPolygon)
                || m_type == PropertyNewRectangle;
            if (bMovable)
                m_pMoveButton->show();
        }
    } else if (m_pFeature) {
        m_pMoveButton->hide();
        m_pFeature->SetHighlight(false);
        // Only highlight and selection go when the tab is left; the edit lock stays until
        // ResetEditState.
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
    }
    RefreshScene();
}

void KVRPropertyDialog::SlotDestroy(int)
{
    // Set first and without conditions, so the dialog counts as finished even when there is no
    // icon or the engine is gone.
    m_bFinished = true;
    // The memory layer draws what it holds: the icon is hidden as well as marked.
    if (m_pCrossIconFeature && m_pEngine && m_pEngine->scene) {
        m_pCrossIconFeature->MarkModifyFlag(EKC::EKFeature::MODIFY_DELETED);
        m_pCrossIconFeature->SetVisible(false);
        RefreshScene();
    }
}

} // namespace KVR
