// One template per geometry kind: which tabs the batch dialogs show, what the pages show of the
// first feature of each kind, and what every feature of the kind gets on OK.
#include "batchstylefixture.h"
#include "treefixtures.h"

#include "dialog/kvrfeaturefolderpropertydialog.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekfeaturefolder.h"

#include <QComboBox>

using namespace BatchStyleTest;

namespace {

// "图层信息" then the kinds' tabs.
QStringList Tabs(std::initializer_list<const char*> titles)
{
    QStringList out;
    for (const char* title : titles)
        out << QString::fromUtf8(title);
    return out;
}

class BatchStyleTemplates : public BatchStyleTest::BatchStyleTest
{
protected:
    // upperCase: the files renamed to ".SHP", ".SHX", ".DBF" after writing.
    EKC::EKLayer* PolygonShapefile(const char* name, bool upperCase = false)
    {
        // Two separate triangles, so that the OK test can tell a style written to both polygons
        // from one written to the first alone.
        const QString path = Path(QString(name) + ".shp");
        EXPECT_TRUE(WriteShapefile(path, wkbPolygon, {},
                                   {{"POLYGON ((116 39,117 39,117 40,116 39))", {}},
                                    {"POLYGON ((118 39,119 39,119 40,118 39))", {}}}));
        if (!upperCase)
            return AddLayer(path);
        // The three parts are renamed together, so the set keeps one base name and one style of
        // extension when the layer is opened by its ".SHP" path.
        for (const char* ext : {"shp", "shx", "dbf"})
            EXPECT_TRUE(QFile::rename(Path(QString(name) + "." + ext), Path(QString(name) + "." + QString(ext).toUpper())));
        return AddLayer(Path(QString(name) + ".SHP"));
    }
};

} // namespace

