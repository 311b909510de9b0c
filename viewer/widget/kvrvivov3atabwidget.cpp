/*
 * Fills a ribbon tab from a table of buttons and starts the model, point cloud, painting and
 * flight tools behind them. Some slots hand the work to the scene tree, some set the engine's
 * action and ask for an operation panel through StartOperation, and the others open a dialog. The
 * dialogs shown without blocking first announce SignalSetGUIEnabled(false), and their own signal
 * of that name is forwarded, which is how they can switch the interface back on. The engine and
 * the scene tree may be null, so the slots test what they need before using it.
 */
#include "widget/kvrvivov3atabwidget.h"

#include "dialog/kvreditmodeldialog.h"
#include "dialog/kvrflyanimationdialog.h"
#include "dialog/kvrmodeltranslationdialog.h"
#include "dialog/kvrpaintscenedialog.h"
#include "dialog/kvrpointclouddialog.h"
#include "dialog/kvrprompt.h"
#include "dialog/kvrqingxiedatadialog.h"
#include "ekfeature.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrstyledribbonbutton.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

namespace {

// The item's model layer, or null when it is no model item.
EKC::EKLayer* ModelLayer(KVRQTreeWidgetItem* item)
{
    // The kind is tested before the cast because it alone tells what the item's data points to;
    // casting another item's data would yield a bogus layer.
    if (!item || item->GetType() != KVRIK_MODEL_LAYER)
        return nullptr;
    return static_cast<EKC::EKLayer*>(item->GetData());
}

// For oblique models this name also serves as the file path, see CollectObliqueModels, so it must
// be decoded as UTF-8 for paths with Chinese characters to survive.
QString LayerName(EKC::EKLayer* layer)
{
    return QString::fromUtf8(layer->GetName().Cstr());
}

} // namespace

