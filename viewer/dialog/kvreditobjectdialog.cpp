/*
 * Turns clicks in the 3D view into edits of line and polygon features. SlotDoEdit picks a row of
 * the tool table, ApplyTool passes its action and mode to the engine, and the render widget's
 * signals then reach the slots here, which act on the current tool or the engine's mode. Two-step
 * tools hold the first click in m_pPendingFeature, merging holds it in a pick list. New features
 * go in through AddResultFeature before KeepOrRemoveSources may free the source, because a result
 * takes its layer and tree parent from that source.
 */
#include "dialog/kvreditobjectdialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekdatahubutility.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfeaturelist.h"
#include "ekfeaturerenderer.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace KVR {

namespace {

// One row per tool. The row's index is the tool number used by the buttons, by kGuides and by the
// switch in SlotSelectObject.
struct EditTool
{
    const char* tip;
    const char* icon;
    // SetTool casts this to EKC::EKEAction for the 3D window; mode below goes to the engine's
    // toolMode, which SlotObjectEdit and SlotDrawFeatureFinished test.
    int action;
    int mode;
    const char* code;
    const char* newCaption; // null: the 新建 box is hidden
    // Read together with newCaption: without a caption the box is hidden and this value is not
    // applied.
    bool newChecked;
};

// Moving a row renumbers its tool, so kGuides and the case labels in SlotSelectObject have to move
// with it. Rows 6 and 7 (line and polygon splitting) share mode 7; the slots tell them apart by
// the geometry types involved.
const EditTool kTools[] = {
    {"选择要素", "xuanzhongduixiang.png", 5, 2, "0060", nullptr, false},
    {"要素平移", "pingyiduixiang.png", 6, 0, "0061", nullptr, false},
    {"插入节点", "charujiedian.png", 33, 0, "0062", nullptr, false},
    {"删除节点", "delnode.png", 5, 6, "0063", nullptr, false},
    {"继续绘制", "jixuhuizhi.png", 5, 5, "0064", nullptr, false},
    {"逆序工具", "nixu.png", 5, 4, "0065", nullptr, false},
    {"分割线工具", "splitline.png", 33, 7, "0066", "新建分割", false},
    {"分割面工具", "splitpolygon.png", 5, 7, "0067", "新建分割", false},
    {"合并工具", "hebing.png", 5, 0, "0068", "新建合并", true},
    {"线面互转工具", "transferbetweenlineandpolygon.png", 5, 0, "0069", "新建互转", false},
};
constexpr int kToolCount = int(sizeof(kTools) / sizeof(kTools[0]));

// Parallel to kTools, same order. The size is fixed to kToolCount, so a surplus text fails to
// compile, while a forgotten one leaves a null pointer at the end and an empty guide.
const char* const kGuides[kToolCount] = {
    "选择对象工具：\n\n1、单击要编辑的对象，可以进行节点平移操作；\n2、双击要编辑的对象，可以进行对象属性编辑。",
    "平移对象工具：\n\n1、直接拖拽要平移的对象进行平移；\n2、双击关闭平移工具。",
    "插入节点工具：\n\n1、单击要编辑的对象确保选中对象；\n2、在被选中对象要插入节点的地方单击即可插入节点；\n3、可以对已经有的节点进行拖拽移动；\n4、双击结束插入。\n\n小贴士：单击插入节点后可以直接拖拽进而快速把插入的节点移动到需要的位置。\n",
    "删除节点工具：\n\n1、单击要编辑的对象确保选中对象；\n2、单击要删除的节点进行删除操作；\n3、双击结束删除。\n\n",
    "继续绘制工具：\n\n1、单击要编辑的对象确保选中对象；\n2、继续对选中对象进行绘制；\n3、双击结束绘制。\n",
    "逆序工具：\n\n1、单击要编辑的要素（线面）确保选中，可以进行节点逆序操作；\n2、点击已经选中的要素，执行逆序操作；\n3、双击关闭逆序工具。\n",
    "分割线工具：\n\n1、单击要分割的线要素确保要素选中；\n2、在要素上点击要分割的位置；\n3、双击完成分割；\n4、如果勾选新建分割，则保留原要素，根据分割位置，生成两个新的要素。\n",
    "分割面工具：\n\n1、单击要分割的面要素确保要素选中；\n2、从面外部绘制一条分割线，穿过面，再从面的另一边穿出面；\n3、双击完成分割线绘制，自动根据分割线对所选面进行分割；\n4、如果勾选新建分割，则保留原要素，根据分割位置，生成两个新的要素。\n",
    "合并工具：\n\n1、单击要合并的第一个要素（线面）确保选中；\n2、单击第二个要参与合并的要素（线面），完成要素合并；\n3、双击关闭合并工具。\n\n特别：只能支持线与线或面与面类型合并，不支持线面合并。",
    "线面互转工具：\n\n1、单击要编辑的对象确保选中对象；\n2、再次单击该线/面要素，则转换成面/线要素；\n3、双击结束编辑；\n4、如果勾选新建转换，则自动生成一个新的要素且保留原要素。\n\n",
};

const char* const kLineIcon = ":/Images/kvr_icon/sidecolumn/xsjl.png";
const char* const kPolygonIcon = ":/Images/kvr_icon/sidecolumn/msjl.png";

// Gives 0 for a null feature or one without geometry, so callers can compare types without
// checking either first.
int GeometryType(const EKC::EKFeature* feature)
{
    const EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    return geometry ? geometry->GetType() : 0;
}

QString NameOf(const EKC::EKString& name)
{
    return QString::fromUtf8(name.Cstr());
}

// The engine's strings are read and written as UTF-8 here, which keeps Chinese names intact in
// both directions. The temporary byte array lives until the EKString constructor has run.
EKC::EKString ToEngine(const QString& text)
{
    return EKC::EKString(text.toUtf8().constData());
}

// The source geometry's name, or the feature's when the geometry has none (a part that shows
// no name would be lost in the tree).
QString BaseName(const EKC::EKFeature* feature)
{
    // The geometry is dereferenced unchecked. SplitLineAtNode calls this after its cast has shown
    // that there is one.
    const QString geometryName = NameOf(feature->GetGeometry()->GetName());
    return geometryName.isEmpty() ? NameOf(feature->GetName()) : geometryName;
}

// A new floating feature with a line of the points, its geometry and itself named so.
EKC::EKFeature* NewLineFeature(const EKC::EKPoint3d* points, int count, const QString& name,
                               const EKC::EKGeometry* styleSource)
{
    // Built on the stack, so the feature must take a copy of it; the line is gone when the
    // function returns. The feature itself is on the heap and goes to AddResultFeature, which puts
    // it into a layer or disposes of it.
    EKC::EKGeoPolyline3D line;
    line.Make(points, count);
    line.SetAltitudeMode(0);
    line.SetName(ToEngine(name));
    // The style is copied too, so the new line looks like its source but does not depend on the
    // source staying alive.
    if (styleSource && styleSource->GetStyle())
        line.SetStyleCopy(styleSource->GetStyle());
    auto* feature = new EKC::EKFeature();
    feature->SetGeometryCopy(&line);
    feature->SetName(ToEngine(name));
    return feature;
}

} // namespace

