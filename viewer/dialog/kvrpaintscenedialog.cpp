/*
 * Runs the drawing of roads, ground, facades and buildings in the 3D view. Choosing a tool fixes
 * the paint type and the window's drawing action; after that the render widget's signals drive the
 * work. A new feature is remembered and painted, painted again while it is being drawn, and
 * entered in the scene tree at the end. The constructor and SetRenderWidget change the snapping
 * and picking of the main view, and BeforeClose puts them back.
 */
#include "dialog/kvrpaintscenedialog.h"

#include "engine/kvrengine.h"
#include "widget/kvrpaintscenewidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "window/kvrmainwindow.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// What differs between the tools: the icon, the window's drawing action, the dialog height once
// the panel is visible, and the code sent with SignalRecordUserOperation.
struct PaintTool
{
    const char* icon;
    int action;
    int height;
    const char* code;
};

// The index is the paint type given to the panel and the model, so the order must agree with
// m_toolNames and with the model's constants such as PaintRoad.
const PaintTool kTools[4] = {
    {":/Images/kvr_icon/operate/paintroad.png", EKC::EKEA_DRAW_LINE, 470, "0132"},
    {":/Images/kvr_icon/operate/paintground.png", EKC::EKEA_DRAW_POLYGON, 465, "0133"},
    {":/Images/kvr_icon/operate/paintfacade.png", EKC::EKEA_DRAW_LINE, 470, "0134"},
    {":/Images/kvr_icon/operate/paintbuilding.png", EKC::EKEA_DRAW_POLYGON, 490, "0135"},
};

} // namespace

KVRPaintSceneDialog::KVRPaintSceneDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_toolNames{{0, QStringLiteral("绘制道路")},
                  {1, QStringLiteral("绘制地面")},
                  {2, QStringLiteral("绘制立面")},
                  {3, QStringLiteral("绘制建筑")}}
    , m_pModel(new KVRPaintSceneModel(pEngine, this))
{
    // Painting snaps new nodes to objects; the user's choice comes back on close.
    if (m_pEngine && m_pEngine->scene) {
        EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
        // The old value is stored before snapping is forced on, since BeforeClose has nothing else
        // to restore it from.
        m_bObjectSnap = args->m_bObjectSnap != 0;
        if (!m_bObjectSnap)
            args->m_bObjectSnap = 1;
    }

    auto* tools = new QHBoxLayout;
    tools->addStretch();
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QString::fromUtf8(kTools[i].icon)));
        button->setIconSize(QSize(30, 30));
        button->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;}QToolButton:hover,QToolButton:pressed{background-color:#c4c4c4;}"));
        button->setToolTip(m_toolNames.value(i));
        // The index is captured by value; a reference to the loop variable would dangle by the
        // time of the click.
        connect(button, &QToolButton::clicked, this, [this, i] { SlotStartPaint(i); });
        tools->addWidget(button);
        tools->addSpacing(10);
        m_toolButtons << button;
    }
    tools->addStretch();

    m_pPanel = new KVRPaintSceneWidget(this);
    m_pPanel->hide();
    auto* layout = new QVBoxLayout;
    layout->addLayout(tools);
    layout->addWidget(m_pPanel);
    layout->addStretch(1);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    AddContentLayout(layout);

    SetTitle(QStringLiteral("  场景绘制"));
    // Sized up front: the tab places it by its width before it is shown.
    setFixedSize(320, 320);
    // The user has to work in the 3D view while this dialog stays open, which a modal dialog would
    // block.
    setModal(false);
}

// Null is allowed and connects nothing. Call it once per widget: these connections are not unique,
// so a second call would make each slot run twice per signal.
void KVRPaintSceneDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    if (!m_pRenderWidget)
        return;
    connect(m_pRenderWidget, &KVRRenderWidget::SignalDrawFeatureAdded, this,
            &KVRPaintSceneDialog::SlotDrawFeatureAdded);
    connect(m_pRenderWidget, &KVRRenderWidget::SignalDrawFeatureFinished, this,
            &KVRPaintSceneDialog::SlotDrawFeatureFinished);
    connect(m_pRenderWidget, &KVRRenderWidget::SignalEndingEditObject, this, &KVRPaintSceneDialog::SlotResetDialog);
    connect(m_pRenderWidget, &KVRRenderWidget::SignalObjectDrawing, this, &KVRPaintSceneDialog::SlotObjectDrawing);
    if (auto* mainWindow = qobject_cast<KVRMainWindow*>(parentWidget()))
        mainWindow->SlotDisHightLighSelectFeature();
    // While the dialog is open, clicks in the view place nodes, so they must not select objects in
    // the main window as well.
    SetMainWindowPicking(false);
}

void KVRPaintSceneDialog::SetSceneDataTree(KVRSceneDataTreeWidget* pTree)
{
    // Both tree signals carry an item and a column, so one can be connected straight to the other.
    // The unique connection keeps a repeated call from doubling the clicks.
    m_pSceneDataTree = pTree;
    m_pModel->SetSceneDataTree(pTree);
    if (pTree)
        connect(pTree, &QTreeWidget::itemChanged, pTree, &QTreeWidget::itemClicked, Qt::UniqueConnection);
}

