/*
 * Builds the data processing page from a table and opens the dialog behind each button. A table
 * row either names a slot of the tab or gives a tool identifier, which leads through
 * KeepToolButton and OpenToolDialog. Results travel from a dialog straight to the scene tree,
 * while operation records are relayed through the tab's own signal. The slots that hand a dialog
 * the engine do nothing until it is set; the identifier tools open without it. Captions also serve
 * as keys in this code, so changing one in the table can disconnect a button from its dialog.
 */
#include "widget/kvrdataproccesstabwidget.h"

#include "dialog/kvrcontourgeneratedialog.h"
#include "dialog/kvrcorrectcoordinatedialog.h"
#include "dialog/kvrdataprocessdialog.h"
#include "dialog/kvrexceltokml.h"
#include "dialog/kvrgenerategpspicdialog.h"
#include "dialog/kvrgetpicgpsinfodialog.h"
#include "dialog/kvrhintcaddatadialog.h"
#include "dialog/kvrmapgeocodedialog.h"
#include "dialog/kvrpicmatchtrackdialog.h"
#include "dialog/kvrreprojectiondialog.h"
#include "dialog/kvrshowpointsdialog.h"
#include "dialog/kvrstationnumsettingdialog.h"
#include "dialog/kvrtargetpolylinesettingdialog.h"
#include "dialog/kvrwritegpsinfotopicdialog.h"
#include "tool/kvroptionsconfigtool.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

namespace {

using Tab = KVRDataProccessTabWidget;

// One button of the page. Buttons without a slot open the tool dialog of their identifier.
struct ButtonSpec
{
    // Rows of one group must stand together: CreateGroups starts a new group whenever this title
    // differs from the row before.
    const char* group;
    // Also compared in SlotShowImageProcessDialog and KeepToolButton, so a new caption has to be
    // changed there too.
    const char* text;
    const char* icon;
    // Reached by the ribbon's style rule for named buttons.
    bool named;
    const char* tooltip;
    // Null selects the identifier route. The table lies outside the class, so a slot named here
    // has to be public.
    void (Tab::*slot)();
    // Read only when slot is null. A new identifier also needs a branch in KeepToolButton and in
    // OpenToolDialog, or its button opens nothing.
    const char* toolIdentifier;
};

const ButtonSpec kButtons[] = {
    {"影像地形", "影像拼接", "dataprocess/imageprocess", false,
     "把多幅tiff、img、zrp格式的影像数据拼接成一幅影像数据", &Tab::SlotShowImageProcessDialog, nullptr},
    {"影像地形", "影像批处理", "dataprocess/imagebatchprocess", false,
     "把tiff、img格式的影像转换成zrp格式，zrp和tiff压缩比可以达到8：1，zrp格式文件更小、访问更快",
     &Tab::SlotShowImageProcessDialog, nullptr},
    {"影像地形", "地形拼接", "dataprocess/terrainprocess", false,
     "把多幅tiff、img、zrp格式的地形数据拼接成一幅地形数据", &Tab::SlotShowImageProcessDialog, nullptr},
    {"影像地形", "地形批处理", "dataprocess/terrainbatchprocess", false,
     "把tiff、img格式的地形（DEM）转换成zrp格式，zrp和tiff压缩比可以达到8：1，zrp格式文件更小、访问更快",
     &Tab::SlotShowImageProcessDialog, nullptr},
    {"照片工具", "照片生成轨迹", "dataprocess/picturetotrack", false,
     "可以根据出游拍摄的照片生成出游轨迹，在地图上直接显示出游路线", &Tab::SlotShowPictureToTrackDialog, nullptr},
    {"照片工具", "照片轨迹匹配", "dataprocess/pictogpxtracks", true,
     "将活动拍摄的照片基于记录的轨迹展示到地图上，形成包含照片（路点）的轨迹文件。",
     &Tab::SlotShowPicToGPSTracksDialog, nullptr},
    {"照片工具", "照片GPS提取", "dataprocess/gps", true, "提取照片的GPS信息并保存。", &Tab::SlotGetPicGPSInfo,
     nullptr},
    {"照片工具", "GPS写入照片", "dataprocess/writegps", true, "将GPS信息写入照片。", &Tab::SlotShowWriteGPSInfoToPic,
     nullptr},
    {"数据转换", " Excel转KML ", "dataprocess/exchange", false, "", &Tab::SlotShowExcelExchangeKMLDialog, nullptr},
    {"数据转换", "展点", "dataprocess/lunchpoint", false, "将TXT格式的坐标文件转换成KML，在Orvanta Viewer中展示",
     &Tab::SlotShowPointsDialog, nullptr},
    {"数据转换", "投影转换", "dataprocess/reprojection", false, "reprojection", nullptr, "reprojection"},
    {"转换工具", " 等高线生成 ", "operate/contoursgenerate", false, "根据已有等高线文件（如tif，img）生成等高线",
     &Tab::SlotShowContoursGenerateDialog, nullptr},
    {"数据处理", "批量地址查询", "plugin/geocodeex", false, "提供结构化地址与经纬度之间的相互转化的功能", nullptr,
     "mapgeocode"},
    {"数据处理", "批量坐标查询", "plugin/regeocodeex", false, "提供结构化地址与经纬度之间的相互转化的功能", nullptr,
     "mapgeocode"},
    {"数据处理", "坐标加偏纠偏", "plugin/correctcoordinateex", false,
     "将大量坐标快速进行加偏或者纠偏，完成在WGS84、GCJ02（火星坐标）、BD09（百度坐标）之间的互转", nullptr,
     "correctcoordinate"},
    {"工程工具", "桩号生成", "operate/stationnum", false, "通过选择指定路线快速生成标准桩号",
     &Tab::ShowTargetPolylineDialog, nullptr},
    {"工程工具", "纬地数据", "operate/stationnum", false, "通过选择纬地工程文件生成结果shp文件",
     &Tab::ShowHintCADDataDialog, nullptr},
};

} // namespace