KVREditObjectDialog::KVREditObjectDialog(KVREngine* pEngine, QWidget* parent)
    : KVREditPaletteDialog(pEngine, parent)
    , m_strStartPointName("Edit_StartPoint")
    , m_strEndPointName("Edit_EndPoint")
{
    // Needs the guide text box, which the base constructor has already created.
    BuildWidgets();
    setWindowTitle(QStringLiteral("编辑"));
    resize(300, 350);
    // Keeps the memory layer, where the endpoint markers are put, from being picked while the
    // palette is open. EndEditing switches it back.
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->SetMemoryLayerSelectable(false);
}

void KVREditObjectDialog::BuildWidgets()
{
    auto* layout = new QVBoxLayout(this);
    auto* selectedRow = new QHBoxLayout;
    selectedRow->addStretch();
    selectedRow->addWidget(new QLabel(QStringLiteral("当前选中对象："), this));
    m_pSelectedLabel = new QLabel(QStringLiteral("未选中"), this);
    selectedRow->addWidget(m_pSelectedLabel);
    selectedRow->addStretch();
    layout->addLayout(selectedRow);

    // Two rows of five: row 0 takes tools 0 to 4, row 1 takes 5 to 9. AddToolButton numbers
    // buttons by the order of the calls, so this loop must follow the order of kTools, and the
    // fixed 2 and 5 must be adapted when the table grows or shrinks.
    for (int row = 0; row < 2; ++row) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        for (int i = row * 5; i < row * 5 + 5; ++i)
            AddToolButton(QString::fromUtf8(kTools[i].tip), QString::fromLatin1(kTools[i].icon), buttons);
        buttons->addStretch();
        layout->addLayout(buttons);
    }
    layout->addStretch();

    auto* newRow = new QHBoxLayout;
    newRow->addStretch();
    m_pNewCheckBox = new QCheckBox(this);
    m_pNewCheckBox->hide();
    newRow->addWidget(m_pNewCheckBox);
    layout->addLayout(newRow);

    layout->addWidget(m_pGuideTextEdit);
}

