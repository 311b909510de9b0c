// The download task settings: defaults, the figures of the current choice, the level modes, the
// task record a start fills, its usage record, the refused starts and what closing gives back.
#include "downloadtasksettingsfixture.h"

#include "model/kvrdownloadtilemodel.h"
#include "tool/kvrgooglemapsources.h"
#include "tool/kvrhistoryimagetool.h"
#include "tool/kvrmapsourcefolder.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrenteredlineedit.h"

#include "ekglobe3dwindow.h"
#include "ekhudsliderbar.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

using namespace KVR;
using namespace DownloadTaskSettingsTest;
using DownloadTaskSettings = DownloadTaskSettingsTest::DownloadTaskSettingsTest;

namespace {

// Opens the download settings dialog over a geographic range and checks what it shows, what task
// record it builds and how it starts, refuses or closes. Most of the flow runs through the
// dialog's widget: a test sets combos, boxes and levels there, reads the resolution, tile count
// and size labels, and then calls FillDownloadParameter or Start. Prompts are answered by the
// fixture's reply function and collected in prompts, so a test can see which question came up.
// Closing takes the range out of the scene at once, whereas the dialog object goes away with the
// deferred deletes. Tests that open several dialogs therefore delete or flush each one before the
// next.
QStringList ComboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Reads the boxes themselves instead of GetDownloadLevels, so a test can see what a mode switch
// did to them. The result is in ascending order and can be compared with a plain list.
QList<int> CheckedLevels(const KVRDownloadTaskSettingWidget* widget)
{
    QList<int> levels;
    for (int level = 1; level <= 19; ++level)
        if (widget->GetLevelBox(level)->isChecked())
            levels << level;
    return levels;
}

} // namespace

TEST_F(DownloadTaskSettings, OpensWithItsDefaults)
{
    const QString source = AddSource("a/甲.zrc");
    // A range within a single tile of level 12 also lies within one tile of each coarser level.
    // Every level up to 12 therefore adds exactly one tile, which makes the counts in these tests
    // easy to predict.
    auto range = InsideTile(12, 2000, 1500);
    Open(range.get());
    // The proposed name ends in ten digits that change from run to run, so the pattern is checked
    // and not the text.
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^影像下载_\\d{10}$")).match(W()->GetTaskNameEdit()->text()).hasMatch())
        << W()->GetTaskNameEdit()->text().toStdString();
    EXPECT_EQ("Tiff", W()->GetOutputFormatCombo()->currentText());
    EXPECT_EQ(QString::fromUtf8("PNG32(支持透明)"), W()->GetCompressionCombo()->currentText());
    EXPECT_EQ(QString::fromUtf8("无"), W()->GetOverlayCombo()->currentText());
    EXPECT_EQ(QString::fromUtf8("甲.zrc"), W()->GetBaseCombo()->currentText());
    // The combo shows the bare file name and carries the full path as item data; the path is what
    // reaches the task record.
    EXPECT_EQ(source, W()->GetBaseCombo()->currentData().toString());
    EXPECT_EQ((QList<int>{10, 11, 12}), W()->GetDownloadLevels());
    EXPECT_FALSE(W()->IsAdvancedMode());
    EXPECT_TRUE(W()->GetDeleteCacheBox()->isChecked());
    EXPECT_TRUE(W()->GetStrictTailorBox()->isChecked());
    EXPECT_FALSE(W()->GetIgnoreErrorBox()->isChecked());
    EXPECT_EQ("0", W()->GetTiffBlockEdit()->text());
    EXPECT_FALSE(W()->GetProjectionCombo()->isEnabled());
    EXPECT_EQ(QSize(450, 280), dialog->size());
    EXPECT_EQ(QString::fromUtf8("下载任务配置"), dialog->windowTitle());
    EXPECT_FALSE(dialog->isModal());
    // The range is drawn in the scene while the dialog is open.
    ASSERT_NE(dialog->GetRangeFeature(), nullptr);
    // Owning a feature is not enough to be visible; it must also have a renderer in the scene's
    // memory layer.
    EXPECT_NE(scene->GetMemoryLayer()->FindRenderer(dialog->GetRangeFeature()), nullptr);
}

