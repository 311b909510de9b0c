/*
 * Connects the tool buttons, the picks in the 3D view and the input fields through shared state:
 * the current tool, the picked model and its layer. Choosing a tool drops the pick and sets the
 * tool's action and mode; a click then stores a new model and layer or, where nothing is selected,
 * may move the model picked before. Rotation flows both ways between fields and model, while scale
 * is only displayed. Ending an edit saves the layer and arms the same tool again. Picks arrive
 * only after SetRenderWidget, and copying needs the scene tree to be set.
 */
#include "dialog/kvreditmodeldialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrscreenpositiontool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeoentity.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "ekrenderargs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace KVR {

namespace {

// One tool of the palette. The action and mode go to SetTool, the code to the usage record and the
// guide to the help text. Tip and guide are read as UTF-8, icon and code as Latin-1.
struct ModelTool
{
    const char* tip;
    const char* icon;
    int action;
    int mode;
    const char* code;
    const char* guide;
};

// The row index is the tool number: 0 moves, 1 raises, 2 rotates, 3 scales. The methods below
// compare m_nCurrentTool with these numbers, so rows cannot be reordered without changing them.
// The buttons are added in the same order.
const ModelTool kTools[] = {
    {"模型平移", "modelmove.png", 6, 8, "0128",
     "模型平移：\n\n1、点击要平移的模型；\n2、拖拽模型并移动位置；\n3、双击结束。\n\n特别：\n1、勾选复制，则直接对选中模型生成一个副本，同时移动到新位置；\n2、勾选快速平移，可以拖拽模型或者在地图上点击地点实现模型快速平移。平移时支持人工模型依附到实景(倾斜)模型。"},
    {"模型升降", "modelelevate.png", 8, 9, "0129", "模型升降：\n\n1、点击要升降的模型；\n2、拖拽模型实现升降；\n3、双击结束。"},
    {"模型旋转", "modelrotate.png", 9, 10, "0130",
     "模型旋转：\n\n1、点击要旋转的模型；\n2、拖拽模型实现旋转；\n3、双击结束。\n\n特别：\n可以直接输入XYZ的旋转角度来调整模型角度"},
    {"模型缩放", "modelzoom.png", 7, 11, "0131", "模型缩放：\n\n1、点击要缩放的模型；\n2、拖拽模型实现缩放；\n3、双击结束。"},
};
constexpr int kToolCount = int(sizeof(kTools) / sizeof(kTools[0]));

// Keeps six significant digits, so 12.3456789 reads "12.3457" and 90.0 reads "90". The fields
// therefore show a rounded value, not the exact one of the model.
QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

KVREditModelDialog::KVREditModelDialog(KVREngine* pEngine, QWidget* parent)
    : KVREditPaletteDialog(pEngine, parent)
{
    BuildWidgets();
    setWindowTitle(QStringLiteral("人工模型操作"));
    setFixedSize(300, 355);
    // textEdited fires for typing but not for setText, so values written by ShowRotation do not
    // come back as edits of the model.
    for (KVREnteredLineEdit* edit : {m_pXEdit, m_pYEdit, m_pZEdit})
        connect(edit, &QLineEdit::textEdited, this, &KVREditModelDialog::SlotModifyModelParameter);
}

void KVREditModelDialog::BuildWidgets()
{
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addStretch();
    nameRow->addWidget(new QLabel(QStringLiteral("当前模型："), this));
    m_pModelNameLabel = new QLabel(QStringLiteral("未选中"), this);
    nameRow->addWidget(m_pModelNameLabel);
    nameRow->addStretch();
    layout->addLayout(nameRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const ModelTool& tool : kTools)
        AddToolButton(QString::fromUtf8(tool.tip), QString::fromLatin1(tool.icon), buttons);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* controls = new QHBoxLayout;
    m_pCopyCheckBox = new QCheckBox(QStringLiteral("复制"), this);
    m_pXLabel = new QLabel(QStringLiteral("X"), this);
    m_pXEdit = new KVREnteredLineEdit(this);
    m_pYLabel = new QLabel(QStringLiteral("Y"), this);
    m_pYEdit = new KVREnteredLineEdit(this);
    m_pZLabel = new QLabel(QStringLiteral("Z"), this);
    m_pZEdit = new KVREnteredLineEdit(this);
    m_pScaleLabel = new QLabel(QStringLiteral("缩放倍数:"), this);
    m_pScaleEdit = new QLineEdit(this);
    // The scale is an output: it changes through dragging in the 3D view, and no slot reads this
    // field.
    m_pScaleEdit->setEnabled(false);
    m_pQuickMoveCheckBox = new QCheckBox(QStringLiteral("快速平移"), this);
    controls->addWidget(m_pCopyCheckBox);
    controls->addWidget(m_pXLabel);
    controls->addWidget(m_pXEdit);
    controls->addSpacing(15);
    controls->addWidget(m_pYLabel);
    controls->addWidget(m_pYEdit);
    controls->addSpacing(15);
    controls->addWidget(m_pZLabel);
    controls->addWidget(m_pZEdit);
    controls->addWidget(m_pScaleLabel);
    controls->addWidget(m_pScaleEdit);
    controls->addStretch();
    controls->addWidget(m_pQuickMoveCheckBox);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_pXEdit), static_cast<QLineEdit*>(m_pYEdit),
                            static_cast<QLineEdit*>(m_pZEdit), m_pScaleEdit})
        edit->setMaximumHeight(19);
    // No tool is chosen yet, so the controls that belong to single tools start hidden;
    // ShowToolGuide reveals those of the chosen one.
    for (QWidget* widget : {static_cast<QWidget*>(m_pCopyCheckBox), static_cast<QWidget*>(m_pScaleLabel),
                            static_cast<QWidget*>(m_pScaleEdit), static_cast<QWidget*>(m_pQuickMoveCheckBox)})
        widget->hide();
    SetRotationFieldsVisible(false);
    layout->addLayout(controls);

    // The guide field is not created here. It comes from the base class and must exist before this
    // method runs.
    layout->addWidget(m_pGuideTextEdit);
}