QString KVREditObjectDialog::GetSelectedText() const
{
    return m_pSelectedLabel->text();
}

void KVREditObjectDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    if (!pRenderWidget)
        return;
    connect(pRenderWidget, &KVRRenderWidget::SignalSelectObject, this, &KVREditObjectDialog::SlotSelectObject);
    connect(pRenderWidget, &KVRRenderWidget::SignalDrawFeatureAdded, this, &KVREditObjectDialog::SlotDrawFeatureAdded);
    connect(pRenderWidget, &KVRRenderWidget::SignalDrawFeatureFinished, this,
            &KVREditObjectDialog::SlotDrawFeatureFinished);
    connect(pRenderWidget, &KVRRenderWidget::SignalEndingEditObject, this, &KVREditObjectDialog::SlotResetDialog);
    connect(pRenderWidget, &KVRRenderWidget::SignalObjectEdit, this, &KVREditObjectDialog::SlotObjectEdit);
    // Comes last because it uses m_pRenderWidget to detach the main window's own selection slot;
    // FinishEditing attaches that slot again.
    SuspendMainWindowPick();
}

void KVREditObjectDialog::SetSceneDataTree(KVRSceneDataTreeWidget* pTree)
{
    m_pSceneDataTree = pTree;
    // Every item change (our check-state changes too) runs the tree's click handling; unique,
    // since each palette hands the same tree over again.
    if (pTree)
        connect(pTree, &QTreeWidget::itemChanged, pTree, &QTreeWidget::itemClicked, Qt::UniqueConnection);
}

void KVREditObjectDialog::SlotDoEdit(int nTool)
{
    if (nTool < 0 || nTool >= kToolCount)
        return;
    // Leaves the old tool before starting the new one: save what it changed, set action and mode
    // to 0, then drop the selection and the markers. Reversed lines and deleted nodes are not
    // saved where they are changed, so this save and the one in EndEditing write them out.
    SaveLayer(m_pLastLayer);
    SetTool(0, 0);
    ClearRenderSelection();
    RemoveEndpointMarkers();
    ApplyTool(nTool);
}

void KVREditObjectDialog::SlotResetDialog()
{
    // Restarts the current tool when the render widget reports the end of an edit. A negative
    // number means that no tool has been chosen yet.
    if (m_nCurrentTool >= 0)
        SlotDoEdit(m_nCurrentTool);
}

void KVREditObjectDialog::ApplyTool(int nTool)
{
    // Set before PressToolButton, which reads it to decide which button looks pressed.
    m_nCurrentTool = nTool;
    // A first click made with the previous tool must not count as the first click of this one. The
    // merge picks are kept, and SlotSelectObject checks them before use.
    m_pPendingFeature = nullptr;
    UnlockEditSelection();
    const EditTool& tool = kTools[nTool];
    SetTool(tool.action, tool.mode);
    emit SignalRecordUserOperation(QString::fromLatin1(tool.code), QString(), QString());
    PressToolButton();
    ShowToolGuide(nTool);
}

void KVREditObjectDialog::ShowToolGuide(int nTool)
{
    ShowGuide(QString::fromUtf8(kGuides[nTool]));
    const EditTool& tool = kTools[nTool];
    if (tool.newCaption) {
        m_pNewCheckBox->setText(QString::fromUtf8(tool.newCaption));
        // The box goes back to the tool's default whenever the tool is applied, also through
        // SlotResetDialog, so the user's tick does not outlast a restart. Merging (tool 8) starts
        // ticked and thus keeps its sources, hidden, unless the user clears the box.
        m_pNewCheckBox->setChecked(tool.newChecked);
        m_pNewCheckBox->show();
    } else {
        m_pNewCheckBox->hide();
    }
}