TEST_F(DownloadTaskSettings, OnlyOnlineSourcesOfTheLayerItemsAreOffered)
{
    AddSource("a/甲.zrc");
    // An ordinary raster is a layer item too but must not be offered. The upper-case extension of
    // the next source checks that the filter ignores case.
    tree->SlotAddDataToLayer({WriteRaster("plain.tif")});
    AddSource("b/乙.ZRC");
    auto range = InsideTile(12, 2000, 1500);
    Open(range.get());
    // In tree order: the layer added last is on top.
    const QStringList expected{QString::fromUtf8("无"), QString::fromUtf8("乙.ZRC"), QString::fromUtf8("甲.zrc")};
    EXPECT_EQ(expected, ComboTexts(W()->GetOverlayCombo()));
    EXPECT_EQ(expected, ComboTexts(W()->GetBaseCombo()));
    // With two sources the base starts on the lower one in the tree.
    EXPECT_EQ(QString::fromUtf8("甲.zrc"), W()->GetBaseCombo()->currentText());
    EXPECT_TRUE(W()->GetBaseCombo()->isEnabled());

    // History imagery: the overlays as before, the base fixed to the built-in imagery source.
    delete dialog.data();
    Open(range.get(), 1);
    EXPECT_EQ(expected, ComboTexts(W()->GetOverlayCombo()));
    EXPECT_EQ((QStringList{QString::fromUtf8("无"), QString::fromUtf8("谷歌历史影像")}), ComboTexts(W()->GetBaseCombo()));
    EXPECT_EQ(QString::fromUtf8("谷歌历史影像"), W()->GetBaseCombo()->currentText());
    // The path is known from the built-in folder, so the entry exists although no such layer was
    // added to the tree.
    EXPECT_EQ(GetMapSourceFolder() + QString::fromUtf8("谷歌地图/谷歌影像.zrc"), W()->GetBaseCombo()->currentData().toString());
    EXPECT_FALSE(W()->GetBaseCombo()->isEnabled());
}

// The entries are powers of two up to twice the processor count, capped at 16. With 3 processors
// the limit is 6, so the list ends at 4; with 32 the cap applies; a count of 0, meaning unknown,
// still leaves the entry 1.
TEST_F(DownloadTaskSettings, ThreadEntriesFollowTheProcessorCount)
{
    const struct
    {
        int ideal;
        QStringList entries;
    } cases[] = {
        {1, {"1", "2"}},
        {2, {"1", "2", "4"}},
        {3, {"1", "2", "4"}},
        {8, {"1", "2", "4", "8", "16"}},
        {32, {"1", "2", "4", "8", "16"}},
        {0, {"1"}},
    };
    auto range = InsideTile(12, 2000, 1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ideal);
        // Has to be set before Open, because the entries are filled while the dialog is built.
        KVRDownloadTaskSettingWidget::SetIdealThreadCountFunc([&] { return c.ideal; });
        Open(range.get());
        EXPECT_EQ(c.entries, ComboTexts(W()->GetThreadCombo()));
        // The largest entry is preselected.
        EXPECT_EQ(c.entries.last(), W()->GetThreadCombo()->currentText());
        EXPECT_EQ(c.entries.last().toInt(), W()->GetThreadCombo()->currentData().toInt());
        delete dialog.data();
    }
}

// The resolution belongs to the finest chosen level, 12 by default, at the range's middle
// latitude. At the equator that is 156543.034 / 4096 = 38.219 metres per pixel; at 30 degrees
// north it shrinks by cos 30°, 0.866, to 33.098. A null entry in the table is a figure the case
// does not check.
TEST_F(DownloadTaskSettings, ResolutionAndTileCountOfTheRange)
{
    AddSource("a/甲.zrc");
    const struct
    {
        const char* name;
        std::unique_ptr<EKC::EKGeoPolygon3D> range;
        const char* resolution;
        const char* tiles;
    } cases[] = {
        {"equator", Box(10.0, -0.1, 10.2, 0.1), "38.219m/像素", nullptr},
        {"30 degrees north", Box(10.0, 29.9, 10.2, 30.1), "33.098m/像素", nullptr},
        {"inside one tile", InsideTile(12, 2000, 1500), nullptr, "3瓦片数量"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.range.get());
        if (c.resolution) {
            EXPECT_EQ(QString::fromUtf8(c.resolution), W()->GetResolutionLabel()->text());
        }
        if (c.tiles) {
            EXPECT_EQ(QString::fromUtf8(c.tiles), W()->GetTileCountLabel()->text());
        }
        delete dialog.data();
    }
}