// Axis 0 is X and 1 is Y; every other number gives the Z field.
KVREnteredLineEdit* KVREditModelDialog::GetRotationEdit(int nAxis) const
{
    return nAxis == 0 ? m_pXEdit : nAxis == 1 ? m_pYEdit : m_pZEdit;
}

void KVREditModelDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    // A null widget is stored, but nothing is connected and the main window's picking is left as
    // it was.
    if (!pRenderWidget)
        return;
    connect(pRenderWidget, &KVRRenderWidget::SignalSelectObject, this, &KVREditModelDialog::SlotSelectObject);
    connect(pRenderWidget, &KVRRenderWidget::SignalModelParameterValue, this,
            &KVREditModelDialog::SlotModelParameterValue);
    connect(pRenderWidget, &KVRRenderWidget::SignalEndingEditObject, this, &KVREditModelDialog::SlotResetDialog);
    SuspendMainWindowPick();
}

// Runs for a button and again from EndEditing to arm the same tool. The range check protects the
// index into kTools; a number outside it changes nothing.
void KVREditModelDialog::SlotDoEdit(int nTool)
{
    if (nTool < 0 || nTool >= kToolCount)
        return;
    m_nCurrentTool = nTool;
    ClearRenderSelection();
    UnlockEditSelection();
    // Only the model is dropped. m_pLayer stays, so a later end of editing or a pick in another
    // layer can still save it.
    m_pModel = nullptr;
    if (m_pEngine)
        m_pEngine->toolMode = 0;
    // Starting the move tool allows one new copy for the next picked model.
    if (nTool == 0)
        m_bCopied = false;
    const ModelTool& tool = kTools[nTool];
    SetTool(tool.action, tool.mode);
    emit SignalRecordUserOperation(QString::fromLatin1(tool.code), QString(), QString());
    PressToolButton();
    ShowToolGuide(nTool);
}

// Hiding a check box does not untick it, which is why SlotSelectObject also tests for tool 0
// before it copies or moves quickly.
void KVREditModelDialog::ShowToolGuide(int nTool)
{
    ShowGuide(QString::fromUtf8(kTools[nTool].guide));
    m_pCopyCheckBox->setVisible(nTool == 0);
    m_pQuickMoveCheckBox->setVisible(nTool == 0);
    SetRotationFieldsVisible(nTool == 2);
    m_pScaleLabel->setVisible(nTool == 3);
    m_pScaleEdit->setVisible(nTool == 3);
}

void KVREditModelDialog::SetRotationFieldsVisible(bool bVisible)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_pXLabel), static_cast<QWidget*>(m_pXEdit),
                            static_cast<QWidget*>(m_pYLabel), static_cast<QWidget*>(m_pYEdit),
                            static_cast<QWidget*>(m_pZLabel), static_cast<QWidget*>(m_pZEdit)})
        widget->setVisible(bVisible);
}

void KVREditModelDialog::ShowRotation(const EKC::EKPoint3d& rotation)
{
    m_pXEdit->setText(Number(rotation.x));
    m_pYEdit->setText(Number(rotation.y));
    m_pZEdit->setText(Number(rotation.z));
}