// Reacts to a pick according to the current tool. Tools 5 and 9 act on the second click on the
// same feature, tool 8 on the second pick, while tools 6 and 7 just remember the feature here and
// finish in SlotObjectEdit and SlotDrawFeatureFinished.
void KVREditObjectDialog::SlotSelectObject(EKC::EKPoint2i)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    auto* renderer = dynamic_cast<EKC::EKFeatureRenderer*>(m_pEngine->scene->GetSelectedObject());
    if (!renderer)
        return;
    EKC::EKFeature* feature = renderer->GetFeature();
    if (!feature) {
        m_pSelectedLabel->setText(QStringLiteral("未选中"));
        return;
    }
    m_pSelectedLabel->setText(NameOf(feature->GetName()));
    EKC::EKLayer* layer = feature->GetLayer();
    if (!layer)
        return;
    // Remembered so that SlotDoEdit and EndEditing know which layer to save.
    m_pLastLayer = layer;

    const int type = GeometryType(feature);
    switch (m_nCurrentTool) {
    case 1: SaveLayer(layer); break;
    case 4:
        if (m_pEngine->window)
            m_pEngine->window->ContinueDraw();
        break;
    case 5:
        // The first click arms the feature and marks its ends. The second reverses it, moves the
        // markers to the swapped ends and disarms it, so a third click arms it again. A click on
        // another feature arms that one instead.
        if (feature == m_pPendingFeature) {
            if (auto* parts = dynamic_cast<EKC::EKGeoPartsGeometry*>(feature->GetGeometry()))
                parts->Reverse();
            ShowEndpointMarkers(feature);
            m_pPendingFeature = nullptr;
        } else {
            m_pPendingFeature = feature;
            ShowEndpointMarkers(feature);
        }
        break;
    case 6:
        if (type == EKC::EKGeometry::GEO_POLYLINE) {
            m_pPendingFeature = feature;
        } else {
            ShowMessage(QStringLiteral("请选中要分割的线"));
            ClearRenderSelection();
        }
        break;
    case 7:
        // Once a polygon is chosen, further picks are ignored, so clicks made while drawing the
        // cutting line cannot replace it. SplitPolygonWithDrawnLine clears the choice.
        if (m_pPendingFeature)
            break;
        if (type == EKC::EKGeometry::GEO_POLYGON) {
            m_pPendingFeature = feature;
            if (m_pEngine->window)
                m_pEngine->window->SetAction(EKC::EKEA_DRAW_LINE);
        } else {
            ShowMessage(QStringLiteral("请选中要分割的面"));
            ClearRenderSelection();
        }
        break;
    case 8: {
        // Picks remembered across tool changes may have been removed since.
        for (int i = m_listMergeFeature.size() - 1; i >= 0; --i) {
            if (!IsStillInLayer(m_listMergeFeature[i]))
                m_listMergeFeature.removeAt(i);
        }
        if (m_listMergeFeature.size() < 2)
            m_listMergeFeature.append(MergePick(layer, feature));
        if (m_listMergeFeature.size() == 2) {
            // The list is emptied before merging, so a merge that is refused also starts afresh
            // with the next pick.
            const QList<MergePick> picks = m_listMergeFeature;
            m_listMergeFeature.clear();
            MergeFerture(picks);
        }
        break;
    }
    case 9:
        if (feature == m_pPendingFeature) {
            m_pPendingFeature = nullptr;
            ConvertLineAndPolygon(feature);
        } else {
            m_pPendingFeature = feature;
        }
        break;
    default: break;
    }
}

void KVREditObjectDialog::SlotObjectEdit(EKC::EKGeometry* pGeometry, int nNodeIndex)
{
    if (!m_pEngine || !pGeometry)
        return;
    const int type = pGeometry->GetType();
    // Mode 6 deletes the clicked node from part 0, mode 7 splits a line there. In mode 7 the
    // clicked geometry must belong to the line remembered by SlotSelectObject, and that memory is
    // cleared first, so a further split needs a new pick.
    if (m_pEngine->toolMode == 6) {
        auto* parts = dynamic_cast<EKC::EKGeoPartsGeometry*>(pGeometry);
        if (parts && parts->GetPointCount() > 0 &&
            (type == EKC::EKGeometry::GEO_POLYLINE || type == EKC::EKGeometry::GEO_POLYGON))
            parts->DelPoint(0, nNodeIndex);
    } else if (m_pEngine->toolMode == 7) {
        if (type != EKC::EKGeometry::GEO_POLYLINE || !m_pPendingFeature)
            return;
        EKC::EKFeature* pending = m_pPendingFeature;
        m_pPendingFeature = nullptr;
        if (pGeometry == pending->GetGeometry())
            SplitLineAtNode(pending, nNodeIndex);
    }
}

