// The oblique index dialog: the position metadata.xml gives, the tile scans, the ".zfp" it
// writes, and where the file and the help links go.
#include "dialog/kvrqingxiedatadialog.h"

#include "enginefixture.h"
#include "loopbackhttpserver.h"
#include "obliquetiles.h"
#include "scriptedprompts.h"
#include "servicesini.h"
#include "urlopenrecorder.h"

#include "ekcamerastate.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekspherecamera.h"

#include <ogr_spatialref.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using KVR::KVRQingXieDataDialog;

namespace {

// Ten decimals is the form in which the dialog shows and writes its coordinates, so 0 becomes
// "0.0000000000". Text comparisons rely on it.
QString Fixed10(double value)
{
    return QString::number(value, 'f', 10);
}

// One tile sub-folder: its name, the model's extension ("" for none) and the box.
struct Tile
{
    // Serves as both the folder name and the base name of the model file inside it.
    const char* name;
    const char* extension;
    // Left at zero for a tile without a model, where they are not read.
    double x, y, z, edge;
};

// The range a model gives at a place, as the engine measures it.
struct Range
{
    double west = 0, east = 0, south = 0, north = 0, minZ = 0, maxZ = 0;
};

// Loads the model at the given place and reads its bounds back. Both height limits take the same
// z, so a single model has no vertical spread; that arises when Union joins several. The arguments
// run longitude first.
Range Measure(const QString& path, double lon, double lat, double height)
{
    EKC::EKGeoModel model;
    model.SetFilePath(path.toLocal8Bit().constData());
    // Loading has to finish inside Load, because the bounds are read straight afterwards.
    model.SetAsynLoaded(false);
    model.SetPosition(lon, lat, height);
    model.SetOrg(0, 0, 0);
    EXPECT_TRUE(model.Load()) << path.toStdString();
    const EKC::EKRect2d bounds = model.GetGeoBounds();
    const double z = model.GetProCoordPos().z;
    return Range{bounds.left, bounds.right, bounds.bottom, bounds.top, z, z};
}

Range Union(const QList<Range>& ranges)
{
    // Starts from the first range instead of zeros: with zeros, a west limit of 114.2 would be
    // pulled down to 0. An empty list gives a zero range.
    Range out = ranges.value(0);
    for (const Range& r : ranges) {
        out.west = std::min(out.west, r.west);
        out.east = std::max(out.east, r.east);
        out.south = std::min(out.south, r.south);
        out.north = std::max(out.north, r.north);
        out.minZ = std::min(out.minZ, r.minZ);
        out.maxZ = std::max(out.maxZ, r.maxZ);
    }
    return out;
}

// The index file as it must be written.
QString ExpectedIndex(const QString& position, const QString& rotation, const QString& scale, double height,
                      const Range& range, const QStringList& nodes)
{
    // The three values are filled in by one arg call, so a percent sign within a value is not
    // taken for a placeholder. The comparison is by whole text, which makes indentation, comments
    // and element order part of the expectation.
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<DataDefine>\n"
        "    <Version>0</Version>\n"
        "    <Name>model</Name>\n"
        "    <!--数据放置的坐标位置x,y,z-->\n"
        "    <Position>%1</Position>\n"
        "    <!--依地模式 ：0, 紧贴地表  1, 相对地表, 2, 海拔高度-->\n"
        "    <AltitudeMode>2</AltitudeMode>\n"
        "    <!--数据偏移量，以米为单位-->\n"
        "    <OffsetMeters>0,0,0</OffsetMeters>\n"
        "    <Rotation>%2</Rotation>\n"
        "    <Scale>%3</Scale>\n"
        "    <!--本地路径-->\n"
        "    <LocalPath>./</LocalPath>\n"
        "    <!--网络路径-->\n"
        "    <NetPath>\n"
        "        <Type>path</Type>\n"
        "        <Url/>\n"
        "    </NetPath>\n"
        "    <Range>\n").arg(position, rotation, scale);
    // The placement height is added to the two vertical limits; the horizontal ones are written as
    // measured.
    const QList<QPair<const char*, double>> values = {{"West", range.west},   {"East", range.east},
                                                      {"South", range.south}, {"North", range.north},
                                                      {"MinZ", height + range.minZ}, {"MaxZ", height + range.maxZ}};
    // The element name fills both the opening and the closing tag, since %1 occurs twice.
    for (const auto& value : values)
        text += QStringLiteral("        <%1>%2</%1>\n").arg(QLatin1String(value.first), Fixed10(value.second));
    text += QStringLiteral("    </Range>\n    <NodeList>\n");
    for (const QString& node : nodes)
        text += QStringLiteral("        <Node>%1</Node>\n").arg(node);
    text += QStringLiteral("    </NodeList>\n</DataDefine>\n");
    return text;
}

