// New features of the property dialog: markers, models and rectangles made at opening, and lines
// and polygons drawn on the globe while the dialog waits.
#include "dialog/kvrpropertydialog.h"

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrcamerapositioninfo.h"
#include "widget/kvrlineandpolygonspaceinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>

namespace KVR {

namespace {

// Builds HTML, as the result goes to setHtml: a bold heading, then each step followed by a line
// break. The steps carry their own numbers.
QString Guide(const QStringList& steps)
{
    QString text = QStringLiteral("<span style=\" font-weight:600;\">操作步骤：</span><br/>");
    for (const QString& step : steps)
        text += step + QStringLiteral("<br/>");
    return text;
}

// Shared by the line and the polygon guide. The number is part of the text, so this has to stay
// the fourth step in both.
const QString LastStep = QStringLiteral("4. 通过修改空间信息里的具体点坐标，或者直接拖拽线的节点，完成线的编辑。");

} // namespace

// Makes the feature for the kinds that have one from the start. The dialog owns it from the moment
// its geometry is set until PlaceCreatedFeature has got it into a layer. Other kinds leave
// m_pFeature alone; a drawn line or polygon brings its feature through SlotDrawFeatureAdded.
void KVRPropertyDialog::CreateFeature()
{
    // Only read here: SaveChanges raises the number after a successful save, so a cancelled dialog
    // leaves it for the next one. At 3 a new marker is called "我的地标_3". The dropped model does not
    // use it, its name comes from the file.
    const int* counter = NameCounter(m_type);
    switch (m_type) {
    case PropertyNewMarkerAtPoint: {
        const QString name = QStringLiteral("我的地标_%1").arg(*counter);
        m_pFeature = new EKC::EKFeature();
        m_pFeature->SetGeometryDirectly(KVRLayerTool::CreateDefaultMarker(name, m_pntMarker, m_bAltitudeMode ? 0 : 2));
        m_bOwnsFeature = true;
        PlaceCreatedFeature(name);
        break;
    }
    case PropertyNewModel:
    case PropertyDroppedModel: {
        auto* model = new EKC::EKGeoModel();
        QString name;
        if (m_type == PropertyNewModel) {
            // No point was picked for this kind, so the model starts at the camera's longitude and
            // latitude.
            const EKC::EKCameraState state = CurrentCameraState();
            model->SetPositionX(state.m_dLongitude);
            model->SetPositionY(state.m_dLatitude);
            name = QStringLiteral("我的模型_%1").arg(*counter);
        } else {
            // The drop point gives only x and y; the height is 0 and the model is clamped.
            // SlotUpdateModelPath leaves this position alone for dropped models, even when the
            // file has coordinates of its own.
            model->SetPosition(m_pntMarker.x, m_pntMarker.y, 0.0);
            model->SetAltitudeMode(EKC::EKGeometry::ALTITUDE_CLAMP);
            model->SetAlign(0);
            name = KVRFileTool::GetBaseName(m_strModelFile);
        }
        model->SetName(EKC::EKString(name.toLocal8Bit().constData()));
        m_pFeature = new EKC::EKFeature();
        m_pFeature->SetGeometryDirectly(model);
        m_bOwnsFeature = true;
        if (m_type == PropertyDroppedModel) {
            // This kind gets its tree item here. It must become the current item before
            // PlaceCreatedFeature runs, because that method fills whatever CurrentItem returns.
            KVRQTreeWidgetItem* item = nullptr;
            if (m_pTree)
                m_pTree->GetTreeModel()->AddFeatureItem(item, KVRIK_MODEL, m_pTree->GetCurrentItem());
            // Without a tree or a new item the feature is in no layer and stays with the dialog.
            if (!item)
                break;
            m_pTree->setCurrentItem(item);
        }
        PlaceCreatedFeature(name);
        break;
    }
    case PropertyNewRectangle: {
        if (!m_pRectangle)
            break;
        // The feature gets its own polygon, copied from the rectangle, and starts without a style
        // of its own.
        auto* polygon = new EKC::EKGeoPolygon3D(*m_pRectangle);
        polygon->SetStyleDirectly(nullptr);
        m_pFeature = new EKC::EKFeature();
        m_pFeature->SetGeometryDirectly(polygon);
        m_bOwnsFeature = true;
        const QString name = QStringLiteral("未命名矩形_%1").arg(*counter);
        m_pFeature->SetName(EKC::EKString(name.toLocal8Bit().constData()));
        PlaceCreatedFeature(name);
        if (m_pEngine && m_pEngine->scene) {
            // The scene's tracked rectangle is cleared only now that the polygon has been copied
            // and placed.
            m_pEngine->scene->ClearLastTrackRect();
            m_pEngine->scene->Refresh();
        }
        break;
    }
    default:
        break;
    }
}

// Hands the new feature over to the destination layer and ties it to the current tree item. Each
// early return leaves m_bOwnsFeature true, so the feature still belongs to the dialog.
void KVRPropertyDialog::PlaceCreatedFeature(const QString& name)
{
    // Only the empty item the tree made for the new feature takes it: another item's object
    // (a layer, a folder) is never replaced.
    KVRQTreeWidgetItem* item = CurrentItem();
    if (!item || item->GetData() || !m_pEngine || !m_pEngine->scene || !m_pEngine->scene->GetDestLayerFeatureAdd())
        return;
    AddFeatureToDestLayer(static_cast<KVRQTreeWidgetItem*>(item->parent()));
    // A folder that refused it leaves the feature to the dialog.
    if (m_pFeature->IsFloating())
        return;
    // Ownership ends only once the layer holds the feature. The item is filled after that, so a
    // refused feature leaves it empty and unnamed.
    m_bOwnsFeature = false;
    item->setText(0, name);
    item->SetData(m_pFeature);
}

// Does nothing without a scene, a destination layer or a tree, and reports no result: the caller
// has to look at the feature itself, as PlaceCreatedFeature does with IsFloating. The last
// argument is false here but true for features that come from the globe's renderer.
void KVRPropertyDialog::AddFeatureToDestLayer(KVRQTreeWidgetItem* pParentItem)
{
    EKC::EKLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetDestLayerFeatureAdd() : nullptr;
    if (layer && m_pTree)
        m_pTree->GetTreeModel()->AddFeatureToLayer(pParentItem, m_pFeature, layer, false);
}

// Prepares the dialog for the time of drawing. The pages come first, because they create the
// labels and the guide text used below; the tabs, the measurements and the move button are then
// hidden until FinishDrawing shows them again.
void KVRPropertyDialog::SetUpNewDrawing(bool bPolygon)
{
    setWindowTitle(bPolygon ? QStringLiteral("绘制面") : QStringLiteral("绘制线"));
    ApplyDialogSheet();
    if (bPolygon)
        CreatePolygonPages(false);
    else
        CreateLinePages();
    // A line has only the length pair, so the area pointers are tested before use.
    for (QWidget* widget : {static_cast<QWidget*>(m_pLengthLabel), static_cast<QWidget*>(m_pLengthText),
                            static_cast<QWidget*>(m_pAreaLabel), static_cast<QWidget*>(m_pAreaText)})
        if (widget)
            widget->hide();
    // There is no feature to save yet; FinishDrawing enables the button.
    m_pOkButton->setEnabled(false);
    m_pGuideText->setHtml(bPolygon ? Guide({QStringLiteral("1. 通过单击鼠标左键，开始绘制一个面；"),
                                            QStringLiteral("2. 双击完成面的绘制；"),
                                            QStringLiteral("3. 绘制完成后会自动打开属性对话框，可以查看绘制的面的投影面积，"
                                                           "以及轮廓线的空间长度。设置面的名称、属性样式、拉伸属性、定位参数等；"),
                                            LastStep})
                                   : Guide({QStringLiteral("1. 通过单击鼠标左键，开始绘制一条线；"),
                                            QStringLiteral("2. 双击完成线的绘制；"),
                                            QStringLiteral("3. 绘制完成后会自动打开属性对话框，可以查看线的长度。设置线的名称、"
                                                           "样式、拉伸属性、定位参数以及贴地模式等；"),
                                            LastStep}));
    m_pTabWidget->hide();
    m_pMoveButton->hide();
    const QString name = (bPolygon ? QStringLiteral("未命名面_%1") : QStringLiteral("未命名线_%1")).arg(*NameCounter(m_type));
    m_pNameEdit->setText(name);
    // Only an empty item takes the suggested name, so an item that already stands for a layer or a
    // feature keeps its own.
    KVRQTreeWidgetItem* item = CurrentItem();
    if (item && !item->GetData())
        item->setText(0, name);
    // Comes last, when the dialog is ready: from here on the window is in its drawing action,
    // until FinishDrawing sets it back to selecting.
    SetWindowAction(bPolygon ? EKC::EKEA_DRAW_POLYGON : EKC::EKEA_DRAW_LINE);
}

// Takes over the feature the globe made for the drawing; a hidden dialog ignores the call.
// m_bOwnsFeature is not touched, since the dialog did not create this feature.
void KVRPropertyDialog::SlotDrawFeatureAdded(EKC::EKRenderer* pRenderer)
{
    if (!isVisible())
        return;
    auto* renderer = dynamic_cast<EKC::EKFeatureRenderer*>(pRenderer);
    if (renderer && renderer->GetFeature()) {
        m_pFeature = renderer->GetFeature();
        KVRQTreeWidgetItem* item = CurrentItem();
        EKC::EKLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetDestLayerFeatureAdd() : nullptr;
        if (item && !item->GetData()) {
            // Unlike PlaceCreatedFeature, the item gets the feature before the layer is asked, and
            // gets it even without a layer.
            item->SetData(m_pFeature);
            if (layer && m_pTree)
                m_pTree->GetTreeModel()->AddFeatureToLayer(static_cast<KVRQTreeWidgetItem*>(item->parent()),
                                                           m_pFeature, layer, true);
        }
    }
    if (m_pEngine)
        m_pEngine->toolMode = 0;
}

void KVRPropertyDialog::SlotDrawFeatureFinished(EKC::EKEAction currentAction)
{
    if (!isVisible())
        return;
    FinishDrawing(currentAction);
    if (m_pEngine)
        m_pEngine->toolMode = 0;
}

// Turns the drawing dialog into an ordinary property dialog: the hidden parts come back, the pages
// are filled from the drawn geometry, and then the feature is sent to the pages and selected.
void KVRPropertyDialog::FinishDrawing(EKC::EKEAction action)
{
    setFixedHeight(400);
    m_pCameraPage->SlotEnableControl(0);
    const bool bPolygon = action == EKC::EKEA_DRAW_POLYGON;
    if (action == EKC::EKEA_DRAW_LINE || bPolygon) {
        m_pTabWidget->show();
        m_pMoveButton->show();
        m_pGuideText->hide();
        m_pOkButton->setEnabled(true);
        EKC::EKGeometry* geometry = m_pFeature ? m_pFeature->GetGeometry() : nullptr;
        const int expected = bPolygon ? EKC::EKGeometry::GEO_POLYGON : EKC::EKGeometry::GEO_POLYLINE;
        // The static casts below rely on this type test. With another geometry, or none, the tabs
        // still show but no measurements are filled in.
        if (geometry && geometry->GetType() == expected) {
            FillVertexTable();
            m_pLengthLabel->show();
            m_pLengthText->show();
            if (bPolygon) {
                auto* polygon = static_cast<EKC::EKGeoPolygon3D*>(geometry);
                // Reaches the page of extreme points, which WirePolygonPages connected to this
                // signal.
                emit SignalInitExternalInfoWidget(polygon);
                SlotSetPolygonArea(polygon);
                FillPerimeter();
                m_pAreaLabel->show();
                m_pAreaText->show();
                ShowAreaDefaults();
            } else {
                SlotSetLineSpaceLen(static_cast<EKC::EKGeoPolyline3D*>(geometry));
                // The page needs starting values because SaveLine writes the style from the page,
                // not from the drawn geometry.
                m_pLineStylePage->SetLineStyleValue(QColor(127, 255, 127, 255), 100, 0.8, 0);
            }
            {
                // The box is already wired to SlotUpdateLineAreaHeightMode. Blocking its signals
                // lets it show the geometry's mode without that slot writing it back as if the
                // user had chosen it.
                QSignalBlocker blocker(m_pVertexPage->GetHeightModeBox());
                m_pVertexPage->GetHeightModeBox()->setCurrentIndex(geometry->GetAltitudeMode());
            }
            ShowFreshExtrusion(bPolygon);
            ConnectFilledPages();
        }
        emit SignalRecordUserOperation(bPolygon ? QStringLiteral("0058") : QStringLiteral("0057"), QString(),
                                       QString());
    }
    // Without a feature there is nothing to send or select, and the window action stays as it was.
    if (!m_pFeature)
        return;
    emit SignalSendFeature(m_pFeature);
    SelectFeature();
    SetWindowAction(EKC::EKEA_SELECT);
    activateWindow();
    // With the whole suggested name selected, the first key typed replaces it.
    m_pNameEdit->setFocus();
    m_pNameEdit->selectAll();
}

} // namespace KVR