// Does nothing unless the parent is the main window and a render widget is set. Connecting is
// unique, so restoring a connection that still exists does not make a click count twice.
void KVRPaintSceneDialog::SetMainWindowPicking(bool bConnected)
{
    auto* mainWindow = qobject_cast<KVRMainWindow*>(parentWidget());
    if (!mainWindow || !m_pRenderWidget)
        return;
    if (bConnected)
        connect(m_pRenderWidget, &KVRRenderWidget::SignalSelectObject, mainWindow, &KVRMainWindow::SlotSelectObject,
                Qt::UniqueConnection);
    else
        disconnect(m_pRenderWidget, &KVRRenderWidget::SignalSelectObject, mainWindow,
                   &KVRMainWindow::SlotSelectObject);
}

void KVRPaintSceneDialog::SetWindowAction(int nAction)
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(static_cast<EKC::EKEAction>(nAction));
}

void KVRPaintSceneDialog::SlotResetDialog() {}

void KVRPaintSceneDialog::SlotStartPaint(int nCurrentButton)
{
    if (nCurrentButton < 0 || nCurrentButton > 3)
        return;
    m_nPaintType = nCurrentButton;
    m_pPanel->SetPaintType(nCurrentButton);
    // Exactly one button stays pressed, which shows the active tool.
    for (int i = 0; i < m_toolButtons.size(); ++i)
        m_toolButtons[i]->setDown(i == nCurrentButton);

    // Road and facade share EKEA_DRAW_LINE, so without going through 0 a switch between them would
    // only set the same action again.
    SetWindowAction(0);
    // Features drawn into a hidden layer would not be seen, so the target layer is made visible
    // first.
    EKC::EKLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetDestLayerFeatureAdd() : nullptr;
    if (layer && !layer->IsVisible())
        layer->SetVisible(true);
    const PaintTool& tool = kTools[nCurrentButton];
    SetWindowAction(tool.action);
    // The dialog grows from 320 by 320 to make room for the panel, for example to 320 by 470 for a
    // road.
    setFixedSize(320, tool.height);
    emit SignalRecordUserOperation(QString::fromLatin1(tool.code), QString(), QString());
    m_pPanel->show();
}

void KVRPaintSceneDialog::SlotDrawFeatureAdded(EKC::EKRenderer* pRender)
{
    // A null renderer, or one that is not a feature renderer, ends up as a null feature and is
    // ignored.
    auto* renderer = dynamic_cast<EKC::EKFeatureRenderer*>(pRender);
    EKC::EKFeature* feature = renderer ? renderer->GetFeature() : nullptr;
    if (!feature)
        return;
    m_pCurrentFeature = feature;
    // Starts from fresh defaults, then takes the panel's values. The result is also the baseline
    // that SlotObjectDrawing compares with.
    m_param = KVRPaintSceneParam();
    m_pPanel->GetPaintSceneParam(m_param);
    m_pModel->PaintScene(m_pCurrentFeature, m_nPaintType, m_param);
}

void KVRPaintSceneDialog::SlotObjectDrawing(EKC::EKGeometry*, int)
{
    if (!m_pCurrentFeature)
        return;
    KVRPaintSceneParam param;
    m_pPanel->GetPaintSceneParam(param);
    // A road follows its centre line; the others only change with the panel.
    if (m_nPaintType == KVRPaintSceneModel::PaintRoad) {
        m_pModel->PaintScene(m_pCurrentFeature, m_nPaintType, param);
    } else if (param != m_param) {
        m_param = param;
        m_pModel->PaintScene(m_pCurrentFeature, m_nPaintType, m_param);
    }
}

void KVRPaintSceneDialog::SlotDrawFeatureFinished(EKC::EKEAction)
{
    if (!m_pCurrentFeature)
        return;
    if (m_pCurrentFeature->IsHighlight())
        m_pCurrentFeature->SetHighlight(false);
    // Read from the panel again, so a change made after the last repaint still counts for the
    // altitude mode.
    if (m_nPaintType == KVRPaintSceneModel::PaintGround) {
        KVRPaintSceneParam param;
        m_pPanel->GetPaintSceneParam(param);
        m_pModel->SetAltitudeMode(m_pCurrentFeature, param);
    }
    if (m_nPaintType == KVRPaintSceneModel::PaintRoad) {
        // The centre line only guided the drawing.
        if (EKC::EKLayer* layer = m_pCurrentFeature->GetLayer())
            layer->RemoveFeature(m_pCurrentFeature);
        if (EKC::EKFeature* road = m_pModel->GetRoadFeature()) {
            // The road enters the tree before the model releases it, and a missing road leaves the
            // tree unchanged.
            m_pModel->AddFeatureToTree(road);
            m_pModel->ReleaseCurrentFeature();
        }
    } else {
        m_pModel->AddFeatureToTree(m_pCurrentFeature);
    }
    // Until the next feature is added, further drawing signals now return early.
    m_pCurrentFeature = nullptr;
}

// Undoes the dialog's changes to the view: clears the selection, restores the user's snapping,
// ends the drawing action and reconnects picking. It always allows the close.
bool KVRPaintSceneDialog::BeforeClose()
{
    if (m_pEngine && m_pEngine->scene) {
        EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
        args->GetRenderSelection()->Clear();
        args->m_bObjectSnap = m_bObjectSnap ? 1 : 0;
    }
    SetWindowAction(0);
    if (m_pEngine)
        m_pEngine->toolMode = 0;
    SetMainWindowPicking(true);
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