// A file that cannot be opened reads as empty text, so a missing index shows up as a failed
// comparison with the expected text.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives each test a temporary folder, a scene with a known camera position, and scripted answers
// to the dialog's prompts. The tests build tile folders, open the dialog through its folder button
// and compare the written index with one assembled from separately measured models.
class ObliqueIndex : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the camera set below belongs to its scene.
        SceneTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Parks the camera at a position unlike those in the metadata, so a test can tell the
        // scene centre from a metadata position.
        EKC::EKCameraState state;
        state.m_dLongitude = 100.5;
        state.m_dLatitude = 20.25;
        state.m_dDistance = 5000;
        scene->GetSphereCamera()->JumpTo(state, false);
    }

    QString Path(const QString& name) const { return dir.path() + '/' + name; }

    // The tile folders below folder.
    void WriteTiles(const QString& folder, const std::vector<Tile>& tiles)
    {
        // An assertion that fails here leaves this helper and not the calling test.
        for (const Tile& tile : tiles) {
            const QString sub = folder + '/' + tile.name;
            ASSERT_TRUE(ObliqueTest::MakeFolder(sub));
            // The extension is an empty string and not null when a tile has no model; then just
            // the folder is made.
            if (*tile.extension)
                ASSERT_TRUE(ObliqueTest::WriteTexturedBox(sub + '/' + tile.name + tile.extension, tile.x, tile.y,
                                                          tile.z, tile.edge));
        }
    }

    // The Data folder of the ContextCapture fixture, with metadata.xml beside it.
    QString WriteContextCapture(const QString& srs = QStringLiteral("ENU:30.5,114.2"))
    {
        // The four tiles cover an .osgb model, an .osg model, a "_bak" folder that is to be left
        // out, and a folder without a model. The metadata goes into the parent of Data.
        const QString data = Path("project/Data");
        WriteTiles(data, {{"Tile_000_000", ".osgb", 0, 0, 2, 10},
                          {"Tile_001_000", ".osg", 100, 50, 15, 25},
                          {"Tile_002_000_bak", ".osgb", -5000, -5000, -300, 1000},
                          {"Tile_003_000", "", 0, 0, 0, 0}});
        // The function returns a value, so a fatal assertion, which returns void, cannot be used
        // here.
        EXPECT_TRUE(ObliqueTest::WriteMetadata(Path("project/metadata.xml"), srs));
        return data;
    }

    // A dialog whose folder chooser answers folder; it has been asked once.
    std::unique_ptr<KVRQingXieDataDialog> Open(int kind, const QString& folder)
    {
        // Set before the click, because the prompt script reads it at the moment the dialog asks.
        chosenFolder = folder;
        auto dialog = std::make_unique<KVRQingXieDataDialog>(kind, &engine, nullptr);
        QPushButton* select = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("选择文件夹"))
                select = button;
        EXPECT_NE(select, nullptr);
        if (select)
            QTest::mouseClick(select, Qt::LeftButton);
        return dialog;
    }

    // A missing field is reported with its name before the caller uses the result.
    static QLineEdit* Field(QDialog& dialog, const char* name)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    static QString Text(QDialog& dialog, const char* name) { return Field(dialog, name)->text(); }
    // The index is 0 for the position from the metadata, 1 for the scene centre and 2 for a custom
    // position.
    static int Choice(QDialog& dialog) { return dialog.findChild<QComboBox*>(QStringLiteral("position"))->currentIndex(); }

    QTemporaryDir dir;
    // An empty value makes the folder prompt answer as if it had been cancelled.
    QString chosenFolder;
    // "确定" or "取消" for the preview question.
    QString previewAnswer = QStringLiteral("取消");
    // The script reads the members at each prompt, so a test can change them between steps. It is
    // declared after the members it uses, so they are built before it and destroyed after it.
    ScriptedPrompts prompts{[this](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVR::KVRPromptRequest::Folder)
            return chosenFolder;
        // Matches by button text and not by prompt kind, so any non-folder prompt that offers this
        // button gets the answer. Other prompts get an empty value.
        if (request.buttons.contains(previewAnswer))
            return previewAnswer;
        return QVariant();
    }};
};

} // namespace