KVRVivov3ATabWidget::KVRVivov3ATabWidget(QWidget* pOwner)
    : m_pOwner(pOwner)
{
    // One button per row. A slot is stored as a member function pointer, so all rows can be
    // connected by the same line in the loop below.
    struct Row
    {
        const char* group;
        const char* text;
        const char* icon;
        const char* toolTip;
        void (KVRVivov3ATabWidget::*slot)();
        // The picture is the button's own 30 x 30 icon, not its style sheet's background.
        bool ownIcon;
        // Where the tab keeps the button, for the slots that ask which button sent.
        KVRRibbonButton* KVRVivov3ATabWidget::*kept;
    };
    const char* const obliqueIndexTip = "把osgb格式的倾斜摄影测量数据转换成zfp格式数据文件,场景浏览速度更快";
    const Row rows[] = {
        {"加载倾斜摄影", "选择索引", "scene/opendata.png", "打开osgb格式转换后的zfp格式倾斜摄影数据文件",
         &KVRVivov3ATabWidget::SlotAddLayer, true, nullptr},
        {"生成倾斜摄影索引", "大疆智图", "scene/djzt.png", obliqueIndexTip, &KVRVivov3ATabWidget::SlotShowQingXieDataDialog,
         true, &KVRVivov3ATabWidget::m_pDJITerraButton},
        {"生成倾斜摄影索引", "Vivov3A", "scene/vivov3a.png", obliqueIndexTip,
         &KVRVivov3ATabWidget::SlotShowQingXieDataDialog, true, &KVRVivov3ATabWidget::m_pVivov3AButton},
        {"倾斜摄影数据编辑", "添加地标", "operate/addmarker.png", "", &KVRVivov3ATabWidget::SlotShowAddMarkerDialog,
         false, nullptr},
        {"倾斜摄影数据编辑", "模型平移", "operate/pingyi.png", "可以对倾斜摄影模型进行平移，升降操作。",
         &KVRVivov3ATabWidget::SlotModelTranslation, false, nullptr},
        {"人工模型编辑", "添加模型", "operate/addmodel.png",
         "在当前地图的中心添加一个三维模型，格式支持3ds、obj、gcm等。添加后可以使用“平移对象”移动模型的位置。右键“属性”"
         "修改模型的名称和样式",
         &KVRVivov3ATabWidget::SlotAddModel, false, nullptr},
        {"人工模型编辑", "模型操作", "operate/modeledit.png", "可以对人工模型进行平移、缩放、旋转等操作。",
         &KVRVivov3ATabWidget::SlotEditModel, false, nullptr},
        {"场景绘制", "场景绘制", "operate/paintscene.png", "可以直接在地图中绘制带贴图的矢量道路、地面、立面和建筑。",
         &KVRVivov3ATabWidget::SlotPaintScene, false, nullptr},
        {"点云", "加载点云", "begin/pointcloud.png", "支持加载las格式点云模型。", &KVRVivov3ATabWidget::SlotAddPointCloud,
         false, nullptr},
        {"飞行", "沿线飞行", "operate/flyalongline.png",
         "在空中视角模拟飞机沿航线飞行，须先使用“选择对象”选中一条线(可在线设置中设置线高度)",
         &KVRVivov3ATabWidget::SlotShowAlongLineFlyDialog, false, nullptr},
        {"飞行", "视点飞行", "flyanimation/flyanimation.png", "", &KVRVivov3ATabWidget::SlotFlyAnimationDialog, false,
         nullptr},
    };
    KVRRibbonTabGroupWidget* group = nullptr;
    for (const Row& row : rows) {
        const QString title = QString::fromUtf8(row.group);
        // A group is opened whenever the title differs from the previous row's, so rows of one
        // group must stand next to each other. The two index buttons share a title and land in one
        // group; placing another group's row between them would create that group twice.
        if (!group || group->GetTitle() != title) {
            group = new KVRRibbonTabGroupWidget(title);
            AddGroup(group);
        }
        const QString text = QString::fromUtf8(row.text);
        const QString toolTip = QString::fromUtf8(row.toolTip);
        KVRRibbonButton* button = nullptr;
        // The two kinds of button take the icon differently: this constructor needs the full path
        // from RibbonIconPath, while CreateStyledRibbonButton is given the bare name from the
        // table.
        if (row.ownIcon) {
            button = new KVRRibbonButton(text, RibbonIconPath(QString::fromUtf8(row.icon)), nullptr);
            button->setToolTip(toolTip);
        } else {
            button = CreateStyledRibbonButton(text, QString::fromUtf8(row.icon), toolTip);
        }
        // Stores the button in the member the row names. SlotShowQingXieDataDialog later compares
        // its sender with these members, so a row for that slot without one would open nothing.
        if (row.kept)
            this->*row.kept = button;
        // The row is recognised by its slot, so a further row using the same slot would get this
        // object name too.
        if (row.slot == &KVRVivov3ATabWidget::SlotAddPointCloud)
            button->setObjectName(QStringLiteral("KVRRibbonButton"));
        connect(button, &QToolButton::released, this, row.slot);
        group->AddButton(button);
    }
    FinishGroups();
}

KVRVivov3ATabWidget::ModelNameTest KVRVivov3ATabWidget::DefaultModelNameTest()
{
    return &KVRLayerTool::IsLocalZfpFile;
}

// Lists the current item first and then the layer root's direct children, keeping model layers
// whose name passes the test. With A, B and C under the root and B current, the result is B, A, C.
// Models nested deeper are found only when they are the current item. Without a tree the list is
// empty.
QList<KVRObliqueModelInfo> KVRVivov3ATabWidget::CollectObliqueModels(const ModelNameTest& nameTest) const
{
    QList<KVRObliqueModelInfo> models;
    if (!m_pSceneDataTree)
        return models;
    auto add = [&](KVRQTreeWidgetItem* item, EKC::EKLayer* layer) {
        const QString name = LayerName(layer);
        if (!nameTest(name))
            return;
        KVRObliqueModelInfo info;
        info.strFilePath = name;
        info.pItem = item;
        info.pLayer = layer;
        models.append(info);
    };
    KVRQTreeWidgetItem* current = m_pSceneDataTree->GetCurrentItem();
    // Stays null when the current item is no model layer; the comparison in the loop then excludes
    // nothing.
    EKC::EKLayer* currentLayer = ModelLayer(current);
    if (currentLayer)
        add(current, currentLayer);
    KVRQTreeWidgetItem* root = m_pSceneDataTree->GetLayerRootItem();
    for (int i = 0; root && i < root->childCount(); ++i) {
        KVRQTreeWidgetItem* child = root->child(i);
        EKC::EKLayer* layer = ModelLayer(child);
        // The current layer was already handled above, so skipping it keeps it from being listed
        // twice.
        if (layer && layer != currentLayer)
            add(child, layer);
    }
    return models;
}