TEST_F(DownloadTaskSettings, SizeEstimateByFormatAndCompressionAndPlaceholdersWithoutSource)
{
    AddSource("a/甲.zrc");
    // 40 by 25 tiles of level 10.
    const EKC::EKPoint2d nw = TileCentre(10, 500, 300);
    const EKC::EKPoint2d se = TileCentre(10, 539, 324);
    auto range = Box(nw.x, se.y, se.x, nw.y);
    Open(range.get());
    // Narrowed to one level, because the default levels 10 to 12 would add their tiles to the
    // count.
    SetLevels(10, 10);
    ASSERT_EQ(QString::fromUtf8("1000瓦片数量"), W()->GetTileCountLabel()->text());
    // The size is the tile count times a fixed figure per tile. Map package and tiles use 15 KB
    // whatever the compression: 1000 × 15360 bytes are 14.65 MB. Tiff is estimated uncompressed:
    // 262144 bytes per tile with transparency give 250 MB, and 196608 without it, for JPG as for
    // PNG24, give 187.5 MB.
    const struct
    {
        const char* format;
        const char* compression;
        const char* size;
    } cases[] = {
        {"MBT(离线地图包)", "PNG32(支持透明)", "14.65 MB下载体积"},
        {"瓦片", "JPG90", "14.65 MB下载体积"},
        {"Tiff", "PNG32(支持透明)", "250.00 MB下载体积"},
        {"Tiff", "JPG90", "187.50 MB下载体积"},
        {"Tiff", "PNG24", "187.50 MB下载体积"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.compression);
        Choose(W()->GetOutputFormatCombo(), QString::fromUtf8(c.format));
        Choose(W()->GetCompressionCombo(), QString::fromUtf8(c.compression));
        EXPECT_EQ(QString::fromUtf8(c.size), W()->GetSizeLabel()->text());
    }

    const QStringList placeholders{QString::fromUtf8("像素"), QString::fromUtf8("瓦片数量"), QString::fromUtf8("下载体积")};
    // The overlay is still at its empty entry, so now no source is chosen at all and the labels
    // fall back to their bare units.
    Choose(W()->GetBaseCombo(), QString::fromUtf8("无"));
    EXPECT_EQ(placeholders, Figures());
    // Levels chosen meanwhile show once a source is chosen again.
    SetLevels(10, 11);
    EXPECT_EQ(placeholders, Figures());
    // An overlay alone is enough to bring the figures back; the base stays empty.
    Choose(W()->GetOverlayCombo(), QString::fromUtf8("甲.zrc"));
    const QStringList figures = Figures();
    EXPECT_TRUE(figures[0].endsWith(QString::fromUtf8("m/像素"))) << figures[0].toStdString();
    // Level 10 alone gave 1000; level 11 adds at least as many again.
    EXPECT_GE(figures[1].chopped(4).toLongLong(), 2000) << figures[1].toStdString();
    EXPECT_TRUE(figures[2].endsWith(QString::fromUtf8("MB下载体积"))) << figures[2].toStdString();
}

TEST_F(DownloadTaskSettings, ModeSwitchCarriesTheLevelsAndResizesTheDialog)
{
    AddSource("a/甲.zrc");
    // Inside one tile up to level 14.
    auto range = InsideTile(14, 8000, 6000);
    Open(range.get());
    int changes = 0;
    QObject::connect(W(), &KVRDownloadTaskSettingWidget::SignalDownloadLevelChanged, [&] { ++changes; });
    // Ticks 3 and 15 and clears 10 while the basic mode is active. The switch has to overwrite
    // this with the slider's levels, otherwise stale boxes would end up in the download.
    for (int level : {3, 10, 15})
        W()->GetLevelBox(level)->setChecked(level != 10);
    // Drops the signals caused by the setup, so that the check below concerns the switch alone.
    changes = 0;
    SwitchMode();
    EXPECT_TRUE(W()->IsAdvancedMode());
    EXPECT_EQ(QString::fromUtf8("常规设置"), W()->GetModeButton()->text());
    // The slider's 10 to 12 were carried over, and the ticks on 3 and 15 are gone.
    EXPECT_EQ((QList<int>{10, 11, 12}), CheckedLevels(W()));
    EXPECT_EQ(495, dialog->height());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(QString::fromUtf8("3瓦片数量"), W()->GetTileCountLabel()->text());

    W()->GetLevelBox(5)->setChecked(true);
    W()->GetLevelBox(14)->setChecked(true);
    // Single levels may leave gaps here. All five lie at or below level 14, where the range fits
    // in one tile, hence five tiles.
    EXPECT_EQ((QList<int>{5, 10, 11, 12, 14}), W()->GetDownloadLevels());
    EXPECT_EQ(QString::fromUtf8("5瓦片数量"), W()->GetTileCountLabel()->text());
    SwitchMode();
    EXPECT_FALSE(W()->IsAdvancedMode());
    EXPECT_EQ(QString::fromUtf8("高级设置"), W()->GetModeButton()->text());
    // A slider cannot hold gaps, so it takes the lowest and highest ticked level. Levels 6 to 9
    // and 13 thereby join in, and the count rises from 5 to 10.
    EXPECT_EQ(5, W()->GetLevelSlider()->minValue());
    EXPECT_EQ(14, W()->GetLevelSlider()->maxValue());
    EXPECT_EQ(280, dialog->height());
    EXPECT_EQ(QString::fromUtf8("10瓦片数量"), W()->GetTileCountLabel()->text());
}