TEST_F(BatchStyleTemplates, TabsFollowTheKindsFound)
{
    const struct
    {
        const char* name;
        // A function and not a ready layer: each source is written and loaded only when its case
        // runs.
        std::function<EKC::EKLayer*()> make;
        // Titles in the order of the tabs, which is not the order in the data: "four.kml" holds
        // polygon, model, line, marker, yet the tabs run marker, line, polygon, model. In
        // "mixed.kml" the models lie only inside a folder and still get their tab.
        QStringList tabs;
    } cases[] = {
        {"markers, lines and a folder of models",
         [this] {
             return LoadKml("mixed.kml", Marker("m1") + Line("l1") + Marker("m2") + Folder("models", Model("a") + Model("b")));
         },
         Tabs({"图层信息", "标注", "线", "模型"})},
        {"all four kinds", [this] { return LoadKml("four.kml", Polygon("p") + Model("a") + Line("l") + Marker("m")); },
         Tabs({"图层信息", "标注", "线", "面", "模型"})},
        {"no features", [this] { return LoadKml("empty.kml", QString()); }, Tabs({"图层信息"})},
        {"shapefile: the first kind only", [this] { return PolygonShapefile("areas"); }, Tabs({"图层信息", "面"})},
        {"shapefile, extension in capitals", [this] { return PolygonShapefile("AREAS2", true); }, Tabs({"图层信息", "面"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EKC::EKLayer* layer = c.make();
        ASSERT_NE(layer, nullptr);
        // Picks out the shapefile cases by the layer's name. The comparison ignores case, so the
        // ".SHP" layer takes this branch as well.
        if (QString::fromUtf8(layer->GetName().Cstr()).endsWith(".shp", Qt::CaseInsensitive)) {
            // A marker after the polygons gets no page of its own.
            layer->AddFeature(TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "late").release());
        }
        Open(layer);
        EXPECT_EQ(TabTitles(dialog), c.tabs);
        // The dialog goes without an OK, before the next case opens its own.
        delete dialog.data();
    }
}

// A marker added to a polygon shapefile has no page, so there is no template for it. OK must then
// write the area style to the polygons and leave the marker's style as it was.
TEST_F(BatchStyleTemplates, ShapefileOkLeavesAKindWithoutTemplateAlone)
{
    EKC::EKLayer* layer = PolygonShapefile("areas");
    ASSERT_NE(layer, nullptr);
    auto marker = TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "late");
    SetMarkerStyle(marker->GetGeometry(), 0.2f, 0.4f, 0.6f, 0.8f);
    // Pointer and text are both kept: the pointer would show a style object that was replaced, the
    // text a change made inside the same object.
    const EKC::EKStyle* style = marker->GetGeometry()->GetStyle();
    // The plain pointer is taken before release() empties the unique_ptr, as the marker is looked
    // at again after OK.
    EKC::EKFeature* added = marker.get();
    ASSERT_TRUE(layer->AddFeature(marker.release()));
    const QString before = StyleText(added->GetGeometry());

    Open(layer);
    auto* area = PageOf<KVR::KVRAreaStyleInfo>();
    ASSERT_NE(area, nullptr);
    // The opacity goes in as a percentage and comes out as an alpha: 50 percent of 255 is 127.5,
    // which the expected fill shows as 128.
    area->SetAreaStyleValue(QColor(10, 20, 30), 50, true, false, QColor(1, 2, 3), 100, 2.0, 0);
    Click(dialog, "确定");
    DeleteClosed();

    EXPECT_EQ(added->GetGeometry()->GetStyle(), style);
    EXPECT_EQ(StyleText(added->GetGeometry()), before);
    const std::vector<EKC::EKGeometry*> polygons = Geometries(layer, EKC::EKGeometry::GEO_POLYGON);
    ASSERT_EQ(polygons.size(), 2u);
    for (EKC::EKGeometry* polygon : polygons)
        EXPECT_EQ(StyleText(polygon), "mode 0 type 301 fill 10,20,30,128 10");
}

// The first marker is the template even though it has no style of its own, so the page has to fall
// back on defaults. OK then gives all three markers the edited style, the bare one and the one
// inside the folder included.
TEST_F(BatchStyleTemplates, FirstMarkerWithoutStyleShowsTheDefaultLabelAndOpacitiesBecomeAlphas)
{
    const struct
    {
        const char* name;
        int align; // as given to the page; 255 ("not set") shows no alignment
        // All opacities are given as 50, that is 127.5 of 255. The icon and the second label
        // colour end as 128, the first label colour as 127, so the two roundings must be kept
        // apart here.
        const char* styles;
    } cases[] = {
        {"alignment chosen",  5, "mode 0 type 1 icon 255,0,0,128 label 0,0,255,127 0,0,0,128 size 24 weight 16 outline 100 align 5"},
        {"alignment not set", 255, "mode 0 type 1 icon 255,0,0,128 label 0,0,255,127 0,0,0,128 size 24 weight 16 outline 100 align 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EKC::EKLayer* layer = LoadKml(c.align == 5 ? "markers5.kml" : "markers255.kml",
                                      BareMarker("plain") + Marker("styled") + Folder("f", Marker("deep")));
        ASSERT_NE(layer, nullptr);
        Open(layer);
        auto* page = PageOf<KVR::KVRPointPropertyStyleInfo>();
        ASSERT_NE(page, nullptr);
        // The defaults for a marker without a style; the weight and outline values are passed back
        // unchanged below, while the size goes from 20 to 24.
        EXPECT_EQ(page->GetMarkFontSize(), 20.0);
        EXPECT_EQ(page->GetMarkFontHoudu(), 16);
        EXPECT_EQ(page->GetMarkFontOutlineHoudu(), 100);

        // The page's own icon path is passed back here, and its font style in the next call, so
        // these two stay as the page had them.
        page->SetIconStyleValue(page->GetIconPath(), 1.0, QColor(255, 0, 0), 50);
        page->SetMarkStyleValue(QColor(0, 0, 255), 50, QColor(0, 0, 0), 50, 24, c.align, 16, 100, page->GetMarkFontStyle());
        Click(dialog, "确定");
        DeleteClosed();
        // Three texts are expected: the bare marker, the styled one and the one in the folder.
        EXPECT_EQ(StyleTexts(layer), Repeated(3, c.styles));
    }
}

TEST_F(BatchStyleTemplates, FirstLineDepthFirstIsShownAndEveryLineGetsIt)
{
    // aabbggrr: the nested red line comes first, the blue one after its folder.
    EKC::EKLayer* layer = LoadKml("lines.kml", Folder("a", Line("red", "ff0000ff", 3)) + Line("blue", "ffff0000", 1) +
                                                   Folder("b", Folder("c", Folder("d", Line("deep", "ff00ff00", 5)))));
    ASSERT_NE(layer, nullptr);
    Open(layer);
    auto* page = PageOf<KVR::KVRLineStyleInfo>();
    ASSERT_NE(page, nullptr);
    // The KML colour ff0000ff reads as alpha ff, blue 00, green 00, red ff, so the page must show
    // pure red. Reading it in the usual order would give blue.
    EXPECT_EQ(page->GetLineColor().rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(page->GetLineWide(), 3.0);
    // OK without any edit still applies the template: the blue line of width 1 and the green one
    // of width 5 both end red and 3 wide.
    Click(dialog, "确定");
    DeleteClosed();

    const QStringList texts = StyleTexts(layer);
    EXPECT_EQ(texts, Repeated(3, "mode 0 type 201 line 255,0,0,255 width 3"));
}

TEST_F(BatchStyleTemplates, TextureWindowShowsTheTemplatesTexture)
{
    const struct
    {
        const char* name;
        bool textured;
        // The order is the one in which findChildren returns the line edits, so a field added to
        // the window or moved within it shifts this list.
        QStringList fields; // U size, V size, U start, V start, rotation, path
    } cases[] = {
        {"no texture", false, {"1.000000", "1.000000", "0.000000", "0.000000", "0.000000", ""}},
        {"U 2 and V 3", true, {"2.000000", "3.000000", "0.000000", "0.000000", "0.000000", "/data/brick.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EKC::EKLayer* layer = LoadKml(c.textured ? "textured.kml" : "plain.kml", Polygon("p1") + Polygon("p2"));
        ASSERT_NE(layer, nullptr);
        if (c.textured) {
            // Only the first polygon gets the texture, since the first feature of a kind is the
            // one the page shows.
            SetTexture(Geometries(layer, EKC::EKGeometry::GEO_POLYGON).at(0), 2, 3, "/data/brick.png");
        }
        Open(layer);
        auto* area = PageOf<KVR::KVRAreaStyleInfo>();
        ASSERT_NE(area, nullptr);
        // The test emits the page's signal itself instead of clicking through to the texture
        // window, and reads the fields afterwards.
        emit area->SignalNeedBackUpTextureParam();
        KVR::KVRTexturePictureInfo* window = area->GetTexturePictureInfo();
        QStringList fields;
        for (QLineEdit* field : window->findChildren<QLineEdit*>())
            fields << field->text();
        EXPECT_EQ(fields, c.fields);
        // No texture and a textured template both leave every combo box on its first entry.
        for (QComboBox* box : window->findChildren<QComboBox*>())
            EXPECT_EQ(box->currentIndex(), 0);
        delete dialog.data();
    }
}

TEST_F(BatchStyleTemplates, FolderOfSubFoldersOfLinesShowsOnlyTheLineTab)
{
    // The outer folder holds no line directly, only two sub-folders with one line each, so the tab
    // can only come from a search that goes deeper than one level.
    auto folder = std::make_unique<EKC::EKFeatureFolder>();
    for (const char* name : {"a", "b"}) {
        auto* sub = new EKC::EKFeatureFolder();
        sub->GetFeatureList()->Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_POLYLINE, name).release());
        folder->GetFeatureList()->Add(sub);
    }
    auto* folderDialog = new KVR::KVRFeatureFolderPropertyDialog(&engine, nullptr);
    dialog = folderDialog;
    folderDialog->SetFeatureFolder(folder.get());
    folderDialog->InitStyleWidget();
    // Unlike the layer dialogs above, the folder dialog has no "图层信息" tab in front of the kinds.
    EXPECT_EQ(TabTitles(folderDialog), Tabs({"线"}));
    // Qt adds the title hints it needs; the type and the close button stay.
    EXPECT_EQ(int(folderDialog->windowFlags() & 0x8000007), 0x8000007);
    EXPECT_FALSE(folderDialog->isModal());
    // Deleted before the folder it was given, which the unique_ptr frees at the end of the scope.
    delete folderDialog;
}