// Puts the engine into the wanted mode before emitting, so that a directly connected receiver
// already finds the action, kind and mode in place when it opens its panel. Without an engine
// window nothing changes and no panel is asked for.
void KVRVivov3ATabWidget::StartOperation(int nAction, int nKind, int nMode, KVROperateDialogType type)
{
    if (!m_pEngine || !m_pEngine->window)
        return;
    m_pEngine->window->SetAction(EKC::EKEAction(nAction));
    m_pEngine->pendingDrawKind = nKind;
    m_pEngine->toolMode = nMode;
    emit SignalShowOperateDialog(type);
}

void KVRVivov3ATabWidget::SlotAddLayer()
{
    if (m_pSceneDataTree)
        m_pSceneDataTree->SlotAddLayerByFilter(QStringLiteral("倾斜摄影数据索引(*.zfp)"),
                                               QStringLiteral("选择倾斜摄影*.zfp索引文件 （如没有索引文件请先生成）"));
}

void KVRVivov3ATabWidget::SlotShowAddMarkerDialog()
{
    StartOperation(EKC::EKEA_NONE, 19, 1, OperateAddMarker);
}

// Differs from the marker slot in that it starts an engine action at once, the tracking of a
// polyline, where the marker passes EKEA_NONE.
void KVRVivov3ATabWidget::SlotShowAlongLineFlyDialog()
{
    StartOperation(EKC::EKEA_TRACK_POLYLINE, 15, 2, OperateAlongLineFly);
}

void KVRVivov3ATabWidget::SlotModelTranslation()
{
    if (!m_pEngine || !m_pSceneDataTree)
        return;
    QList<KVRObliqueModelInfo> models = CollectObliqueModels();
    // Checked before the dialog is made and the interface disabled, so leaving here has nothing to
    // undo.
    if (models.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("未发现倾斜摄影模型"));
        return;
    }
    auto* dialog = new KVRModelTranslationDialog(m_pEngine, m_pOwner);
    connect(dialog, &KVRModelTranslationDialog::SignalSetGUIEnabled, this, &KVRVivov3ATabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRModelTranslationDialog::SignalRecordUserOperation, this,
            &KVRVivov3ATabWidget::SignalRecordUserOperation);
    dialog->SetRenderWidget(m_pRenderWidget);
    dialog->SetSceneDataTree(m_pSceneDataTree);
    dialog->SetModelList(models);
    // show() returns immediately, so the interface cannot be enabled again at the end of this
    // slot; that has to come through the signal connected above.
    emit SignalSetGUIEnabled(false);
    dialog->show();
}

void KVRVivov3ATabWidget::SlotAddModel()
{
    if (m_pSceneDataTree)
        m_pSceneDataTree->SlotAddModel();
}

void KVRVivov3ATabWidget::SlotShowQingXieDataDialog()
{
    // sender() is null when the slot is called directly rather than by a signal, and the test
    // below then returns. The slot therefore works only from one of the two kept buttons.
    const QObject* source = sender();
    if (!m_pEngine || !m_pSceneDataTree || !source || (source != m_pDJITerraButton && source != m_pVivov3AButton))
        return;
    // The first argument tells the dialog which button was used: 1 for m_pDJITerraButton, 0 for
    // m_pVivov3AButton.
    auto* dialog = new KVRQingXieDataDialog(source == m_pDJITerraButton ? 1 : 0, m_pEngine, this);
    connect(dialog, &KVRQingXieDataDialog::SignalAddQingxieDataToLayer, m_pSceneDataTree,
            &KVRSceneDataTreeWidget::SlotAddQingxieDataToLayer);
    connect(dialog, &KVRQingXieDataDialog::SignalRecordUserOperation, this,
            &KVRVivov3ATabWidget::SignalRecordUserOperation);
    dialog->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    dialog->setFixedSize(700, 500);
    dialog->exec();
    // exec() has returned, so the dialog is finished with. Without the delete it would live on as
    // a child of this tab, one more for each click.
    delete dialog;
}