// Splits part 0 at a node that both halves share. With 5 points and node 2, the second half gets
// points 2 to 4 and the first gets 0 to 2. With the box ticked both halves are new features and
// the source is hidden; otherwise the source is shortened to the first half and keeps its name.
void KVREditObjectDialog::SplitLineAtNode(EKC::EKFeature* pFeature, int nNodeIndex)
{
    auto* line = dynamic_cast<EKC::EKGeoPolyline3D*>(pFeature->GetGeometry());
    EKC::EKLayer* layer = pFeature->GetLayer();
    if (!line || !layer || !m_pSceneDataTree || !m_pSceneDataTree->SlotGetItemByFeature(pFeature))
        return;
    const int n = line->GetSubPntCount(0);
    if (nNodeIndex < 0 || nNodeIndex >= n)
        return;
    // Copied first: deleting points below changes the array.
    const std::vector<EKC::EKPoint3d> points(line->GetPoints(0), line->GetPoints(0) + n);
    const QString base = BaseName(pFeature);
    const EKC::EKPoint3d* split = points.data() + nNodeIndex;
    EKC::EKFeature* second = NewLineFeature(split, n - nNodeIndex, base + QStringLiteral("_2"), line);
    if (m_pNewCheckBox->isChecked()) {
        EKC::EKFeature* first = NewLineFeature(points.data(), nNodeIndex + 1, base + QStringLiteral("_1"), line);
        AddResultFeature(pFeature, first, base + QStringLiteral("_1"));
        AddResultFeature(pFeature, second, base + QStringLiteral("_2"));
        KeepOrRemoveSources({pFeature});
    } else {
        AddResultFeature(pFeature, second, base + QStringLiteral("_2"));
        // Later points move down after a deletion, so the same index is deleted repeatedly. With 5
        // points and node 2, two rounds at index 3 leave points 0 to 2.
        for (int i = 0; i < n - nNodeIndex - 1; ++i)
            line->DelPoint(0, nNodeIndex + 1);
    }
    SaveLayer(layer);
}

void KVREditObjectDialog::SlotDrawFeatureAdded(EKC::EKRenderer* pRender)
{
    // Remembers the feature being drawn, so that SlotDrawFeatureFinished, which receives just an
    // action, knows the cutting line.
    auto* renderer = dynamic_cast<EKC::EKFeatureRenderer*>(pRender);
    if (renderer && renderer->GetFeature())
        m_pDrawnFeature = renderer->GetFeature();
}

void KVREditObjectDialog::SlotDrawFeatureFinished(EKC::EKEAction)
{
    // Mode 7 also belongs to the line splitting tool; the test for a drawn line and a remembered
    // polygon singles out polygon splitting. It also makes the casts and dereferences in
    // SplitPolygonWithDrawnLine valid.
    if (m_pEngine && m_pEngine->toolMode == 7 && m_pDrawnFeature && m_pPendingFeature &&
        GeometryType(m_pDrawnFeature) == EKC::EKGeometry::GEO_POLYLINE &&
        GeometryType(m_pPendingFeature) == EKC::EKGeometry::GEO_POLYGON)
        SplitPolygonWithDrawnLine();
    SetTool(0, 0);
    ClearRenderSelection();
}

// Checks that the drawn line meets the chosen polygon by searching the layer with a thin buffer
// around the line, then has the data hub utility clip the polygon. A result code other than 3
// counts as failure and leaves the polygon as it was.
void KVREditObjectDialog::SplitPolygonWithDrawnLine()
{
    EKC::EKFeature* polygon = m_pPendingFeature;
    EKC::EKLayer* layer = polygon->GetLayer();
    try {
        const auto* line = static_cast<const EKC::EKGeoPolyline3D*>(m_pDrawnFeature->GetGeometry());
        std::unique_ptr<EKC::EKGeoPolygon3D> buffer(line->CreateBuffer(0.01, false, 5.0, false, false));
        if (buffer && layer) {
            // Recursive: a KML layer keeps its placemarks in a document folder.
            EKC::EKFeatureList crossed;
            layer->FindFeaturesInPolygon(crossed, buffer.get(), true);
            bool found = false;
            for (int i = 0; i < crossed.GetCount(); ++i)
                found = found || (crossed.GetAt(i) == polygon && GeometryType(polygon) == EKC::EKGeometry::GEO_POLYGON);
            if (!found) {
                ShowMessage(QStringLiteral("分割线与所选面没有交点!"));
            } else {
                int code = -1;
                EKC::EKFeatureList pieces;
                EKC::EKDataHubUtility::EKLineClipPolygon(m_pDrawnFeature, polygon, pieces, code);
                if (code != 3) {
                    ShowMessage(QStringLiteral("分割面异常!"));
                } else if (!pieces.IsEmpty() && m_pSceneDataTree && m_pSceneDataTree->SlotGetItemByFeature(polygon)) {
                    for (int j = 0; j < pieces.GetCount(); ++j) {
                        // Pieces are numbered from 1: a polygon named A yields A_1, A_2 and so on.
                        const QString name = NameOf(polygon->GetName()) + QStringLiteral("_%1").arg(j + 1, 0, 10);
                        pieces.GetAt(j)->SetName(ToEngine(name));
                        AddResultFeature(polygon, pieces.GetAt(j), name);
                    }
                    KeepOrRemoveSources({polygon});
                    SaveLayer(layer);
                }
            }
        }
    } catch (const std::exception&) {
        qDebug() << __FILE__ << __LINE__ << QStringLiteral("创建缓冲区异常");
    }
    // Reached on success, failure and exception alike: the polygon has to be picked again, and the
    // cutting line is taken out of its layer because it was just a tool. Its pointer is cleared so
    // that a later drawing cannot reuse it.
    m_pPendingFeature = nullptr;
    if (EKC::EKLayer* drawnLayer = m_pDrawnFeature->GetLayer()) {
        m_pDrawnFeature->SetVisible(false);
        drawnLayer->RemoveFeature(m_pDrawnFeature);
        m_pDrawnFeature = nullptr;
    }
}

