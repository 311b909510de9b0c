// The guide panel of an analysis operation: its content by type, its pick and draw buttons, the
// view height of the viewshed and radar, the SRTM3 sheets and how closing it ends the operation.
#include "operatefixture.h"

#include "control/kvroperateguide.h"
#include "ekdataset.h"
#include "ekdatasource.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekviewenvelopeanalysis.h"
#include "ekviewshedanalysis.h"
#include "tool/kvronlinesettings.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

#include <gdal.h>
#include <ogr_api.h>

using namespace KVR;
using OperateTest::OperateFixture;

namespace {

// The tests open a panel through the fixture's Open, drive it, and read the outcome from the
// fixture's emitted list, the engine's modes and the scene. Only the settings reset and the sheet
// path are added here.
class OperatePanel : public OperateFixture
{
protected:
    void TearDown() override
    {
        // The settings are static, so values put in with SetValueForTest would otherwise carry
        // over into the next test of the process.
        KVROnlineSettings::Reload();
        OperateFixture::TearDown();
    }

    // The scene finds the sheet layer by this exact string, so it has to match the path the panel
    // loads the file under.
    static QString SheetPath()
    {
        return QCoreApplication::applicationDirPath() + "/Resource/template/SRTM3Global2.kml";
    }
};

// Stops right after the line that introduces the help address: with no address the guide is
// exactly this text, otherwise the address follows it directly.
const char* const kProfileText =
    "<span style=\" font-weight:600;\">操作步骤：</span><br/>1. 当前默认处于绘制线的模式；<br/>2. "
    "可以直接在地图上单击鼠标左键，在需要进行剖面分析的地方绘制一条线，双击完成绘制；<br/>3. "
    "并自动分析出该线路的高程变化情况，并以图形的方式绘制出来；<br/>4. "
    "也可以通过点击右侧的【选择线】按钮直接选中一条线，分析该线路的高程变化情况。<br/><br/>备注：<br/>"
    "详细说明，请参考帮助文档：<br/>";

} // namespace