TEST_F(ObliqueIndex, MetadataGivesThePositionOrTheSceneCentre)
{
    // PROJ's own inverse of the projected origin.
    OGRSpatialReference utm;
    // EPSG 32650 is UTM zone 50 north and 4326 is WGS 84, the same projected system as in the
    // second case below.
    utm.importFromEPSG(32650);
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // Keeps longitude first. With the default axis order EPSG 4326 would yield latitude first, and
    // the two results below would be swapped.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> toLonLat(OGRCreateCoordinateTransformation(&utm, &wgs84));
    ASSERT_NE(toLonLat, nullptr);
    // Transform works in place: easting and northing go in, longitude and latitude come out. An
    // easting of 500000 lies on the zone's central meridian, so the longitude is about 117.
    double utmLon = 500000, utmLat = 4000000;
    ASSERT_TRUE(toLonLat->Transform(1, &utmLon, &utmLat));

    struct Case
    {
        const char* name;
        const char* srs;     // null: no metadata.xml
        const char* origin;  // null: no SRSOrigin element
        int choice;
        double lon, lat, height; // the metadata position (choice 0)
    };
    // An "ENU:" value lists latitude first, so "ENU:30.5,114.2" means longitude 114.2 and latitude
    // 30.5. Rows with choice 1 leave the position at zero, as it is not compared.
    const Case cases[] = {
        {"geographic origin", "ENU:30.5,114.2", nullptr, 0, 114.2, 30.5, 0},
        {"projected origin", "EPSG:32650", "500000,4000000,12", 0, utmLon, utmLat, 12},
        {"geographic origin of one part", "ENU:30.5", nullptr, 1},
        {"projected origin of two parts", "EPSG:32650", "500000,4000000", 1},
        {"projected origin without a number code", "EPSG:utm50", "500000,4000000,12", 1},
        {"code PROJ does not know", "EPSG:999999", "500000,4000000,12", 1},
        {"no SRS", "", "1,2,3", 1},
        {"no metadata.xml", nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's metadata.xml, which would otherwise supply a position to the
        // case that has none.
        QDir(Path("project")).removeRecursively();
        const QString data = Path("project/Data");
        ASSERT_TRUE(ObliqueTest::MakeFolder(data));
        if (c.srs)
            ASSERT_TRUE(ObliqueTest::WriteMetadata(Path("project/metadata.xml"), c.srs,
                                                   c.origin ? QString::fromLatin1(c.origin) : QString()));
        // Cleared before the dialog opens, so the last check also shows that an unusable metadata
        // file raises no extra prompt.
        prompts.Clear();
        auto dialog = Open(0, data);
        EXPECT_EQ(Choice(*dialog), c.choice);
        // Both texts appear as read, even when no position can be derived from them.
        EXPECT_EQ(Text(*dialog, "srs"), QString::fromLatin1(c.srs ? c.srs : ""));
        EXPECT_EQ(Text(*dialog, "srsOrigin"), QString::fromLatin1(c.srs && c.origin ? c.origin : ""));
        if (c.choice == 0) {
            // The coordinates may differ slightly through the transformation, so they get a
            // tolerance; the height is passed through and compared as text.
            EXPECT_NEAR(Text(*dialog, "longitude").toDouble(), c.lon, 1e-9);
            EXPECT_NEAR(Text(*dialog, "latitude").toDouble(), c.lat, 1e-9);
            EXPECT_EQ(Text(*dialog, "height"), Fixed10(c.height));
            EXPECT_TRUE(Field(*dialog, "height")->isEnabled());
        } else {
            // These are the camera coordinates from SetUp. The height is 0 and not the camera
            // distance of 5000.
            EXPECT_EQ(Text(*dialog, "longitude"), Fixed10(100.5));
            EXPECT_EQ(Text(*dialog, "latitude"), Fixed10(20.25));
            EXPECT_EQ(Text(*dialog, "height"), Fixed10(0));
            EXPECT_FALSE(Field(*dialog, "height")->isEnabled());
        }
        // Longitude and latitude stay locked for both choices; the height can be edited with the
        // metadata position alone.
        EXPECT_FALSE(Field(*dialog, "longitude")->isEnabled());
        EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("选择倾斜摄影数据文件夹")});
    }
}