void KVRVivov3ATabWidget::SlotAddPointCloud()
{
    if (!m_pEngine || !m_pSceneDataTree)
        return;
    EKC::EKLayer* myPlaces = m_pSceneDataTree->GetMyPlaceLayer();
    // The my-places layer must exist and pass the tool's edit check before a dialog is created,
    // since the add mode produces a feature straight away.
    if (!myPlaces || !KVRLayerTool(m_pEngine).IsVisibleForEdit(myPlaces))
        return;
    auto* dialog = new KVRPointCloudDialog(m_pEngine, m_pOwner);
    // The add mode hands its new feature on at once, so everything is connected first.
    connect(dialog, &KVRPointCloudDialog::SignalSetGUIEnabled, this, &KVRVivov3ATabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRPointCloudDialog::SignalAddFeature, m_pSceneDataTree,
            &KVRSceneDataTreeWidget::SlotAddPointCloudModel);
    connect(dialog, &KVRPointCloudDialog::SignalCancelFeature, m_pSceneDataTree, &KVRSceneDataTreeWidget::SlotCancelItem);
    connect(dialog, &KVRPointCloudDialog::SignalSetCurrentItemName, m_pSceneDataTree,
            &KVRSceneDataTreeWidget::SlotSetCurrentItemName);
    connect(dialog, &KVRPointCloudDialog::SignalFlyToFeature, m_pEngine, &KVREngine::SlotFlyToFeature);
    dialog->SetAddMode(true);
    emit SignalSetGUIEnabled(false);
    dialog->show();
}

// Shared set-up for dialogs that take the engine and owner and offer SetRenderWidget,
// SetSceneDataTree and SignalSetGUIEnabled; a type lacking one of these does not compile. The
// caller checks the engine beforehand and shows the dialog afterwards.
template <class Dialog>
Dialog* KVRVivov3ATabWidget::CreateSceneEditDialog()
{
    auto* dialog = new Dialog(m_pEngine, m_pOwner);
    dialog->SetRenderWidget(m_pRenderWidget);
    dialog->SetSceneDataTree(m_pSceneDataTree);
    connect(dialog, &Dialog::SignalSetGUIEnabled, this, &KVRVivov3ATabWidget::SignalSetGUIEnabled);
    return dialog;
}

void KVRVivov3ATabWidget::ShowBesideOwner(QWidget* pDialog)
{
    emit SignalSetGUIEnabled(false);
    const QPoint corner = m_pOwner ? m_pOwner->pos() : QPoint();
    // Offset from the owner's corner by half the dialog's width and 150 down: an owner at (100,
    // 50) and a dialog 400 wide give (300, 200). Without an owner the corner is (0, 0), giving
    // (200, 150). Moving before show() keeps the dialog from appearing elsewhere first.
    pDialog->move(corner.x() + pDialog->width() / 2, corner.y() + 150);
    pDialog->show();
}

void KVRVivov3ATabWidget::SlotEditModel()
{
    if (m_pEngine)
        ShowBesideOwner(CreateSceneEditDialog<KVREditModelDialog>());
}

void KVRVivov3ATabWidget::SlotPaintScene()
{
    if (!m_pEngine)
        return;
    auto* dialog = CreateSceneEditDialog<KVRPaintSceneDialog>();
    // Connected here and not in CreateSceneEditDialog, because the template is also used for
    // KVREditModelDialog, whose records are not forwarded.
    connect(dialog, &KVRPaintSceneDialog::SignalRecordUserOperation, this,
            &KVRVivov3ATabWidget::SignalRecordUserOperation);
    ShowBesideOwner(dialog);
}

void KVRVivov3ATabWidget::SlotFlyAnimationDialog()
{
    if (!m_pEngine)
        return;
    // Built directly instead of through CreateSceneEditDialog, as this dialog is given neither the
    // render widget nor the scene tree. It is also not moved beside the owner.
    auto* dialog = new KVRFlyAnimationDialog(m_pEngine, m_pOwner);
    connect(dialog, &KVRFlyAnimationDialog::SignalSetGUIEnabled, this, &KVRVivov3ATabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRFlyAnimationDialog::SignalRecordUserOperation, this,
            &KVRVivov3ATabWidget::SignalRecordUserOperation);
    emit SignalSetGUIEnabled(false);
    dialog->show();
}

} // namespace KVR