void KVREditModelDialog::SlotSelectObject(EKC::EKPoint2i point)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKRenderer* selected = m_pEngine->scene->GetSelectedObject();
    // Nothing is selected at this point. For the move tool the click is then a possible target for
    // the model picked earlier; the other tools ignore it.
    if (!selected) {
        if (m_nCurrentTool == 0)
            QuickMove(point);
        return;
    }
    // The selected object need not be a feature. The cast then gives null and the click has no
    // effect.
    auto* renderer = dynamic_cast<EKC::EKFeatureRenderer*>(selected);
    EKC::EKFeature* feature = renderer ? renderer->GetFeature() : nullptr;
    if (!feature)
        return;
    EKC::EKLayer* layer = feature->GetLayer();
    if (layer)
        layer->SetEditable(true);
    m_pModelNameLabel->setText(QString::fromUtf8(feature->GetName().Cstr()));
    // SaveLayer saves whatever m_pLayer names, so the layer being left must be saved before the
    // member takes the new one.
    if (m_pLayer && m_pLayer != layer)
        SaveLayer();
    m_pLayer = layer;

    EKC::EKGeometry* geometry = feature->GetGeometry();
    if (!geometry || geometry->GetType() != EKC::EKGeometry::GEO_MODEL) {
        KVRPrompt::Information(m_pMainWindow, QStringLiteral("提示"),
                               QStringLiteral("请选择人工模型(*.gcm *.3ds *.obj)"));
        ClearRenderSelection();
        return;
    }
    // A different model resets the flag and may be copied in its turn. Picking the same model
    // again keeps it, so repeated clicks do not pile up copies.
    if (m_pModel) {
        m_pModel->SetHighlight(false);
        if (m_pModel != geometry)
            m_bCopied = false;
    }
    m_pModel = geometry;
    // The fields are filled at the pick, so they are right before the first drag. Of the scale
    // only x is shown.
    if (m_nCurrentTool == 3)
        m_pScaleEdit->setText(Number(geometry->GetScale().x));
    else if (m_nCurrentTool == 2)
        ShowRotation(geometry->GetRotation());
    else if (m_nCurrentTool == 0 && m_pCopyCheckBox->isChecked() && !m_bCopied)
        CopyPickedModel(feature);
}

void KVREditModelDialog::CopyPickedModel(EKC::EKFeature* pFeature)
{
    if (!m_pSceneDataTree)
        return;
    // The feature is looked up beneath its layer's item. If either item is missing the method
    // leaves without setting m_bCopied, and the next pick tries again.
    KVRQTreeWidgetItem* layerItem = m_pSceneDataTree->GetItemByLayer(m_pLayer);
    KVRQTreeWidgetItem* item = layerItem ? m_pSceneDataTree->GetItemByData(pFeature, layerItem) : nullptr;
    if (!item)
        return;
    m_pSceneDataTree->GetTreeModel()->CopyItemData(item);
    m_pSceneDataTree->GetTreeModel()->PasteItemData(item);
    // The copy stays at the old place; the drag goes on with the picked model.
    m_bCopied = true;
}

void KVREditModelDialog::QuickMove(const EKC::EKPoint2i& point)
{
    // Reset before the checks, so a click beside the models ends the current copy round even when
    // quick move is off.
    m_bCopied = false;
    if (!m_pQuickMoveCheckBox->isChecked() || !m_pModel)
        return;
    EKC::EKPoint3d position;
    GetGeoPositionAtScreenPoint(position, point, m_pEngine);
    // A zero coordinate means nothing was hit; the ground at sea level comes back within
    // micrometres of 0.
    if (position.x == 0.0 || position.y == 0.0 || std::abs(position.z) < 1e-3)
        return;
    // The height found at the click is meant as absolute, so the mode has to follow; in another
    // altitude mode the same z would be measured from a different base.
    m_pModel->SetPosition(position);
    if (m_pModel->GetAltitudeMode() != EKC::EKGeometry::ALTITUDE_ABSOLUTE)
        m_pModel->SetAltitudeMode(EKC::EKGeometry::ALTITUDE_ABSOLUTE);
}

// Reports from the 3D view update the fields of the scale and rotate tools. Moving and raising
// have no field, so their values are dropped.
void KVREditModelDialog::SlotModelParameterValue(EKC::EKPoint3d point3d)
{
    if (m_nCurrentTool == 3)
        m_pScaleEdit->setText(Number(point3d.x));
    else if (m_nCurrentTool == 2)
        ShowRotation(point3d);
}

void KVREditModelDialog::SlotModifyModelParameter(QString strText)
{
    // The cast also covers the case without a picked model, as a dynamic_cast of null gives null.
    auto* entity = dynamic_cast<EKC::EKGeoEntity*>(m_pModel);
    if (!entity)
        return;
    // Text that is no number, such as a lone "-", converts to 0, so the axis goes to 0 until the
    // input becomes readable.
    const double value = strText.toDouble();
    // One slot serves three fields and tells them apart by the sender; called directly rather than
    // through a signal, it changes nothing.
    QObject* edit = sender();
    if (edit == m_pXEdit)
        entity->SetRotateX(value);
    else if (edit == m_pYEdit)
        entity->SetRotateY(value);
    else if (edit == m_pZEdit)
        entity->SetRotateZ(value);
}

// The layer is saved first, then SlotDoEdit clears the selection and arms the same tool for the
// next model. This also emits the usage record once more. Before any tool was chosen the index is
// negative and nothing is armed.
void KVREditModelDialog::EndEditing()
{
    m_bCopied = false;
    SaveLayer();
    m_pModel = nullptr;
    if (m_nCurrentTool >= 0)
        SlotDoEdit(m_nCurrentTool);
}

void KVREditModelDialog::SlotResetDialog()
{
    EndEditing();
}

void KVREditModelDialog::SaveLayer()
{
    // Does nothing until a pick has set the layer.
    if (m_pLayer && m_pEngine)
        KVRLayerTool(m_pEngine).SaveLayer(m_pLayer);
}

} // namespace KVR