void KVREditObjectDialog::MergeFerture(const QList<MergePick>& picks)
{
    if (picks.isEmpty())
        return;
    EKC::EKFeature* first = picks.first().second;
    EKC::EKFeature* second = picks.last().second;
    // Clicking one feature twice fills both picks with it, and uniting it with itself would then
    // remove it as a source.
    if (first == second) {
        qDebug() << __FILE__ << __LINE__ << QStringLiteral("不允许选择相同的要素进行合并");
        return;
    }
    EKC::EKGeometry* firstGeometry = first->GetGeometry();
    EKC::EKGeometry* secondGeometry = second->GetGeometry();
    if (!firstGeometry || !secondGeometry) {
        qDebug() << __FILE__ << __LINE__ << QStringLiteral("选择要素的几何对象为空");
        return;
    }
    // Fetched now because KeepOrRemoveSources may free the first feature before the layer is
    // saved.
    EKC::EKLayer* layer = first->GetLayer();
    if (!layer || !m_pSceneDataTree || !m_pSceneDataTree->SlotGetItemByFeature(first))
        return;
    const bool keepSources = m_pNewCheckBox->isChecked();
    const QString name = NameOf(first->GetName()) + (keepSources ? QStringLiteral("_合并") : QString());
    const int firstType = firstGeometry->GetType();
    const int secondType = secondGeometry->GetType();
    if (firstType == EKC::EKGeometry::GEO_POLYGON && secondType == EKC::EKGeometry::GEO_POLYGON) {
        int code = -1;
        EKC::EKFeatureList result;
        EKC::EKDataHubUtility::PolygonUnionPolygon(first, second, result, code);
        if (code != 3) {
            ShowMessage(QStringLiteral("面合并异常!"));
            return;
        }
        // A union must come back as exactly one feature. Two polygons that stay apart give another
        // count and are refused, with both sources untouched.
        if (result.GetCount() != 1 || !result.GetHead()->GetGeometry()) {
            ShowMessage(QStringLiteral("两个面要素无交叉部分，无法完成合并!"));
            return;
        }
        EKC::EKFeature* merged = result.GetHead();
        if (firstGeometry->GetStyle())
            merged->GetGeometry()->SetStyleCopy(firstGeometry->GetStyle());
        merged->SetName(ToEngine(name));
        AddResultFeature(first, merged, name);
    } else if (firstType == EKC::EKGeometry::GEO_POLYLINE && secondType == EKC::EKGeometry::GEO_POLYLINE) {
        const auto* a = static_cast<const EKC::EKGeoPolyline3D*>(firstGeometry);
        const auto* b = static_cast<const EKC::EKGeoPolyline3D*>(secondGeometry);
        // Joins the points in pick order without turning or matching ends: 3 points and 4 points
        // give 7, with a straight link from the last point of the first line to the first point of
        // the second. An end shared by both lines is stored twice.
        std::vector<EKC::EKPoint3d> points(a->GetPoints(0), a->GetPoints(0) + a->GetSubPntCount(0));
        points.insert(points.end(), b->GetPoints(0), b->GetPoints(0) + b->GetSubPntCount(0));
        AddResultFeature(first, NewLineFeature(points.data(), int(points.size()), name, firstGeometry), name);
    } else {
        ShowMessage(QStringLiteral("请选择相同类型的要素!"));
        return;
    }
    KeepOrRemoveSources({first, second});
    SaveLayer(layer);
}

