/*
 * Drives one analysis operation from a side panel: an integer operation type decides what the draw
 * and pick buttons start and what has to be undone at the end. SetOperateType stores the type; the
 * two button slots look it up in the tables below and write the engine's pendingDrawKind, the
 * window's action and toolMode. The close button and reject both lead to CloseOperation, which
 * resets those three, tells the main window through signals and may clear the results. What
 * SetOperateType itself began for types 20 and 23 lasts until the destructor. The engine can
 * vanish before the panel does, so it is tested before use.
 */
#include "dialog/kvroperateinformationdialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "dialog/kvrprompt.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayers.h"
#include "ekviewenvelopeanalysis.h"
#include "ekviewshedanalysis.h"
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"

namespace KVR {

namespace {

// These two types have an effect beyond the buttons: SetOperateType begins it and the destructor
// ends it, so both places must test the same values.
constexpr int kTypeAddMarker = 20;
constexpr int kTypeSrtm3 = 23;

// One row of the draw table: for an operation of this type, mode goes into pendingDrawKind and
// action into the window's SetAction.
struct DrawStep
{
    int type;
    int mode;
    EKC::EKEAction action;
};

// What the draw button starts per operation type; any other type tracks a polygon and keeps
// the analysis mode.
const DrawStep kDrawSteps[] = {
    {2, 4, EKC::EKEA_TRACK_RECT},      {3, 6, EKC::EKEA_TRACK_RECT},      {4, 8, EKC::EKEA_TRACK_POLYGON},
    {5, 10, EKC::EKEA_TRACK_POLYLINE}, {6, 12, EKC::EKEA_TRACK_POLYGON},  {8, 15, EKC::EKEA_TRACK_POLYLINE},
    {22, 20, EKC::EKEA_TRACK_RECT},
};

// The analysis mode the pick button starts per operation type.
const int kSelectModes[][2] = {{2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}, {8, 14}};

} // namespace

// The edit takes the group box as its parent, and members initialise in declaration order, so
// m_pViewHeightBox must stay declared before m_pViewHeightEdit.
KVROperateInformationDialog::KVROperateInformationDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pTextEdit(new QTextEdit(this))
    , m_pSelectButton(new QPushButton(this))
    , m_pDrawButton(new QPushButton(this))
    , m_pViewHeightBox(new QGroupBox(QStringLiteral("可视域分析和雷达分析视高设置"), this))
    , m_pViewHeightEdit(new QLineEdit(m_pViewHeightBox))
{
    // The lookup by name needs exactly this spelling; changing it here alone would break the
    // search.
    setObjectName(QStringLiteral("OperateInfomationDialog"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    m_pTextEdit->setReadOnly(true);
    m_pTextEdit->setStyleSheet(QStringLiteral("QTextEdit{background:#f0f0f0;border:1px solid #828790;color:#555555;}"));

    auto* heightRow = new QHBoxLayout(m_pViewHeightBox);
    heightRow->addWidget(new QLabel(QStringLiteral("视高"), m_pViewHeightBox));
    heightRow->addWidget(m_pViewHeightEdit);
    heightRow->addWidget(new QLabel(QStringLiteral("米"), m_pViewHeightBox));
    m_pViewHeightBox->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(m_pTextEdit);
    left->addWidget(m_pViewHeightBox);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pDrawButton);
    right->addWidget(m_pSelectButton);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    resize(400, 350);

    connect(m_pSelectButton, SIGNAL(released()), this, SLOT(SlotChangeMouseActionToSelect()));
    connect(m_pDrawButton, SIGNAL(released()), this, SLOT(SlotChangeMouseActionToDraw()));
    // textChanged also fires for setText, not just for typing, so ShowViewHeightBox applies its
    // height through this connection.
    connect(m_pViewHeightEdit, SIGNAL(textChanged(QString)), this, SLOT(SlotApplyAnalysisSet(QString)));
}

KVROperateInformationDialog::~KVROperateInformationDialog()
{
    // Without the engine the main window is being torn down: its scene and slots are gone.
    if (!m_pEngine)
        return;
    // m_pSheetLayer is set only when AddLayer returned a layer, so after a failed load there is
    // nothing to remove.
    if (m_nOperateType == kTypeSrtm3 && m_pSheetLayer) {
        KVRLayerTool layerTool(m_pEngine);
        layerTool.RemoveLayer(m_pSheetLayer);
    }
    // Ends the suspension that SetOperateType began. Connections last until the QObject base is
    // destroyed, so this emit still reaches its receivers.
    if (m_nOperateType == kTypeAddMarker)
        emit SignalDisSetSelectedFeature(false);
}

// Connect the panel's signals before calling this: type 20 emits at once, and a receiver connected
// later would get only the destructor's false. The destructor undoes the effect of the type that
// is current at that time.
void KVROperateInformationDialog::SetOperateType(int nType)
{
    m_nOperateType = nType;
    if (nType == kTypeSrtm3)
        AddSheetLayer();
    else if (nType == kTypeAddMarker)
        emit SignalDisSetSelectedFeature(true);
}

void KVROperateInformationDialog::AddSheetLayer()
{
    // A layer already held stops a repeated call from adding a second copy.
    if (!m_pEngine || !m_pEngine->scene || m_pSheetLayer)
        return;
    // Built from the executable's folder, so the result does not depend on the working directory.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/template/SRTM3Global2.kml");
    m_pSheetLayer = m_pEngine->scene->GetLayers()->AddLayer(path.toLocal8Bit().constData(), "", 0);
    if (m_pSheetLayer)
        m_pEngine->SlotFlyToLayer(m_pSheetLayer);
}

// Takes the height from the viewshed analysis if there is one, otherwise keeps the last value, at
// first 3.0, shown as "3.00".
void KVROperateInformationDialog::ShowViewHeightBox()
{
    if (m_pEngine && m_pEngine->scene && m_pEngine->scene->GetViewshedAnalysis())
        m_dViewHeight = m_pEngine->scene->GetViewshedAnalysis()->GetCenterHeight();
    // The rounded text is what gets applied: a centre height of 1.756 shows as 1.76, and
    // SlotApplyAnalysisSet parses 1.76 back into m_dViewHeight.
    m_pViewHeightEdit->setText(QString::number(m_dViewHeight, 'f', 2));
    m_pViewHeightBox->show();
}

// Runs on each text change, so typing 12 applies 1 and then 12. Text that is not a number parses
// as 0 and stops at the check below, leaving the analyses at their previous height.
void KVROperateInformationDialog::SlotApplyAnalysisSet(QString hei)
{
    m_dViewHeight = hei.toDouble();
    if (m_dViewHeight <= 0.0 || !m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    if (EKC::EKViewEnvelopeAnalysis* envelope = scene->GetViewEnvelopeAnalysis())
        envelope->SetCenterHeight(m_dViewHeight);
    if (EKC::EKViewshedAnalysis* viewshed = scene->GetViewshedAnalysis())
        viewshed->SetCenterHeight(m_dViewHeight);
    // A new viewshed or radar starts from the new height.
    if (m_pEngine->window && m_nOperateType == 10)
        m_pEngine->window->SetAction(EKC::EKEA_VIEWSHED);
    else if (m_pEngine->window && m_nOperateType == 11)
        m_pEngine->window->SetAction(EKC::EKEA_VIEW_ENVELOPE);
    scene->Refresh();
}

// Type 5 matches the row {5, 10, polyline}: pendingDrawKind becomes 10 and the window tracks a
// polyline. The loop runs on after a match, which changes nothing because no type has two rows.
void KVROperateInformationDialog::SlotChangeMouseActionToDraw()
{
    if (!m_pEngine)
        return;
    EKC::EKEAction action = EKC::EKEA_TRACK_POLYGON;
    for (const DrawStep& step : kDrawSteps) {
        if (step.type == m_nOperateType) {
            m_pEngine->pendingDrawKind = step.mode;
            action = step.action;
        }
    }
    if (m_pEngine->window)
        m_pEngine->window->SetAction(action);
    m_pEngine->toolMode = 2;
}

// The same type gets a different mode here than from the draw button: type 2 sets 3 when picking
// and 4 when drawing. A type without a row, such as 22, leaves pendingDrawKind as it was.
void KVROperateInformationDialog::SlotChangeMouseActionToSelect()
{
    if (!m_pEngine)
        return;
    for (const auto& typeMode : kSelectModes) {
        if (typeMode[0] == m_nOperateType)
            m_pEngine->pendingDrawKind = typeMode[1];
    }
    if (m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEA_SELECT);
    m_pEngine->toolMode = 2;
}

void KVROperateInformationDialog::closeEvent(QCloseEvent* event)
{
    CloseOperation();
    event->accept();
}

void KVROperateInformationDialog::reject()
{
    CloseOperation();
}

void KVROperateInformationDialog::CloseOperation()
{
    // A second close (the panel waits hidden for its deletion) must not end a later operation.
    if (m_bClosed) {
        QDialog::accept();
        return;
    }
    // Set before the signals and the question below, so a close that either of them triggers takes
    // the short branch above.
    m_bClosed = true;
    if (m_pEngine) {
        // Reads the action and pendingDrawKind as the operation left them, so it has to come
        // before both are reset.
        if (m_pEngine->window && m_pEngine->scene && m_pEngine->window->GetAction() == EKC::EKEA_TRACK_RECT
            && m_pEngine->pendingDrawKind == 0)
            m_pEngine->scene->ClearLastTrackRect();
        if (m_pEngine->window)
            m_pEngine->window->SetAction(EKC::EKEA_NONE);
        m_pEngine->toolMode = 0;
        m_pEngine->pendingDrawKind = 0;
    }
    emit SignalSetGUIEnabled(true);
    if (m_nOperateType != kTypeAddMarker)
        emit SignalDisHighlightSelectFeature();
    // The order of the tests matters: the user is asked only when types 9 to 11 have results, and
    // the engine is tested after the answer because the QPointer turns null if the engine is
    // deleted while the question is open.
    if (m_bMeasuring && m_nOperateType >= 9 && m_nOperateType <= 11 && AskToClearAnalyses() && m_pEngine
        && m_pEngine->scene) {
        m_pEngine->scene->ClearAnalysis();
        m_pEngine->scene->Refresh();
    }
    QDialog::accept();
    // Sent last, since the receiver takes the panel over for deletion.
    emit SignalDeleteOperateInfoDialog();
}

// True only for the clear button. A null result counts as no, and No is the default button.
bool KVROperateInformationDialog::AskToClearAnalyses()
{
    QMessageBox box(this);
    box.setWindowFlags(Qt::Drawer);
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(QStringLiteral("是否需要清除所有分析？"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("清除"));
    box.setButtonText(QMessageBox::No, QStringLiteral("不清除"));
    box.setDefaultButton(QMessageBox::No);
    QAbstractButton* clicked = KVRPrompt::Exec(box);
    return clicked && clicked == box.button(QMessageBox::Yes);
}

} // namespace KVR