TEST_F(OperatePanel, ContentByType)
{
    struct Case
    {
        int type;
        const char* title;
        // An empty text for either button means that it must be hidden as well, not merely blank.
        const char* select;
        const char* draw;
    };
    // One row for each type from 2 to 23. Type 22 is the only one with a draw button but no pick
    // button.
    const Case cases[] = {
        {2, "提取高程点", "选择面", "绘制矩形"},   {3, "等高线分析", "选择面", "绘制矩形"},
        {4, "填挖方分析", "选择面", "绘制多边形"}, {5, "剖面分析", "选择线", "绘制线"},
        {6, "淹没模拟", "选择面", "绘制多边形"},   {7, "创建缓冲区", "", ""},
        {8, "沿线飞行", "选择线", "绘制线"},       {9, "通视分析", "", ""},
        {10, "可视域分析", "", ""},                {11, "雷达分析", "", ""},
        {12, "测量地表距离", "", ""},              {13, "测量空间距离", "", ""},
        {14, "测量投影距离", "", ""},              {15, "高度测量", "", ""},
        {16, "三角测量", "", ""},                  {17, "测量地表面积", "", ""},
        {18, "测量空间面积", "", ""},              {19, "测量投影面积", "", ""},
        {20, "添加地标", "", ""},                  {21, "选中对象", "", ""},
        {22, "绘制矩形", "", "绘制矩形"},          {23, "SRTM3地形下载", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        emitted.clear();
        ASSERT_NE(Open(KVROperateDialogType(c.type)), nullptr);
        EXPECT_EQ(panel->parentWidget(), window);
        EXPECT_EQ(panel->objectName(), QString("OperateInfomationDialog"));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(panel->GetSelectButton()->text(), QString::fromUtf8(c.select));
        EXPECT_EQ(panel->GetSelectButton()->isVisible(), *c.select != 0);
        EXPECT_EQ(panel->GetDrawButton()->text(), QString::fromUtf8(c.draw));
        EXPECT_EQ(panel->GetDrawButton()->isVisible(), *c.draw != 0);
        const bool small = c.type == 21 || c.type == 23;
        EXPECT_EQ(panel->size(), small ? QSize(290, 200) : QSize(400, 350));
        EXPECT_EQ(panel->GetViewHeightBox()->isVisible(), c.type == 10 || c.type == 11);
        // Qt's window types share bits, so the masked value is compared as a whole; testing for
        // the Drawer bits alone would also accept a splash screen.
        EXPECT_EQ(panel->windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(panel->GetTextEdit()->isReadOnly());
        EXPECT_FALSE(panel->GetTextEdit()->toPlainText().isEmpty());
        // Only the last entry is compared because the placemark type emits "link 1" before it.
        EXPECT_EQ(emitted.last(), "gui 0");
        delete panel;
    }
}

TEST_F(OperatePanel, GuideTextsEndWithTheHelpAddressAndNameTheSheetSource)
{
    KVROperateGuide guide;
    ASSERT_TRUE(GetOperateGuide(5, QString(), QString(), guide));
    EXPECT_EQ(guide.text, QString::fromUtf8(kProfileText));

    // Both settings have to be in place before Open, as the panel builds its text while opening.
    // The address is given without a final slash and the panel is expected to add one.
    KVROnlineSettings::SetValueForTest("Links/HelpPages", "http://127.0.0.1:9/help");
    KVROnlineSettings::SetValueForTest("Srtm3/SiteName", QString::fromUtf8("地形站"));
    Open(OperateProfile);
    // The expected markup goes through a document of its own, so that tags and line breaks turn
    // into plain text the same way on both sides.
    QTextDocument expected;
    expected.setHtml(QString::fromUtf8(kProfileText) + "http://127.0.0.1:9/help/");
    EXPECT_EQ(panel->GetTextEdit()->toPlainText(), expected.toPlainText());
    delete panel;

    // A description follows the steps under its own heading.
    ASSERT_TRUE(GetOperateGuide(9, "H/", QString(), guide));
    EXPECT_TRUE(guide.text.contains(QString::fromUtf8(
        "<br/><br/><span style=\" font-weight:600;\">功能描述：</span><br/>此功能判断两个点之间是否可见，以及在哪个地方被遮挡了。"
        "<br/><br/>备注：<br/>详细说明，请参考帮助文档：<br/>H/")));
    // For a type with a description but no help address, the notes still follow the description
    // after one blank line.
    ASSERT_TRUE(GetOperateGuide(13, "", "", guide));
    EXPECT_TRUE(guide.text.contains(QString::fromUtf8("点点之间的空间距离以及总的空间距离。<br/><br/>备注")));

    // The source line takes its name from Srtm3/SiteName. Neither this text nor the one for
    // selecting objects ends with a help address, although one is configured at this point.
    Open(OperateSRTM3Download);
    EXPECT_EQ(panel->GetTextEdit()->toPlainText(),
              QString::fromUtf8("请在地图上点击要下载的区域\n\n注意: 单次下载范围为单个1:100万图幅\n\n数据来源: 地形站\n"
                                "数据内容: SRTM3-90m分辨率"));
    delete panel;
    Open(OperateSelectObject);
    EXPECT_EQ(panel->GetTextEdit()->toPlainText(),
              QString::fromUtf8("选中对象\n\n左键单击选择对象\n左键双击打开对象属性对话框\n"));
}

// Type 99 has no guide, yet the panel must still open and be closable: "gui 0" has already gone
// out, and only the ending sends the matching "gui 1".
TEST_F(OperatePanel, AnUnknownTypeShowsAnEmptyPanelAndStillDisablesTheInterface)
{
    Open(KVROperateDialogType(99));
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowTitle().isEmpty());
    EXPECT_TRUE(panel->GetTextEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(panel->GetSelectButton()->text().isEmpty());
    EXPECT_TRUE(panel->GetDrawButton()->text().isEmpty());
    EXPECT_EQ(emitted, QStringList{"gui 0"});
    panel->close();
    EXPECT_EQ(emitted, (QStringList{"gui 0", "gui 1", "highlight", "delete panel"}));
}

// Each button sets the pending draw kind, the mouse action and the tool mode. For type 2, drawing
// gives kind 4 with action 18, while picking gives kind 3 with the select action.
TEST_F(OperatePanel, DrawAndPickButtonsSwitchTheModeAndTheMouse)
{
    struct Case
    {
        int type;
        int drawMode;
        int drawAction;
        int pickMode;
    };
    // No button sets 42, so finding it afterwards proves that the kind was left alone. Type 7
    // keeps it for both buttons, type 22 only for picking.
    const int kept = 42;
    const Case cases[] = {
        {2, 4, 18, 3},   {3, 6, 18, 5},   {4, 8, 17, 7},      {5, 10, 16, 9},
        {6, 12, 17, 11}, {8, 15, 16, 14}, {22, 20, 18, kept}, {7, kept, 17, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(KVROperateDialogType(c.type));
        Prepare(0, kept, 0);
        // Emitting the signal directly also reaches hidden buttons, which is how type 7, where
        // neither is visible, can be tested.
        emit panel->GetDrawButton()->released();
        EXPECT_EQ(engine.pendingDrawKind, c.drawMode);
        EXPECT_EQ(Action(), c.drawAction);
        EXPECT_EQ(engine.toolMode, 2);

        // Starting again from known values keeps the result of the draw button from passing for
        // that of the pick button.
        Prepare(0, kept, 0);
        emit panel->GetSelectButton()->released();
        EXPECT_EQ(engine.pendingDrawKind, c.pickMode);
        EXPECT_EQ(Action(), EKC::EKEA_SELECT);
        EXPECT_EQ(engine.toolMode, 2);
        delete panel;
    }
}

// Both analyses share one height: an accepted value goes to the viewshed and the envelope alike,
// whichever panel is open, and the open panel's mouse action is set again.
TEST_F(OperatePanel, ViewHeightAppliesPositiveValuesAndRearmsTheAnalysis)
{
    EKC::EKViewshedAnalysis* viewshed = scene->GetViewshedAnalysis();
    EKC::EKViewEnvelopeAnalysis* envelope = scene->GetViewEnvelopeAnalysis();

    // Opening shows the viewshed's height and applies it at once.
    Prepare(0, 0, 0);
    Open(OperateViewArea);
    EXPECT_EQ(panel->GetViewHeightEdit()->text(), "3.00");
    EXPECT_EQ(Action(), EKC::EKEA_VIEWSHED);

    struct Case
    {
        const char* text;
        double height;
        int action;
    };
    // The order matters: "5" is accepted first, and the zero, the text and the negative number
    // that follow must each leave that 5.0 in place and set no action.
    const Case cases[] = {{"5", 5.0, EKC::EKEA_VIEWSHED}, {"0", 5.0, EKC::EKEA_NONE}, {"abc", 5.0, EKC::EKEA_NONE},
                          {"-2", 5.0, EKC::EKEA_NONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With the action cleared before each edit, a viewshed action afterwards can only come
        // from the text change.
        engine.window->SetAction(EKC::EKEA_NONE);
        panel->GetViewHeightEdit()->setText(c.text);
        EXPECT_EQ(viewshed->GetCenterHeight(), c.height);
        EXPECT_EQ(envelope->GetCenterHeight(), c.height);
        EXPECT_EQ(Action(), c.action);
    }
    delete panel;

    // The radar re-arms its own action; a height set elsewhere shows with two decimals.
    viewshed->SetCenterHeight(7.5);
    Open(OperateRadar);
    EXPECT_EQ(panel->GetViewHeightEdit()->text(), "7.50");
    EXPECT_EQ(Action(), EKC::EKEA_VIEW_ENVELOPE);
    // The envelope still held 5.0 from the first panel and 7.5 was set on the viewshed alone, so
    // opening the radar must have carried the height over.
    EXPECT_EQ(envelope->GetCenterHeight(), 7.5);
    EXPECT_EQ(panel->GetViewHeight(), 7.5);
}

// The question depends on two things, the type and the measuring flag: the viewshed with the flag
// set asks, the radar without it does not, and neither does the profile even with it.
TEST_F(OperatePanel, ClosingEndsTheOperationAndAsksOnlyAfterSightAnalyses)
{
    struct Case
    {
        const char* name;
        int type;
        bool measuring;
        // Rows that expect no question carry the clearing answer too, so a prompt shown by mistake
        // would also wipe the result and fail the last check.
        const char* answer;
        bool asks;
        bool cleared;
    };
    const Case cases[] = {
        {"line of sight, cleared", 9, true, "清除", true, true},
        {"viewshed, kept", 10, true, "不清除", true, false},
        {"radar, nothing made", 11, false, "清除", false, false},
        {"profile never asks", 5, true, "清除", false, false},
        {"placemark keeps the highlight", 20, false, "清除", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(KVROperateDialogType(c.type));
        // Has to come after Open, which may set modes of its own. All three values start away from
        // zero so that their reset by the close is visible.
        Prepare(EKC::EKEA_LINE_OF_SIGHT, 9, 2);
        // Every row starts with a viewshed result, whatever its type. The line of sight row
        // thereby shows that clearing removes the results of other analyses too.
        scene->GetViewshedAnalysis()->Analyse(EKC::EKPoint3d(116.0, 39.0, 0.0), 500.0);
        ASSERT_TRUE(scene->GetViewshedAnalysis()->HasResult());
        panel->SetMeasuring(c.measuring);
        prompts.Clear();
        prompts.SetReply([&c](const KVRPromptRequest&) { return QString::fromUtf8(c.answer); });
        emitted.clear();

        panel->close();

        EXPECT_EQ(Action(), EKC::EKEA_NONE);
        EXPECT_EQ(engine.toolMode, 0);
        EXPECT_EQ(engine.pendingDrawKind, 0);
        EXPECT_FALSE(panel->isVisible());
        // Type 20 leaves out "highlight". Its "link 0" is not due yet either, since that comes
        // only when the panel is destroyed.
        const QStringList expected = c.type == 20 ? QStringList{"gui 1", "delete panel"}
                                                  : QStringList{"gui 1", "highlight", "delete panel"};
        EXPECT_EQ(emitted, expected);
        ASSERT_EQ(prompts.Requests().size(), c.asks ? 1 : 0);
        if (c.asks) {
            const KVRPromptRequest& asked = prompts.Requests().first();
            EXPECT_EQ(asked.title, QString::fromUtf8("提示"));
            EXPECT_EQ(asked.text, QString::fromUtf8("是否需要清除所有分析？"));
            EXPECT_EQ(asked.buttons, (QStringList{QString::fromUtf8("清除"), QString::fromUtf8("不清除")}));
            // The initial choice is an index into the buttons, here that of keeping the results.
            // An index out of range would give an empty string and fail the comparison.
            EXPECT_EQ(asked.buttons.value(asked.initial.toInt()), QString::fromUtf8("不清除"));
        }
        EXPECT_EQ(scene->GetViewshedAnalysis()->HasResult(), !c.cleared);

        // The panel goes once control is back in the event loop; a second close changes nothing.
        ASSERT_FALSE(panel.isNull());
        // Stands for a new operation begun before the old panel is destroyed: the ending may run
        // only once, so the second close must leave tool mode 2 and emit nothing.
        Prepare(EKC::EKEA_SELECT, 3, 2);
        emitted.clear();
        panel->close();
        EXPECT_TRUE(emitted.isEmpty());
        EXPECT_EQ(engine.toolMode, 2);
        RunDeferredDeletes();
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(dispatcher->m_pOperateInformationDialog, nullptr);
    }
}

// A dialog handles Escape through reject rather than through a close event, so this path needs its
// own proof that it resets the modes and emits the same sequence.
TEST_F(OperatePanel, EscapeRunsTheSameEnding)
{
    Open(OperateProfile);
    Prepare(EKC::EKEA_TRACK_POLYLINE, 10, 2);
    panel->reject();
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(emitted, (QStringList{"gui 0", "gui 1", "highlight", "delete panel"}));
}

// The link is restored by the destruction, not by the close: "link 0" comes last, after "delete
// panel" and once the deferred deletes have run.
TEST_F(OperatePanel, PlacemarkPanelSuspendsTheSelectionLinkWhileItLives)
{
    Open(OperateAddMarker);
    EXPECT_EQ(emitted, (QStringList{"link 1", "gui 0"}));
    panel->close();
    RunDeferredDeletes();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(emitted, (QStringList{"link 1", "gui 0", "gui 1", "delete panel", "link 0"}));
}

TEST_F(OperatePanel, SrtmPanelShowsTheSheetLayerWhileItLives)
{
    Open(OperateSRTM3Download);
    EKC::EKLayer* layer = panel->GetSheetLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(scene->GetLayers()->GetLayer(SheetPath().toLocal8Bit().constData()), layer);
    EXPECT_TRUE(QString::fromLocal8Bit(layer->GetName().Cstr()).endsWith("SRTM3Global2.kml"));
    EKC::EKDataset* dataset = layer->GetDataset();
    ASSERT_NE(dataset, nullptr);
    EKC::EKDataSource* source = dataset->GetDataSource();
    ASSERT_NE(source, nullptr);
    // Taken while the layer exists, because the layer and its dataset are gone after the deletion.
    // Only the source pointer is used from then on.
    const int datasets = source->GetDatasetCount();

    panel->close();
    // Closing merely schedules the deletion, so the layer must still be in the scene here and
    // leave it together with the panel.
    EXPECT_EQ(scene->GetLayers()->GetLayer(SheetPath().toLocal8Bit().constData()), layer);
    RunDeferredDeletes();
    EXPECT_EQ(scene->GetLayers()->GetLayer(SheetPath().toLocal8Bit().constData()), nullptr);
    EXPECT_EQ(source->GetDatasetCount(), datasets - 1);
}

TEST(SrtmSheets, OneNamedPolygonPerMillionSheetBetweenSixtySouthAndNorth)
{
    const QString path = QCoreApplication::applicationDirPath() + "/Resource/template/SRTM3Global2.kml";
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr) << path.toStdString();
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    ASSERT_NE(layer, nullptr);
    // Sheets are 6 degrees wide and 4 high: 360 / 6 gives 60 columns, and the 120 degrees from 60
    // south to 60 north give 30 rows, 1800 in all.
    EXPECT_EQ(OGR_L_GetFeatureCount(layer, TRUE), 60 * 30);

    const QRegularExpression pattern("^[A-Za-z][0-9]{1,2}$");
    QMap<QString, OGREnvelope> corners;
    // Faults are counted instead of asserted one by one, so a broken file gives one failure and
    // not thousands. A feature can add two, one for its texts and one for its size.
    int bad = 0;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        const QString name = QString::fromUtf8(OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "Name")));
        const QString description =
            QString::fromUtf8(OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "description")));
        bad += pattern.match(name).hasMatch() && description == name + ".zip" ? 0 : 1;
        OGREnvelope envelope;
        OGR_G_GetEnvelope(OGR_F_GetGeometryRef(feature), &envelope);
        bad += envelope.MaxX - envelope.MinX == 6.0 && envelope.MaxY - envelope.MinY == 4.0 ? 0 : 1;
        // The map's keys are case sensitive, so J50 and j50 stay separate entries: capital letters
        // name northern sheets, small ones southern sheets.
        if (name.compare("J50", Qt::CaseInsensitive) == 0 || name == "A1" || name == "o60")
            corners.insert(name, envelope);
        // The caller owns each feature it fetches and has to free it before the dataset closes.
        // The geometry belongs to the feature, which is why its envelope was copied out first.
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    EXPECT_EQ(bad, 0);

    struct Corner
    {
        const char* name;
        double west, south, east, north;
    };
    // The number counts columns from 180 west and the letter counts rows from the equator. For
    // J50, west is -180 + 49 * 6 = 114 and, J being the tenth letter, south is 9 * 4 = 36; j50
    // mirrors this below the equator.
    const Corner expected[] = {{"J50", 114, 36, 120, 40}, {"j50", 114, -40, 120, -36}, {"A1", -180, 0, -174, 4},
                               {"o60", 174, -60, 180, -56}};
    for (const Corner& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(corners.contains(e.name));
        // Indexing a non-const map inserts a default entry for a missing key, so the check for the
        // name has to come first.
        const OGREnvelope& got = corners[e.name];
        EXPECT_EQ(got.MinX, e.west);
        EXPECT_EQ(got.MinY, e.south);
        EXPECT_EQ(got.MaxX, e.east);
        EXPECT_EQ(got.MaxY, e.north);
    }
}