TEST_F(ObliqueIndex, OriginalPositionWithoutMetadataSwitchesToCustom)
{
    const QString data = Path("bare/Data");
    ASSERT_TRUE(ObliqueTest::MakeFolder(data));
    auto dialog = Open(0, data);
    // Without metadata the dialog starts on the scene centre, so selecting index 0 next is a real
    // change.
    ASSERT_EQ(Choice(*dialog), 1);
    prompts.Clear();
    // The choice cannot be kept: the dialog reports that there is no original position and moves
    // on to the custom one, which unlocks all three fields.
    dialog->findChild<QComboBox*>(QStringLiteral("position"))->setCurrentIndex(0);
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("当前数据没有原始坐标，请自定义位置")});
    EXPECT_EQ(Choice(*dialog), 2);
    for (const char* name : {"longitude", "latitude", "height"})
        EXPECT_TRUE(Field(*dialog, name)->isEnabled()) << name;
    // A cancelled chooser forgets the folder.
    chosenFolder.clear();
    // Asks again with an empty answer. The prompts are cleared afterwards so that the folder
    // question does not appear in the final comparison.
    dialog->SlotGetSelectPath();
    prompts.Clear();
    dialog->SlotDoQingXieDataChange();
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("请选择倾斜摄影数据所在文件夹!")});
}