TEST_F(DownloadTaskSettings, TheFilledTaskRecord)
{
    const QString a = AddSource("a/甲.zrc");
    AddSource("b/乙.zrc");
    // Starts exactly on the antimeridian, where a small error would give column -1 or the last
    // column of the world; column 0 is expected below.
    auto range = Box(-180.0, 10.0, -179.9, 10.1);
    Open(range.get());
    Choose(W()->GetOverlayCombo(), QString::fromUtf8("甲.zrc"));
    // The same source in both places would be fetched twice, so the record keeps it as overlay and
    // leaves the base path empty.
    Choose(W()->GetBaseCombo(), QString::fromUtf8("甲.zrc"));
    // An emptied field must count as 0, the same as its default text.
    W()->GetTiffBlockEdit()->setText(QString());
    W()->GetIgnoreErrorBox()->setChecked(true);
    W()->GetTaskNameEdit()->setText(QString::fromUtf8("北京 东"));
    Choose(W()->GetCompressionCombo(), "JPG80");
    Choose(W()->GetThreadCombo(), "2");

    DownloadParameter task = dialog->FillDownloadParameter(Path("save"));
    // The record's points are a bare array handed to the caller; the pointer here takes it over
    // and frees it.
    std::unique_ptr<EKC::EKPoint2d[]> points(task.Points);
    EXPECT_EQ(a, task.OverZrcPath);
    EXPECT_TRUE(task.BaseZrcPath.isEmpty());
    EXPECT_EQ(Path("save") + "/", task.SavePath);
    // A folder that already ends in a slash does not get a second one. File paths are built onto
    // this value, so the slash has to be there in either case.
    EXPECT_EQ(Path("save") + "/", dialog->FillDownloadParameter(Path("save") + "/").SavePath);
    EXPECT_EQ(QString::fromUtf8("北京 东"), task.TaskName);
    EXPECT_EQ(0, task.TiffBlock);
    EXPECT_EQ(1, task.DownloadOutputFormat);
    EXPECT_EQ(80, task.DownloadCompressionOption);
    EXPECT_EQ(2, task.MaxThreadCount);
    EXPECT_TRUE(task.DeleteCache);
    EXPECT_TRUE(task.StrictTailor);
    EXPECT_TRUE(task.IgnoreErrorTitle);
    EXPECT_FALSE(task.ShutDown);
    EXPECT_EQ(0, task.DownloadType);
    EXPECT_EQ((QList<int>{10, 11, 12}), task.LevelList);
    ASSERT_EQ(3, task.RangeBoundsList.size());
    quint64 tiles = 0;
    for (const KVRDownloadRangeBounds& r : task.RangeBoundsList) {
        EXPECT_EQ(0, r.nMinCol);
        // Adds up the tiles per level from the ranges and so checks the record's total without
        // relying on the label.
        tiles += quint64(KVRDownloadTileModel::RangeColumns(r) * KVRDownloadTileModel::RangeRows(r));
    }
    EXPECT_EQ(tiles, task.TotleTileCount);
    // Tiff with JPG80 counts 196608 bytes per tile, the same figure as in the size estimate.
    EXPECT_DOUBLE_EQ(double(tiles) * 196608.0, task.TotleTileSize);
    // 10.05 is the middle latitude of the box and 12 its finest level.
    EXPECT_NEAR(KVRDownloadTileModel::CalcGroundResolution(10.05, 12), task.Resolution, 1e-9);
    // Five points for a box of four corners. The first and fourth share the western edge and the
    // third lies north of the second, so the ring starts in the south-west and runs
    // counter-clockwise.
    ASSERT_EQ(5, task.PointCount);
    // -180 degrees in Web Mercator metres: the points are projected and no longer in degrees.
    EXPECT_NEAR(-20037508.34, points[0].x, 0.01);
    EXPECT_NEAR(points[0].x, points[3].x, 1e-6);
    EXPECT_GT(points[2].y, points[1].y);

    // A different base stays.
    Choose(W()->GetBaseCombo(), QString::fromUtf8("乙.zrc"));
    // The earlier array belongs to the unique pointer, so the record can be overwritten; each
    // later array is freed by hand.
    task = dialog->FillDownloadParameter(Path("save"));
    delete[] task.Points;
    EXPECT_TRUE(task.BaseZrcPath.endsWith(QString::fromUtf8("b/乙.zrc")));
    W()->GetTiffBlockEdit()->setText("64");
    task = dialog->FillDownloadParameter(Path("save"));
    delete[] task.Points;
    EXPECT_EQ(64, task.TiffBlock);
}