// Builds the other kind of geometry from part 0 and leaves the source to KeepOrRemoveSources.
// Geometries other than lines and polygons are ignored.
void KVREditObjectDialog::ConvertLineAndPolygon(EKC::EKFeature* pFeature)
{
    EKC::EKGeometry* geometry = pFeature->GetGeometry();
    EKC::EKLayer* layer = pFeature->GetLayer();
    if (!geometry || !layer || !m_pSceneDataTree || !m_pSceneDataTree->SlotGetItemByFeature(pFeature))
        return;
    const int type = geometry->GetType();
    auto* parts = dynamic_cast<EKC::EKGeoPartsGeometry*>(geometry);
    if (!parts || (type != EKC::EKGeometry::GEO_POLYLINE && type != EKC::EKGeometry::GEO_POLYGON))
        return;
    const int count = parts->GetSubPntCount(0);
    const EKC::EKPoint3d* points = parts->GetPoints(0);
    auto* converted = new EKC::EKFeature();
    QString name = NameOf(pFeature->GetName());
    if (type == EKC::EKGeometry::GEO_POLYLINE) {
        EKC::EKGeoPolygon3D polygon;
        if (count > 0)
            polygon.AddPoints(points, count, 0);
        converted->SetGeometryCopy(&polygon);
        name += QStringLiteral("_面");
    } else {
        EKC::EKGeoPolyline3D line;
        // The last stored point of a polygon is taken as the one closing the ring and left out: a
        // ring of 5 stored points becomes a line of 4. The check keeps the count passed on above
        // zero.
        if (count > 1)
            line.Make(points, count - 1);
        converted->SetGeometryCopy(&line);
        name += QStringLiteral("_线");
    }
    converted->SetName(ToEngine(name));
    AddResultFeature(pFeature, converted, name);
    KeepOrRemoveSources({pFeature});
    SaveLayer(layer);
}

void KVREditObjectDialog::AddResultFeature(EKC::EKFeature* pSource, EKC::EKFeature* pResult, const QString& strName)
{
    // The source's item must still be in the tree, since its parent becomes the result's parent. A
    // source without an item, or with one at the top level, has no parent here and the result is
    // dropped.
    KVRQTreeWidgetItem* sourceItem = m_pSceneDataTree->SlotGetItemByFeature(pSource);
    auto* parentItem = sourceItem ? static_cast<KVRQTreeWidgetItem*>(sourceItem->parent()) : nullptr;
    if (!parentItem) {
        // Nothing holds it yet: it would leak.
        if (pResult->IsFloating())
            delete pResult;
        return;
    }
    m_pSceneDataTree->GetTreeModel()->AddFeatureToLayer(parentItem, pResult, pSource->GetLayer(), false);
    const bool polygon = GeometryType(pResult) == EKC::EKGeometry::GEO_POLYGON;
    KVRTreeWidgetTool tool;
    KVRQTreeWidgetItem* item =
        tool.AddTreeItem(parentItem, strName, QString::fromLatin1(polygon ? kPolygonIcon : kLineIcon), true);
    if (item) {
        item->SetData(pResult);
        item->SetType(polygon ? KVRIK_POLYGON : KVRIK_POLYLINE);
    }
}

// Must run after the results are added. Callers should not use a source afterwards, as it may be
// gone when the box is not ticked.
void KVREditObjectDialog::KeepOrRemoveSources(const QList<EKC::EKFeature*>& sources)
{
    if (m_pNewCheckBox->isChecked()) {
        for (EKC::EKFeature* source : sources) {
            source->SetVisible(false);
            if (KVRQTreeWidgetItem* item = m_pSceneDataTree->SlotGetItemByFeature(source))
                item->SetCheckState(0, Qt::Unchecked);
        }
        return;
    }
    // The tree finds items only under the first feature's layer: one array per layer. The
    // arrays are made before any removal, which frees the features.
    QList<QPair<EKC::EKLayer*, EKC::EKFeatureArray>> arrays;
    // Two sources in one layer share an array, two in different layers get one each. Pointers to
    // them held as merge picks or as the pending feature are dropped here, before the features are
    // freed.
    for (EKC::EKFeature* source : sources) {
        EKC::EKLayer* layer = source->GetLayer();
        int i = 0;
        while (i < arrays.size() && arrays[i].first != layer)
            ++i;
        if (i == arrays.size())
            arrays.append({layer, EKC::EKFeatureArray()});
        arrays[i].second.Add(source);
        ForgetMergePick(source);
        if (m_pPendingFeature == source)
            m_pPendingFeature = nullptr;
    }
    for (const auto& array : arrays)
        m_pSceneDataTree->SlotDelItemByFeatureArray(array.second);
}