TEST_F(ObliqueIndex, ContextCaptureIndexNamesTheTilesAndTheirMeasuredRange)
{
    struct Case
    {
        const char* name;
        std::vector<Tile> tiles;
        // Null keeps the height that the dialog took from the metadata.
        const char* height;
        QStringList rotation;
        // Tile folders to be listed in the index, while measured names the model files that set
        // the range. A folder without a model appears in the first list but not in the second.
        QStringList nodes;
        QStringList measured;
    };
    // The first case mixes all four kinds of tile: the "_bak" folder is absent from both lists,
    // and its box at -5000 would widen the range visibly if it were counted.
    const Case cases[] = {
        {"the project's tiles at the metadata position",
         {{"Tile_000_000", ".osgb", 0, 0, 2, 10},
          {"Tile_001_000", ".osg", 100, 50, 15, 25},
          {"Tile_002_000_bak", ".osgb", -5000, -5000, -300, 1000},
          {"Tile_003_000", "", 0, 0, 0, 0}},
         nullptr,
         {},
         {"Tile_000_000", "Tile_001_000", "Tile_003_000"},
         {"Tile_000_000/Tile_000_000.osgb", "Tile_001_000/Tile_001_000.osg"}},
        {"raised by 5 and rotated",
         {{"Tile_000_000", ".osgb", 0, 0, 2, 10}, {"Tile_001_000", ".osg", 100, 50, 40, 25}},
         "5",
         {"10", "20", "30"},
         {"Tile_000_000", "Tile_001_000"},
         {"Tile_000_000/Tile_000_000.osgb", "Tile_001_000/Tile_001_000.osg"}},
        // The first tiles in name order give nothing: the range is the last one's alone.
        {"only the last tile has a model",
         {{"a_bak", ".osgb", 0, 0, -900, 2000}, {"B", "", 0, 0, 0, 0}, {"c", "", 0, 0, 0, 0},
          {"D", ".osg", 30, 30, 60, 5}},
         nullptr,
         {},
         {"B", "c", "D"},
         {"D/D.osg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tile sets differ between the cases, so leftover folders would add nodes and old
        // output would stay in place.
        QDir(Path("project")).removeRecursively();
        const QString data = Path("project/Data");
        WriteTiles(data, c.tiles);
        ASSERT_TRUE(ObliqueTest::WriteMetadata(Path("project/metadata.xml"), QStringLiteral("ENU:30.5,114.2")));
        // A ".zop" that reads nothing stays out of the range.
        QFile(data + "/c/c.zop").open(QIODevice::WriteOnly);

        auto dialog = Open(0, data);
        ASSERT_EQ(Choice(*dialog), 0);
        if (c.height)
            Field(*dialog, "height")->setText(QLatin1String(c.height));
        const char* axes[] = {"rotationX", "rotationY", "rotationZ"};
        for (int i = 0; i < c.rotation.size(); ++i)
            Field(*dialog, axes[i])->setText(c.rotation[i]);
        // Read back from the field, so the measuring uses the height that the dialog will use,
        // whether preset or typed.
        const double height = Text(*dialog, "height").toDouble();
        QList<Range> measured;
        for (const QString& model : c.measured)
            measured << Measure(data + '/' + model, 114.2, 30.5, height);
        QStringList nodes;
        // The node path ends in ".osgb" whatever the tile holds: Tile_001_000 has an .osg file and
        // is still listed as "Tile_001_000/Tile_001_000.osgb".
        for (const QString& tile : c.nodes)
            nodes << tile + '/' + tile + ".osgb";

        QSignalSpy records(dialog.get(), &KVRQingXieDataDialog::SignalRecordUserOperation);
        dialog->SlotDoQingXieDataChange();
        // Neither a name nor a target was entered, so this is the default name, placed inside the
        // data folder.
        const QString index = data + QStringLiteral("/未命名标题1.zfp");
        // The height is written as the field shows it: "0.0000000000" when preset, plain "5" when
        // typed.
        const QString position = QStringLiteral("114.2000000000,30.5000000000,%1").arg(Text(*dialog, "height"));
        // Untouched rotation fields give two decimals, while typed values are copied as they are,
        // as in "10,20,30".
        const QString rotation = c.rotation.isEmpty() ? QStringLiteral("0.00,0.00,0.00") : c.rotation.join(',');
        EXPECT_EQ(ReadText(index).toStdString(),
                  ExpectedIndex(position, rotation, QStringLiteral("1.000000,1.000000,1.000000"), height,
                                Union(measured), nodes).toStdString());
        EXPECT_EQ(dialog->GetSourceFolder(), index);
        ASSERT_EQ(records.size(), 1);
        // The record names the last part of the chosen folder, not the full path.
        EXPECT_EQ(records[0], (QVariantList{"0119", "", "Data"}));
    }
}

TEST_F(ObliqueIndex, TerraFolderIsIndexedBesideItWithItsOneModel)
{
    const QString terra = Path("dji/terra_osgbs");
    ASSERT_TRUE(ObliqueTest::WriteTexturedBox(terra + "/Model.osgb", 5, 5, 3, 20));
    // The DJI project keeps metadata.xml inside the model folder; one beside it is not read.
    ASSERT_TRUE(ObliqueTest::WriteMetadata(terra + "/metadata.xml", QStringLiteral("ENU:22.5,113.9")));
    ASSERT_TRUE(ObliqueTest::WriteMetadata(Path("dji/metadata.xml"), QStringLiteral("ENU:1,2")));
    ASSERT_TRUE(ObliqueTest::MakeFolder(terra + "/Tile_000"));
    // Measured once at the inner metadata's position; both kinds are expected to give this range.
    const Range range = Measure(terra + "/Model.osgb", 113.9, 22.5, 0);
    // Both dialog kinds have to treat this folder alike.
    for (int kind : {1, 0}) {
        SCOPED_TRACE(kind);
        // Otherwise the second pass could read the file that the first one wrote and pass without
        // writing anything.
        QFile::remove(Path("dji/未命名标题1.zfp"));
        auto dialog = Open(kind, terra);
        // The file beside the folder would give longitude 2, so 113.9 shows that the inner one was
        // read.
        EXPECT_EQ(Text(*dialog, "longitude"), Fixed10(113.9));
        dialog->SlotDoQingXieDataChange();
        // The index lies in the parent folder, so its single node has to name the model folder:
        // "./terra_osgbs/Model.osgb". The empty Tile_000 folder is not listed.
        EXPECT_EQ(ReadText(Path("dji/未命名标题1.zfp")).toStdString(),
                  ExpectedIndex(QStringLiteral("113.9000000000,22.5000000000,0.0000000000"),
                                QStringLiteral("0.00,0.00,0.00"), QStringLiteral("1.000000,1.000000,1.000000"), 0,
                                range, {"./terra_osgbs/Model.osgb"})
                      .toStdString());
        EXPECT_FALSE(QFile::exists(terra + QStringLiteral("/未命名标题1.zfp")));
    }
}

TEST_F(ObliqueIndex, OutputNamesGetTheIndexExtensionOnce)
{
    const QString data = WriteContextCapture();
    struct Case
    {
        const char* name;
        const char* file; // null: nothing written
        QStringList prompts;
    };
    // The extension test is case-sensitive: "site.zfp" is kept, but "site.ZFP" gets a second
    // extension. An empty name ends with a prompt and no file.
    const Case cases[] = {
        {"site", "site.zfp", {"倾斜摄影数据转换成功,\n是否预览处理结果？"}},
        {"site.zfp", "site.zfp", {"倾斜摄影数据转换成功,\n是否预览处理结果？"}},
        {"site.ZFP", "site.ZFP.zfp", {"倾斜摄影数据转换成功,\n是否预览处理结果？"}},
        {"", nullptr, {"请输入导出文件名称！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's output, since the check below expects the complete list of
        // files in the folder.
        for (const QString& old : QDir(data).entryList({"*.zfp", "*.ZFP"}, QDir::Files))
            QFile::remove(data + '/' + old);
        auto dialog = Open(0, data);
        Field(*dialog, "outputName")->setText(QString::fromUtf8(c.name));
        // Drops the folder question asked while opening, so what remains comes from the
        // conversion.
        prompts.Clear();
        dialog->SlotDoQingXieDataChange();
        EXPECT_EQ(prompts.Texts(), c.prompts);
        // Tiles are folders and metadata.xml lies outside Data, so the index is the single file
        // that may appear here.
        const QStringList written = QDir(data).entryList(QDir::Files);
        EXPECT_EQ(written, c.file ? QStringList{QString::fromUtf8(c.file)} : QStringList{});
    }
}

TEST_F(ObliqueIndex, PreviewHandsTheIndexOnWithOpacityAndHeights)
{
    const QString data = WriteContextCapture();
    struct Case
    {
        const char* answer;
        bool handed;
    };
    for (const Case& c : {Case{"确定", true}, Case{"取消", false}}) {
        SCOPED_TRACE(c.answer);
        // Must be in place before the conversion, which asks the preview question as its last
        // step.
        previewAnswer = QString::fromUtf8(c.answer);
        auto dialog = Open(0, data);
        dialog->show();
        // The slider counts transparency: 30 percent is handed on as an opacity of 1 - 30 / 100 =
        // 0.7.
        dialog->findChild<QSlider*>(QStringLiteral("opacity"))->setValue(30);
        EXPECT_EQ(Text(*dialog, "opacityPercent"), "30");
        Field(*dialog, "maxHeight")->setText("9000");
        Field(*dialog, "minHeight")->setText("10.5");
        QSignalSpy handed(dialog.get(), &KVRQingXieDataDialog::SignalAddQingxieDataToLayer);
        dialog->SlotDoQingXieDataChange();
        // The dialog closes for either answer; the answer just decides whether the index is handed
        // on.
        EXPECT_FALSE(dialog->isVisible());
        // Fatal, because the lines below index into the first recorded signal.
        ASSERT_EQ(handed.size(), c.handed ? 1 : 0);
        if (!c.handed)
            continue;
        EXPECT_EQ(handed[0][0].toString(), data + QStringLiteral("/未命名标题1.zfp"));
        // Compared as float, since 0.7 has no exact binary value. The maximum height comes before
        // the minimum in the signal.
        EXPECT_FLOAT_EQ(handed[0][1].toFloat(), 0.7f);
        EXPECT_EQ(handed[0][2].toDouble(), 9000.0);
        EXPECT_EQ(handed[0][3].toDouble(), 10.5);
    }
}

TEST_F(ObliqueIndex, FolderAndHelpLinksOpenOnlyWhatTheyMay)
{
    TestSupport::LoopbackHttpServer server;
    // Done before any dialog is made, so that the help address list is fetched from the local
    // server.
    WriteServicesIni(server.BaseUrl());
    UrlOpenRecorder web(QStringLiteral("http"));
    UrlOpenRecorder files(QStringLiteral("file"));
    struct Case
    {
        const char* name;
        int kind;
        QByteArray entries;
        QList<QUrl> opened;
    };
    // Kind 1 looks up "terra_osgbs" and kind 0 "vivov3a_osgbs". When a name occurs twice the later
    // entry wins, so "/terra" is opened and "/old" is not. A match that is not a web address opens
    // nothing, and neither does a list without the wanted name.
    const Case cases[] = {
        {"the last DJI Terra entry", 1,
         R"({"Name":"terra_osgbs","URL":"http://help.example.com/old"},)"
         R"({"Name":"terra_osgbs","URL":"http://help.example.com/terra"},)"
         R"({"Name":"vivov3a_osgbs","URL":"http://help.example.com/cc"})",
         {QUrl("http://help.example.com/terra")}},
        {"a local program", 0, R"({"Name":"vivov3a_osgbs","URL":"file:///bin/sh"})", {}},
        {"no entry of the kind", 0, R"({"Name":"terra_osgbs","URL":"http://help.example.com/terra"})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the served list before the dialog is built, so the case gets its own entries
        // whenever the dialog fetches them.
        server.AddRoute("GET", "/Config/helpurl64.json",
                        TestSupport::HttpResponse{200, {{"Content-Type", "application/json"}},
                                                  R"({"resource":[)" + c.entries + "]}"});
        // This recorder lives through all the cases, so just the addresses added since this point
        // are compared.
        const int before = web.Opened().size();
        KVRQingXieDataDialog dialog(c.kind, &engine, nullptr);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("了解详情"))
                QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(web.Opened().mid(before), c.opened);
        // Guards the second case: its file address must not reach the desktop either.
        EXPECT_TRUE(files.Opened().isEmpty());
    }

    // The folder goes to the desktop as a file address.
    const QString data = WriteContextCapture();
    // Choosing a folder is what enables the button; the new dialog in the last check, which was
    // never given one, keeps it disabled.
    auto dialog = Open(0, data);
    auto* open = dialog->findChild<QPushButton*>(QStringLiteral("openFolder"));
    ASSERT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    // The list was still empty after the help cases, so this single entry comes from the click
    // above.
    EXPECT_EQ(files.Opened(), QList<QUrl>{QUrl::fromLocalFile(data)});
    EXPECT_FALSE(KVRQingXieDataDialog(0, &engine, nullptr).findChild<QPushButton*>("openFolder")->isEnabled());
}