TEST_F(DownloadTaskSettings, HistoryTaskCarriesTheDateOfTheShownHistoryLayer)
{
    auto* bar = new EKC::EKHudHistoryDataBar;
    // The dialog finds the bar by this name, so the spelling has to stay as it is. It starts
    // hidden so that the check after opening proves the dialog showed it.
    bar->SetName("EKHistoryDataConrol");
    bar->SetVisible(false);
    ASSERT_TRUE(scene->GetHudControlList()->Add(bar, true));
    // The built-in definitions, as the online map tab writes them.
    ASSERT_TRUE(QDir().mkpath(GetMapSourceFolder() + QString::fromUtf8("谷歌地图")));
    // The history layer is opened from these definition files, so they must exist before the
    // dialog does.
    ASSERT_TRUE(KVRGoogleMapSources::Restore(GetMapSourceFolder() + QString::fromUtf8("谷歌地图"),
                                             GetMapSourceFolder() + QString::fromUtf8("谷歌地图/谷歌地图.png"), true));
    auto range = InsideTile(12, 2000, 1500);
    Open(range.get(), 1);
    KVRHistoryImageTool* history = dialog->GetHistoryImageTool();
    ASSERT_NE(history, nullptr);
    EKC::EKLayer* layer = history->GetHistoryLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsHistroyDataUsed());
    EXPECT_TRUE(bar->IsVisible());
    // Plays the part of the user picking a date. The record reads it from the layer when it is
    // filled, so the date can change right up to the start.
    layer->SetDataTime(EKC::EKTime(2015, 6, 21));

    DownloadParameter task = dialog->FillDownloadParameter(Path("save"));
    delete[] task.Points;
    EXPECT_EQ(1, task.DownloadType);
    EXPECT_EQ(GetMapSourceFolder() + QString::fromUtf8("谷歌地图/谷歌影像.zrc"), task.BaseZrcPath);
    EXPECT_TRUE(task.OverZrcPath.isEmpty());
    EXPECT_EQ(2015, task.DownloadTime.GetYear());
    EXPECT_EQ(6, task.DownloadTime.GetMonth());
    EXPECT_EQ(21, task.DownloadTime.GetDay());

    QList<bool> gui;
    QObject::connect(dialog.data(), &KVRDownloadTaskSettingDialog::SignalGUIEnabled, [&](bool on) { gui << on; });
    dialog->close();
    // Exactly one signal, with true: closing hands the interface back once and also undoes what
    // opening changed on the layer and the bar.
    EXPECT_EQ(QList<bool>{true}, gui);
    EXPECT_FALSE(layer->IsHistroyDataUsed());
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(DownloadTaskSettings, StartHandsTheTaskToTheManagerRecordsTheUsageAndCloses)
{
    const QString save = Path("save");
    ASSERT_TRUE(QDir().mkpath(save));
    {
        // The inner scope matters: the settings object writes the file when it is destroyed, and
        // Reload must find the value there. The server is an address on the local machine, so the
        // history case does not depend on a public service.
        QSettings ini(KVROnlineSettings::FilePath(), QSettings::IniFormat);
        ini.setValue("OnlineMaps/GoogleEarthServer", "http://127.0.0.1:9/ge/history/");
    }
    KVROnlineSettings::Reload();
    AddSource("a/甲.zrc");
    const struct
    {
        int type;
        const char* operation;
        const char* sources;
    } cases[] = {
        {0, "0072", "甲.zrc"},
        {1, "0073", "history"},
    };
    // One tile of level 11 and its parent of level 10.
    auto range = InsideTile(11, 1700, 800);
    reply = [&](const KVRPromptRequest& request) {
        // Answers the folder question with the save folder and any other prompt with 0.
        return request.kind == KVRPromptRequest::Folder ? QVariant(save) : QVariant(0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        prompts.clear();
        Open(range.get(), c.type);
        Choose(W()->GetOverlayCombo(), c.type == 0 ? QString::fromUtf8("甲.zrc") : QString::fromUtf8("无"));
        if (c.type == 0)
            Choose(W()->GetBaseCombo(), QString::fromUtf8("无"));
        SetLevels(10, 11);
        // A name of its own for each round, because the second start would otherwise be refused
        // over the first one's folder.
        W()->GetTaskNameEdit()->setText(QStringLiteral("task%1").arg(c.type));
        QList<QStringList> usage;
        QObject::connect(dialog.data(), &KVRBaseDialog::SignalRecordUserOperation,
                         [&](const QString& operation, const QString& status, const QString& target) {
                             usage << QStringList{operation, status, target};
                         });
        // Fetched beforehand, since the dialog lets go of its range on closing and the check after
        // Start needs the old pointer.
        EKC::EKFeature* feature = dialog->GetRangeFeature();
        Start();
        // A start that goes through asks for the folder and nothing else.
        ASSERT_EQ(1, prompts.size());
        EXPECT_EQ(KVRPromptRequest::Folder, prompts[0].kind);
        EXPECT_EQ(QString::fromUtf8("请选择存储目录"), prompts[0].text);
        ASSERT_EQ(1, usage.size());
        EXPECT_EQ(QString::fromUtf8(c.operation), usage[0][0]);
        EXPECT_EQ(QString(), usage[0][1]);
        // Format; levels; sources; then one range per level with the column bounds before the row
        // bounds. Tile 1700, 800 of level 11 has its parent at 850, 400 of level 10, and both
        // bounds are equal because one tile covers the range. A history task records a fixed word
        // in place of source names.
        EXPECT_EQ(QString::fromUtf8("Tiff;10,11;%1;850 850 400 400,1700 1700 800 800").arg(QString::fromUtf8(c.sources)),
                  usage[0][2]);
        EXPECT_EQ(nullptr, scene->GetMemoryLayer()->FindRenderer(feature));
        RunDeferredDeletes();
        // The dialog deletes itself after a successful start, but not before the event loop gets
        // to it.
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(1, Managers().size());
        // Leaves no manager behind, so the count of 1 also holds in the next round.
        qDeleteAll(Managers());
    }
}

// Each case spoils one condition, presses start and expects one message, or none when the user
// cancels. Afterwards name, figures, range and dialog must be unchanged, so the user can correct
// the input and try again.
TEST_F(DownloadTaskSettings, RefusedStartsLeaveTheDialogAsItWas)
{
    const QString save = Path("save");
    ASSERT_TRUE(QDir().mkpath(save + "/held"));
    // The folder without a task file is refused as well: its existence is enough, whatever it
    // contains.
    ASSERT_TRUE(QDir().mkpath(save + "/empty"));
    QFile zdt(save + "/held/held.zdt");
    ASSERT_TRUE(zdt.open(QIODevice::WriteOnly));
    zdt.close();
    const struct
    {
        const char* name;
        bool source;
        std::function<void()> prepare;
        QVariant folder;
        const char* message;
    } cases[] = {
        {"no source", false, [] {}, QVariant(save), "请选择目标图层后再下载！"},
        {"no box checked", true, [this] {
             SwitchMode();
             for (int level : {10, 11, 12})
                 W()->GetLevelBox(level)->setChecked(false);
         }, QVariant(save), "请至少选择一个下载级别！"},
        {"back to basic without a box", true, [this] {
             SwitchMode();
             for (int level : {10, 11, 12})
                 W()->GetLevelBox(level)->setChecked(false);
             // Going back to basic mode with nothing ticked must not quietly bring back the old
             // slider range; the start is still refused for lack of a level.
             SwitchMode();
         }, QVariant(save), "请至少选择一个下载级别！"},
        {"task folder with a task file", true, [this] { W()->GetTaskNameEdit()->setText("held"); },
         QVariant(save), "该目录下已存在同名下载任务，请修改任务名称！"},
        {"empty task folder", true, [this] { W()->GetTaskNameEdit()->setText("empty"); },
         QVariant(save + "/"), "该目录下已存在同名下载任务，请修改任务名称！"},
        // An empty name would write into the chosen folder itself.
        {"empty task name", true, [this] { W()->GetTaskNameEdit()->clear(); }, QVariant(save),
         "该目录下已存在同名下载任务，请修改任务名称！"},
        {"cancelled folder dialog", true, [] {}, QVariant(), nullptr},
    };
    auto range = InsideTile(12, 2000, 1500);
    // The case without a source comes first.
    bool sourceAdded = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.source && !sourceAdded) {
            AddSource("a/甲.zrc");
            sourceAdded = true;
        }
        Open(range.get());
        c.prepare();
        // Taken after the case's preparation, so the comparison below shows what the refused start
        // itself changed.
        const QString name = W()->GetTaskNameEdit()->text();
        const QStringList figures = Figures();
        prompts.clear();
        const QVariant folder = c.folder;
        reply = [&](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::Folder ? folder : QVariant(0);
        };
        Start();
        QStringList messages;
        // Folder questions are skipped here, because the cases that clash over the name need the
        // folder first and so ask for it.
        for (const KVRPromptRequest& request : prompts)
            if (request.kind == KVRPromptRequest::Message) {
                messages << request.text;
                EXPECT_EQ(QString::fromUtf8("注意"), request.title);
            }
        EXPECT_EQ(c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList(), messages);
        // Gives a wrongly scheduled deletion the chance to happen; without it the dialog would
        // still look alive.
        RunDeferredDeletes();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(name, W()->GetTaskNameEdit()->text());
        EXPECT_EQ(figures, Figures());
        EXPECT_NE(nullptr, scene->GetMemoryLayer()->FindRenderer(dialog->GetRangeFeature()));
        EXPECT_TRUE(Managers().isEmpty());
        delete dialog.data();
    }
}