KVRDataProccessTabWidget::KVRDataProccessTabWidget(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
{
    CreateGroups();
}

void KVRDataProccessTabWidget::CreateGroups()
{
    KVRRibbonTabGroupWidget* pGroup = nullptr;
    for (const ButtonSpec& spec : kButtons) {
        const QString group = QString::fromUtf8(spec.group);
        // Only the latest group is compared. The four 影像地形 rows therefore share one group, and the
        // first 照片工具 row opens the next; a stray 影像地形 row further down would create a second group
        // of that title.
        if (!pGroup || pGroup->GetTitle() != group) {
            pGroup = new KVRRibbonTabGroupWidget(group);
            AddGroup(pGroup);
        }
        auto* pButton = new KVRRibbonButton(QString::fromUtf8(spec.text), QString(), nullptr);
        pButton->setStyleSheet(
            GetToolButtonStyleSheet(QStringLiteral(":/Images/kvr_icon/") + QString::fromLatin1(spec.icon) + ".png"));
        pButton->setToolTip(QString::fromUtf8(spec.tooltip));
        if (spec.named)
            pButton->setObjectName(QStringLiteral("KVRRibbonButton"));
        if (spec.slot) {
            connect(pButton, &QToolButton::released, this, spec.slot);
        } else {
            pButton->m_strToolIdentifier = QString::fromLatin1(spec.toolIdentifier);
            // The tab is the context object, so the connection ends with it. The captured button
            // is the sender itself and therefore exists whenever the lambda runs.
            connect(pButton, &QToolButton::released, this, [this, pButton] { OpenToolDialog(pButton); });
            KeepToolButton(pButton);
        }
        pGroup->AddButton(pButton);
    }
    FinishGroups();
}

void KVRDataProccessTabWidget::KeepToolButton(KVRRibbonButton* pButton)
{
    const QString& tool = pButton->m_strToolIdentifier;
    // The two geocoding buttons share one identifier, so the caption decides: 批量坐标查询 goes to the
    // regeocode member, any other caption to the geocode member.
    if (tool == QLatin1String("mapgeocode"))
        (pButton->text() == QStringLiteral("批量坐标查询") ? m_pRegeocodeButton : m_pGeocodeButton) = pButton;
    else if (tool == QLatin1String("correctcoordinate"))
        m_pCorrectCoordinateButton = pButton;
    else if (tool == QLatin1String("reprojection"))
        m_pReprojectionButton = pButton;
}

// Joins the dialog's record signal to the tab's signal of the same name, so a listener connects
// once to the tab and not to each dialog. The template is defined in this source file and can be
// instantiated only here.
template <typename Dialog>
void KVRDataProccessTabWidget::RelayRecords(Dialog* pDialog)
{
    connect(pDialog, &Dialog::SignalRecordUserOperation, this, &KVRRibbonTabWidget::SignalRecordUserOperation);
}

// Without a tree no connection is made and the dialog still opens, but its results go nowhere
// through this route. A tree set later is not connected to dialogs that are already open.
template <typename Dialog, typename Signal, typename Slot>
void KVRDataProccessTabWidget::ConnectToTree(Dialog* pDialog, Signal signal, Slot slot)
{
    if (m_pSceneDataTree)
        connect(pDialog, signal, m_pSceneDataTree, slot);
}

// Serves dialogs whose constructor takes the engine and a parent. It returns null without an
// engine, which callers must test before connecting more signals. Since show() does not wait for
// the dialog to close, connecting after the return is still in time.
template <typename Dialog>
Dialog* KVRDataProccessTabWidget::OpenPhotoTool()
{
    if (!m_pEngine)
        return nullptr;
    auto* pDialog = new Dialog(m_pEngine, this);
    RelayRecords(pDialog);
    pDialog->show();
    return pDialog;
}

void KVRDataProccessTabWidget::SlotShowImageProcessDialog()
{
    auto* pButton = qobject_cast<KVRRibbonButton*>(sender());
    if (!pButton)
        return;
    // The position in this array is the process type: 影像拼接 is 0, 地形拼接 1, 影像批处理 2 and 地形批处理 3. That
    // differs from the button order in kButtons, so the row number cannot replace it.
    static const char* const kTexts[] = {"影像拼接", "地形拼接", "影像批处理", "地形批处理"};
    for (int nType = 0; nType < 4; ++nType) {
        if (pButton->text() == QString::fromUtf8(kTexts[nType])) {
            ShowDataProcessDialog(nType);
            return;
        }
    }
}

void KVRDataProccessTabWidget::ShowDataProcessDialog(int nProcessType)
{
    if (!m_pEngine)
        return;
    auto* pDialog = new KVRDataProcessDialog(this);
    // The dialog is deleted once it is closed, so pDialog must not be used after exec() returns.
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    ConnectToTree(pDialog, &KVRDataProcessDialog::SignalAddDataToLayer, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    ConnectToTree(pDialog, &KVRDataProcessDialog::SignalAddDataToTerrain,
                  &KVRSceneDataTreeWidget::SlotAddDataToTerrain);
    RelayRecords(pDialog);
    pDialog->SetEngine(m_pEngine);
    pDialog->SetProcessType(nProcessType);
    // exec() blocks until the dialog closes, so the engine, the process type and the connections
    // have to be in place before it.
    pDialog->exec();
}

void KVRDataProccessTabWidget::SlotShowPictureToTrackDialog()
{
    if (auto* pDialog = OpenPhotoTool<KVRGenerateGPSPicDialog>())
        ConnectToTree(pDialog, &KVRBaseDialog::SignalAddLayerToScene, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
}

void KVRDataProccessTabWidget::SlotShowPicToGPSTracksDialog()
{
    if (auto* pDialog = OpenPhotoTool<KVRPicMatchTrackDialog>())
        ConnectToTree(pDialog, &KVRBaseDialog::SignalAddLayerToScene, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
}

void KVRDataProccessTabWidget::SlotGetPicGPSInfo()
{
    OpenPhotoTool<KVRGetPicGPSInfoDialog>();
}

void KVRDataProccessTabWidget::SlotShowWriteGPSInfoToPic()
{
    OpenPhotoTool<KVRWriteGPSInfoToPicDialog>();
}

void KVRDataProccessTabWidget::SlotShowExcelExchangeKMLDialog()
{
    if (!m_pEngine)
        return;
    auto* pDialog = new KVRExcelToKML(m_pMainWindow);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before the dialog is shown, because changing the window flags of a visible widget hides
    // it.
    pDialog->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    pDialog->SetEngine(m_pEngine);
    ConnectToTree(pDialog, &KVRExcelToKML::SignalAddDataToLayer, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    RelayRecords(pDialog);
    pDialog->exec();
}

void KVRDataProccessTabWidget::SlotShowPointsDialog()
{
    if (!m_pEngine)
        return;
    auto* pDialog = new KVRShowPointsDialog(this);
    pDialog->SetEngine(m_pEngine);
    ConnectToTree(pDialog, &KVRShowPointsDialog::SignalAddDataToLayer, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    RelayRecords(pDialog);
    pDialog->exec();
}

void KVRDataProccessTabWidget::SlotShowContoursGenerateDialog()
{
    if (!m_pEngine)
        return;
    auto* pDialog = new KVRContourGenerateDialog(this);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->SetEngine(m_pEngine);
    // The signal has two overloads, so each must be named by its argument type: a list of strings
    // goes to SlotAddDataToLayer, a finished layer object to SlotAddLayer.
    ConnectToTree(pDialog, QOverload<QStringList>::of(&KVRContourGenerateDialog::SignalAddGenerateLayerToTree),
                  &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    ConnectToTree(pDialog, QOverload<EKC::EKLayer*>::of(&KVRContourGenerateDialog::SignalAddGenerateLayerToTree),
                  &KVRSceneDataTreeWidget::SlotAddLayer);
    RelayRecords(pDialog);
    pDialog->show();
}

// First half of the station number tool: the user picks a polyline here, and OnPolylineSelected
// then opens the settings for it. The interface is disabled once the dialog is shown, and the
// dialog's own enable signal, forwarded by the tab, can release it again.
void KVRDataProccessTabWidget::ShowTargetPolylineDialog()
{
    if (!m_pEngine)
        return;
    auto* pDialog = new KVRTargetPolylineSettingDialog(m_pMainWindow);
    connect(pDialog, &KVRTargetPolylineSettingDialog::SignalSelectedPolylineResult, this,
            &KVRDataProccessTabWidget::OnPolylineSelected);
    connect(pDialog, &KVRTargetPolylineSettingDialog::SignalGUIEnabled, this,
            &KVRDataProccessTabWidget::SignalSetGUIEnabled);
    RelayRecords(pDialog);
    pDialog->SetEngine(m_pEngine);
    pDialog->SetRenderWidget(m_pRenderWidget);
    pDialog->SetPolylineDataSource(PolylineFromScene);
    pDialog->show();
    emit SignalSetGUIEnabled(false);
}

// The engine is not tested again, since ShowTargetPolylineDialog opens the selecting dialog only
// when one is set.
void KVRDataProccessTabWidget::OnPolylineSelected(EKC::EKGeoPolyline3D* pPolyline, PolylineDataSource euSource)
{
    auto* pDialog = new KVRStationNumSettingDialog(m_pMainWindow);
    pDialog->SetEngine(m_pEngine);
    pDialog->SetPolyline(pPolyline, euSource);
    RelayRecords(pDialog);
    pDialog->show();
}

void KVRDataProccessTabWidget::ShowHintCADDataDialog()
{
    if (!m_pEngine)
        return;
    auto* pDialog = new KVRHintCADDataDialog(m_pMainWindow);
    pDialog->SetEngine(m_pEngine);
    RelayRecords(pDialog);
    pDialog->show();
}

void KVRDataProccessTabWidget::OpenToolDialog(KVRRibbonButton* pButton)
{
    // A base class pointer lets the three kinds of dialog share the help, record and show steps
    // below.
    KVRBaseDialog* pDialog = nullptr;
    if (pButton == m_pGeocodeButton || pButton == m_pRegeocodeButton) {
        pDialog = new KVRMapGeocodeDialog(m_pMainWindow);
        // The same dialog class covers both directions: type 0 for the 批量地址查询 button, type 1 for
        // 批量坐标查询.
        pDialog->SetDialogType(pButton == m_pGeocodeButton ? 0 : 1);
    } else if (pButton == m_pCorrectCoordinateButton) {
        pDialog = new KVRCorrectCoordinateDialog(m_pMainWindow);
    } else if (pButton == m_pReprojectionButton) {
        pDialog = new KVRReprojectionDialog(m_pMainWindow);
    } else {
        // A button that KeepToolButton did not store ends here, before the null pDialog could be
        // used.
        return;
    }
    QString strHelpUrl;
    GetModuleHelpUrl(pButton->m_strToolIdentifier, strHelpUrl);
    pDialog->SetHelpUrl(strHelpUrl);
    RelayRecords(pDialog);
    pDialog->show();
}

} // namespace KVR