void KVREditObjectDialog::ShowEndpointMarkers(EKC::EKFeature* pFeature)
{
    EKC::EKMemoryLayer* memory = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (!memory)
        return;
    EKC::EKPoint3d start;
    EKC::EKPoint3d end;
    const auto* parts = dynamic_cast<const EKC::EKGeoPartsGeometry*>(pFeature->GetGeometry());
    const int type = GeometryType(pFeature);
    const int count = parts ? parts->GetSubPntCount(0) : 0;
    if (type == EKC::EKGeometry::GEO_POLYLINE && count >= 1) {
        start = parts->GetPoints(0)[0];
        end = parts->GetPoints(0)[count - 1];
    } else if (type == EKC::EKGeometry::GEO_POLYGON && count > 1) {
        // In a polygon the last stored point closes the ring, so the end marker goes on the one
        // before it: index 3 of 5 stored points. On a line it goes on the last point.
        start = parts->GetPoints(0)[0];
        end = parts->GetPoints(0)[count - 2];
    }
    const QString imageFolder =
        NameOf(EKC::EKFile::GetModulePath("Common")) + QStringLiteral("Resource/image/");
    const struct
    {
        const EKC::EKString& name;
        const char* icon;
        EKC::EKPoint3d position;
    } markers[] = {{m_strStartPointName, "startpoint.png", start}, {m_strEndPointName, "endpoint.png", end}};
    for (const auto& marker : markers) {
        EKC::EKFeatureList found;
        memory->GetFeatureByName(found, marker.name, true);
        EKC::EKFeature* feature = found.GetHead();
        // Markers are found by name and reused, so another call moves the existing pair instead of
        // adding more. RemoveEndpointMarkers relies on the same names.
        if (!feature) {
            auto* geometry = new EKC::EKGeoMarker();
            geometry->SetAltitudeMode(0);
            EKC::EKMarkerStyle3D style;
            style.SetIconPath(ToEngine(imageFolder + QString::fromLatin1(marker.icon)));
            geometry->SetStyleCopy(&style);
            feature = new EKC::EKFeature();
            // Hands over the heap object itself, while the style above is a local and therefore
            // copied.
            feature->SetGeometryDirectly(geometry);
            feature->SetName(marker.name);
            memory->AddFeature(feature);
        }
        feature->GetGeometry()->SetPosition(marker.position);
    }
}

void KVREditObjectDialog::RemoveEndpointMarkers()
{
    EKC::EKMemoryLayer* memory = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (!memory)
        return;
    for (const EKC::EKString* name : {&m_strStartPointName, &m_strEndPointName}) {
        EKC::EKFeatureList found;
        memory->GetFeatureByName(found, *name, true);
        if (EKC::EKFeature* feature = found.GetHead())
            memory->RemoveFeature(feature);
    }
}

void KVREditObjectDialog::SaveLayer(EKC::EKLayer* pLayer)
{
    if (pLayer && m_pEngine)
        KVRLayerTool(m_pEngine).SaveLayer(pLayer);
}

bool KVREditObjectDialog::IsStillInLayer(const MergePick& pick) const
{
    if (!m_pEngine || !m_pEngine->scene)
        return false;
    // Only pointers are compared until the layer is known to be alive.
    bool alive = pick.first == m_pEngine->scene->GetMemoryLayer();
    EKC::EKLayers* layers = m_pEngine->scene->GetLayers();
    for (int i = 0; !alive && layers && i < layers->GetLayerCount(); ++i)
        alive = layers->GetLayer(i) == pick.first;
    // The cast reads the object, so it runs just for a layer found in the scene; a stale pointer
    // yields null and the answer is false.
    auto* featureLayer = alive ? dynamic_cast<EKC::EKFeatureLayer*>(pick.first) : nullptr;
    return featureLayer && featureLayer->FindRenderer(pick.second);
}

void KVREditObjectDialog::ForgetMergePick(EKC::EKFeature* pFeature)
{
    for (int i = m_listMergeFeature.size() - 1; i >= 0; --i) {
        if (m_listMergeFeature[i].second == pFeature)
            m_listMergeFeature.removeAt(i);
    }
}

void KVREditObjectDialog::ShowMessage(const QString& strText)
{
    KVRPrompt::Information(m_pMainWindow, QStringLiteral("提示"), strText);
}

// Called once by FinishEditing, while the engine still has the tool's action and mode. Undoes what
// the constructor and the tools left in the scene: unsaved changes, markers and the memory layer's
// blocked selection.
void KVREditObjectDialog::EndEditing()
{
    SaveLayer(m_pLastLayer);
    RemoveEndpointMarkers();
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->SetMemoryLayerSelectable(true);
}

} // namespace KVR