// Level 19 is 524288 tiles each way, and this range takes in nearly all of them, more than 10^11
// tiles. The limit is checked before the folder question, so the user does not choose a folder for
// nothing.
TEST_F(DownloadTaskSettings, AWorldWideRangeAtLevel19IsRefusedBeforeTheFolderIsAsked)
{
    AddSource("a/甲.zrc");
    auto range = Box(-180.0, -85.0, 180.0, 85.0);
    Open(range.get());
    SwitchMode();
    for (int level = 1; level <= 19; ++level)
        W()->GetLevelBox(level)->setChecked(level == 19);
    Start();
    // The single prompt is the message, which shows that no folder was asked for.
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(KVRPromptRequest::Message, prompts[0].kind);
    EXPECT_EQ(QString::fromUtf8("下载范围过大，请缩小范围或降低级别！"), prompts[0].text);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Managers().isEmpty());
}

TEST_F(DownloadTaskSettings, ClosingGivesTheInterfaceBackAndDropsTheRangeTrackAndSelection)
{
    AddSource("a/甲.zrc");
    auto range = InsideTile(12, 2000, 1500);
    Open(range.get());
    QList<bool> gui;
    QObject::connect(dialog.data(), &KVRDownloadTaskSettingDialog::SignalGUIEnabled, [&](bool on) { gui << on; });
    EKC::EKFeature* feature = dialog->GetRangeFeature();
    // Puts the window in the middle of drawing a rectangle, with a pending draw recorded as well.
    // Closing has to end both, or the next click in the scene would go on with a range nobody is
    // waiting for.
    engine.window->SetAction(EKC::EKEA_TRACK_RECT);
    engine.pendingDrawKind = 2;
    dialog->close();
    EXPECT_EQ(QList<bool>{true}, gui);
    // The renderer is looked up through the pointer saved before closing, because the dialog has
    // reset its own to null by now.
    EXPECT_EQ(nullptr, scene->GetMemoryLayer()->FindRenderer(feature));
    EXPECT_EQ(nullptr, dialog->GetRangeFeature());
    EXPECT_EQ(EKC::EKEA_NONE, engine.window->GetAction());
    EXPECT_EQ(0, engine.pendingDrawKind);
    // Closing alone is enough for the dialog to delete itself; no start is needed.
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}
