// The vector editing palette on real KML layers: its tools, splits, merges, conversions,
// direction markers and what it hands back when it closes.
#include "dialog/kvreditobjectdialog.h"

#include "editpalettefixture.h"

#include "ekdatamanager.h"
#include "ekfeaturerenderer.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "testfiles.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace KVR;
using EditPaletteTest::Line;
using EditPaletteTest::Placemark;
using EditPaletteTest::Square;

namespace {

// Unlike the model fixture, this one loads no layer up front: each test that needs one writes its
// own KML file. The helpers choose a tool with its check box and imitate the 3D window's node
// report.
class EditObjectPalette : public EditPaletteTest::EditPaletteTest
{
protected:
    KVREditObjectDialog* Open() { return EditPaletteTest::Open<KVREditObjectDialog>(); }

    // The click must come first, because choosing a tool sets the box itself: button 8 checks it
    // and button 9 unchecks it. In the other order the caller's value would be lost.
    void Tool(KVREditObjectDialog* palette, int n, bool newChecked)
    {
        palette->GetToolButtons()[n]->click();
        palette->GetNewCheckBox()->setChecked(newChecked);
    }

    // The geometry the 3D window reports an edit of, at a node, as it does after a click.
    void ReportNode(EKC::EKFeature* feature, int node)
    {
        emit view.SignalObjectEdit(feature->GetGeometry(), node);
    }

    KVRQTreeWidgetItem* ItemOf(EKC::EKFeature* feature) { return tree->SlotGetItemByFeature(feature); }

};

// Both ends are included, hence the + 1 on the exclusive end iterator: Slice(p, 2, 4) gives three
// points. The caller keeps from <= to and to below the number of points.
std::vector<EKC::EKPoint3d> Slice(const Placemark& p, int from, int to)
{
    return {p.points.begin() + from, p.points.begin() + to + 1};
}

// Compares x and y in order, within 1e-9; heights are not compared. The sizes are checked first,
// so the loop can index both vectors with one counter.
testing::AssertionResult SamePoints(const std::vector<EKC::EKPoint3d>& actual,
                                    const std::vector<EKC::EKPoint3d>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " points, not " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i].x - expected[i].x) > 1e-9 || std::abs(actual[i].y - expected[i].y) > 1e-9)
            return testing::AssertionFailure() << "point " << i << " differs";
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(EditObjectPalette, EachToolSetsItsActionModeRecordButtonAndNewBox)
{
    struct Case
    {
        int action, mode;
        const char* code;
        const char* caption; // null: hidden
        bool checked;
    };
    // Row n belongs to tool button n. Action and mode do not identify a tool: the last two rows
    // share 5 and 0 and differ by code, caption and the box's first state.
    const Case cases[] = {
        {5, 2, "0060", nullptr, false},        {6, 0, "0061", nullptr, false},   {33, 0, "0062", nullptr, false},
        {5, 6, "0063", nullptr, false},        {5, 5, "0064", nullptr, false},   {5, 4, "0065", nullptr, false},
        {33, 7, "0066", "新建分割", false}, {5, 7, "0067", "新建分割", false}, {5, 0, "0068", "新建合并", true},
        {5, 0, "0069", "新建互转", false},
    };
    const char* const guides[] = {"选择对象工具：", "平移对象工具：", "插入节点工具：", "删除节点工具：", "继续绘制工具：",
                                  "逆序工具：",     "分割线工具：",   "分割面工具：",   "合并工具：",     "线面互转工具："};
    KVREditObjectDialog* palette = Open();
    EXPECT_EQ(palette->objectName(), "EditObjectDialog");
    EXPECT_EQ(palette->windowType(), Qt::Drawer);
    EXPECT_TRUE(palette->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Qt deletes the palette after it closes, so a test that loops opens a new one each round
    // instead of keeping the pointer.
    EXPECT_TRUE(palette->testAttribute(Qt::WA_DeleteOnClose));
    // No tool is chosen until the first click, hence -1, no check box and no guide text.
    EXPECT_EQ(palette->GetCurrentTool(), -1);
    EXPECT_FALSE(palette->GetNewCheckBox()->isVisible());
    EXPECT_TRUE(palette->GetGuideText().isEmpty());
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        // The buttons are clicked in turn on one palette, so a row also shows that the tool before
        // it left nothing behind: from row 7 to row 8 the caption changes and the box becomes
        // checked.
        ExpectTool(palette, n, c.action, c.mode, c.code);
        EXPECT_EQ(palette->GetNewCheckBox()->isVisible(), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(palette->GetNewCheckBox()->text(), QString::fromUtf8(c.caption));
            EXPECT_EQ(palette->GetNewCheckBox()->isChecked(), c.checked);
        }
        EXPECT_TRUE(palette->GetGuideText().startsWith(QString::fromUtf8(guides[n]))) << palette->GetGuideText().toStdString();
    }
    // A finished edit re-applies the current tool.
    codes.clear();
    emit view.SignalEndingEditObject();
    // The loop ended on button 9, so its code is the one recorded, and just once.
    EXPECT_EQ(codes, QStringList{"0069"});
}

TEST_F(EditObjectPalette, SplittingALineAtANode)
{
    const Placemark five = Line("L", 5);
    for (bool newParts : {true, false}) {
        SCOPED_TRACE(newParts);
        // A file per round, so the second round starts from an unsplit line again.
        const QString file = newParts ? "split_new.kml" : "split_keep.kml";
        EKC::EKFeatureLayer* layer = AddKmlLayer(file, {five});
        const QByteArray before = TestSupport::ReadFile(Path(file));
        EKC::EKFeature* line = Find(layer, "L");
        ASSERT_NE(line, nullptr);
        KVREditObjectDialog* palette = Open();
        Tool(palette, 6, newParts);
        Pick(layer, line);
        // Node 2 of five goes into both parts: points 0 to 2 and 2 to 4, three each, so the parts
        // still meet.
        ReportNode(line, 2);

        // With the box checked the source stays in the layer, hidden and unchecked, beside two new
        // parts. Without it the source itself shrinks to the first part and keeps its name, so L_2
        // appears but no L_1.
        if (newParts) {
            EXPECT_EQ(Names(layer), (QStringList{"L", "L_1", "L_2"}));
            EXPECT_TRUE(SamePoints(Points(Find(layer, "L_1")), Slice(five, 0, 2)));
            EXPECT_TRUE(SamePoints(Points(Find(layer, "L_2")), Slice(five, 2, 4)));
            EXPECT_FALSE(line->IsVisible());
            EXPECT_EQ(ItemOf(line)->checkState(0), Qt::Unchecked);
            EXPECT_EQ(ItemOf(Find(layer, "L_1"))->GetType(), KVRIK_POLYLINE);
        } else {
            EXPECT_EQ(Names(layer), (QStringList{"L", "L_2"}));
            EXPECT_TRUE(SamePoints(Points(line), Slice(five, 0, 2)));
            EXPECT_TRUE(SamePoints(Points(Find(layer, "L_2")), Slice(five, 2, 4)));
            EXPECT_TRUE(line->IsVisible());
        }
        // Read while the palette is still open, so the split has to save the file without waiting
        // for the close.
        const QByteArray after = TestSupport::ReadFile(Path(file));
        EXPECT_NE(after, before);
        EXPECT_TRUE(after.contains("L_2"));
        palette->close();
    }
}

TEST_F(EditObjectPalette, SplittingAtTheEndsGivesOnePointParts)
{
    for (int node : {0, 4}) {
        SCOPED_TRACE(node);
        EKC::EKFeatureLayer* layer = AddKmlLayer(QString("ends%1.kml").arg(node), {Line("L", 5)});
        EKC::EKFeature* line = Find(layer, "L");
        KVREditObjectDialog* palette = Open();
        Tool(palette, 6, true);
        Pick(layer, line);
        ReportNode(line, node);
        // The split node belongs to both parts: node 0 gives 1 and 5 points, node 4 gives 5 and 1.
        // A part with a single point is kept.
        EXPECT_EQ(Points(Find(layer, "L_1")).size(), size_t(node + 1));
        EXPECT_EQ(Points(Find(layer, "L_2")).size(), size_t(5 - node));
        palette->close();
    }
}

TEST_F(EditObjectPalette, SplitLineWantsALine)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("area.kml", {Square("A", 116.0, 39.9, 0.1)});
    KVREditObjectDialog* palette = Open();
    Tool(palette, 6, false);
    Pick(layer, Find(layer, "A"));
    // The second pick is made with the polygon in the render selection, so the count of 0 at the
    // end shows that the refusal clears it. Both picks prompt.
    scene->GetRenderArgs()->GetRenderSelection()->AddFeature(Find(layer, "A"), 1);
    Pick(layer, Find(layer, "A"));
    EXPECT_EQ(PromptTexts(), (QStringList{"请选中要分割的线", "请选中要分割的线"}));
    EXPECT_EQ(prompts[0].title, "提示");
    EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
}

TEST_F(EditObjectPalette, SplittingAPolygonWithADrawnLine)
{
    struct Case
    {
        const char* name;
        double lat; // of the drawn line
        QStringList names;
        QStringList messages;
    };
    // The drawn line at 39.95 cuts the square into two parts; the one at 41.0 misses it, which
    // leaves A alone and brings the message.
    const Case cases[] = {
        {"crossing", 39.95, {"A", "A_1", "A_2"}, {}},
        {"missing", 41.0, {"A"}, {"分割线与所选面没有交点!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        EKC::EKFeatureLayer* layer = AddKmlLayer(QString(c.name) + ".kml", {Square("A", 116.0, 39.9, 0.1)});
        KVREditObjectDialog* palette = Open();
        Tool(palette, 7, true);
        Pick(layer, Find(layer, "A"));
        // Picking the polygon switches the window to line drawing, so the user can draw the cut
        // straight away.
        EXPECT_EQ(Action(), EKC::EKEA_DRAW_LINE);

        // The line the user draws, as the 3D window adds it while drawing.
        auto* drawn = new EKC::EKFeature();
        auto* geometry = new EKC::EKGeoPolyline3D();
        const EKC::EKPoint3d points[] = {{115.9, c.lat, 0}, {116.2, c.lat, 0}};
        geometry->Make(points, 2);
        drawn->SetGeometryDirectly(geometry);
        EKC::EKMemoryLayer* memory = scene->GetMemoryLayer();
        // The line must be in the memory layer before the first signal, because that signal
        // carries the renderer found there.
        ASSERT_TRUE(memory->AddFeature(drawn));
        const int memoryBefore = memory->GetRendererCount();
        // The three signals stand for one drawing: the line is added, finished, and the edit ends.
        // The results are checked after the last one.
        emit view.SignalDrawFeatureAdded(memory->FindRenderer(drawn));
        emit view.SignalDrawFeatureFinished(EKC::EKEA_DRAW_LINE);
        emit view.SignalEndingEditObject();

        EXPECT_EQ(Names(layer), c.names);
        EXPECT_EQ(PromptTexts(), c.messages);
        // The count was taken with the drawn line in place, so one less means the line is gone.
        // This holds for the missed cut too.
        EXPECT_EQ(memory->GetRendererCount(), memoryBefore - 1);
        EXPECT_EQ(memory->FindRenderer(drawn), nullptr);
        // The missed cut has no A_1 or A_2, and Find returns null for an absent name, so the parts
        // are examined in the crossing case alone.
        if (c.messages.isEmpty()) {
            EXPECT_EQ(Find(layer, "A_1")->GetGeometry()->GetType(), EKC::EKGeometry::GEO_POLYGON);
            EXPECT_EQ(ItemOf(Find(layer, "A_2"))->GetType(), KVRIK_POLYGON);
            EXPECT_FALSE(Find(layer, "A")->IsVisible());
        }
        // The tool is current again for the next split.
        EXPECT_EQ(engine.toolMode, 7);
        palette->close();
    }
}

TEST_F(EditObjectPalette, MergingPairs)
{
    struct Case
    {
        const char* name;
        QList<Placemark> placemarks;
        const char* second; // the second pick
        bool newMerge;
        QStringList names;
        QStringList messages;
    };
    const Placemark a = Line("a", 2);
    // The 40.5 sets the points of b apart from those of a, and later serves as the text to look
    // for in the saved file.
    const Placemark b = Line("b", 3, 40.5);
    // With the box off, the merged lines leave just the first name; with it on, both sources stay
    // and a third feature is added. Picking the same feature twice cancels quietly, while polygons
    // that do not overlap and mixed types bring a prompt and change nothing.
    const Case cases[] = {
        {"lines", {a, b}, "b", false, {"a"}, {}},
        {"overlapping", {Square("P", 116.0, 39.9, 0.1), Square("Q", 116.05, 39.9, 0.1)}, "Q", true,
         {"P", "Q", "P_合并"}, {}},
        {"disjoint", {Square("P", 116.0, 39.9, 0.1), Square("Q", 117.0, 39.9, 0.1)}, "Q", true, {"P", "Q"},
         {"两个面要素无交叉部分，无法完成合并!"}},
        {"same twice", {a, b}, "a", true, {"a", "b"}, {}},
        {"line and polygon", {a, Square("Q", 117.0, 39.9, 0.1)}, "Q", true, {"a", "Q"}, {"请选择相同类型的要素!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // The case name becomes the file name, and the checks after the loop find the layers
        // "lines" and "overlapping" again by these paths. Renaming a case means changing them too.
        EKC::EKFeatureLayer* layer = AddKmlLayer(QString(c.name) + ".kml", c.placemarks);
        const char* firstName = c.placemarks[0].name;
        EKC::EKFeature* first = Find(layer, firstName);
        EKC::EKFeature* second = Find(layer, c.second);
        KVREditObjectDialog* palette = Open();
        Tool(palette, 8, c.newMerge);
        Pick(layer, first);
        EXPECT_EQ(palette->GetMergeCount(), 1);
        Pick(layer, second);
        // The second pick empties the memory whatever comes of it, merged, refused or cancelled,
        // so the next pick starts a new pair.
        EXPECT_EQ(palette->GetMergeCount(), 0);
        EXPECT_EQ(Names(layer), c.names);
        EXPECT_EQ(PromptTexts(), c.messages);
        palette->close();
    }
    // Two lines: the first's points followed by the second's, as they are.
    EKC::EKFeatureLayer* lines = dynamic_cast<EKC::EKFeatureLayer*>(scene->GetLayers()->GetLayer(
        Path("lines.kml").toUtf8().constData()));
    ASSERT_NE(lines, nullptr);
    // 2 + 3 = 5 points: nothing is reversed, reordered or dropped where the lines join.
    std::vector<EKC::EKPoint3d> joined = a.points;
    joined.insert(joined.end(), b.points.begin(), b.points.end());
    EXPECT_TRUE(SamePoints(Points(Find(lines, "a")), joined));
    EXPECT_TRUE(TestSupport::ReadFile(Path("lines.kml")).contains("40.5"));
    // Overlapping polygons with 新建合并: both sources kept hidden and unchecked.
    EKC::EKFeatureLayer* overlapping = dynamic_cast<EKC::EKFeatureLayer*>(scene->GetLayers()->GetLayer(
        Path("overlapping.kml").toUtf8().constData()));
    ASSERT_NE(overlapping, nullptr);
    for (const char* name : {"P", "Q"}) {
        EXPECT_FALSE(Find(overlapping, name)->IsVisible());
        EXPECT_EQ(ItemOf(Find(overlapping, name))->checkState(0), Qt::Unchecked);
    }
    EXPECT_EQ(Find(overlapping, "P_合并")->GetGeometry()->GetType(), EKC::EKGeometry::GEO_POLYGON);
}

TEST_F(EditObjectPalette, MergingAcrossLayersRemovesBothSourcesAndSavesBothFiles)
{
    EKC::EKFeatureLayer* one = AddKmlLayer("one.kml", {Line("a", 2)});
    // The extra line c stays behind in the second layer, which shows that the merge takes out b
    // and nothing else.
    EKC::EKFeatureLayer* two = AddKmlLayer("two.kml", {Line("b", 3, 40.5), Line("c", 2, 41.0)});
    KVREditObjectDialog* palette = Open();
    Tool(palette, 8, false);
    Pick(one, Find(one, "a"));
    Pick(two, Find(two, "b"));
    EXPECT_EQ(Names(one), QStringList{"a"});
    // The result lies in the layer of the first pick, under its name, with 2 + 3 = 5 points. Both
    // files change, so both have to be saved.
    EXPECT_EQ(Points(Find(one, "a")).size(), size_t(5));
    EXPECT_EQ(Names(two), QStringList{"c"});
    EXPECT_FALSE(TestSupport::ReadFile(Path("two.kml")).contains("<name>b</name>"));
    EXPECT_TRUE(TestSupport::ReadFile(Path("one.kml")).contains("40.5"));
    // Looks c up below its layer's item, to see that its row outlived the removal of b.
    EXPECT_EQ(tree->GetItemByData(Find(two, "c"), tree->GetItemByLayer(two))->text(0), "c");
}

TEST_F(EditObjectPalette, ARememberedMergePickRemovedSinceIsDropped)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("stale.kml", {Line("a", 5), Line("b", 3, 40.5), Line("c", 2, 41.0)});
    KVREditObjectDialog* palette = Open();
    Tool(palette, 8, false);
    Pick(layer, Find(layer, "a"));
    ASSERT_EQ(palette->GetMergeCount(), 1);

    // Another tool splits the remembered feature away (its source is removed).
    Tool(palette, 9, false);
    // The feature is fetched once for both picks. With the box off the second pick replaces it, so
    // the pointer must not be used after that.
    EKC::EKFeature* a = Find(layer, "a");
    Pick(layer, a);
    Pick(layer, a);
    EXPECT_EQ(Names(layer), (QStringList{"b", "c", "a_面"}));
    EXPECT_EQ(palette->GetMergeCount(), 0);

    // Back at merging, b and c make the pair.
    Tool(palette, 8, true);
    // If a were still remembered, this pick would be its partner. The pair is b and c instead, and
    // the result takes its name from b.
    Pick(layer, Find(layer, "b"));
    Pick(layer, Find(layer, "c"));
    EXPECT_TRUE(Names(layer).contains("b_合并"));
    EXPECT_TRUE(PromptTexts().isEmpty());
}

TEST_F(EditObjectPalette, ARememberedMergePickDeletedElsewhereIsDropped)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("gone.kml", {Line("a", 2), Line("b", 3, 40.5), Line("c", 2, 41.0)});
    KVREditObjectDialog* palette = Open();
    Tool(palette, 8, true);
    Pick(layer, Find(layer, "a"));
    // The tree deletes it while the palette remembers it.
    scene->SetSelectedObject(nullptr);
    EKC::EKFeatureArray gone;
    gone.Add(Find(layer, "a"));
    tree->SlotDelItemByFeatureArray(gone);
    ASSERT_EQ(Find(layer, "a"), nullptr);

    Pick(layer, Find(layer, "b"));
    // One, not two: the deleted a no longer counts and b becomes the first pick. The tool was not
    // changed in between, so it is not a tool change that clears the old pick.
    EXPECT_EQ(palette->GetMergeCount(), 1);
    Pick(layer, Find(layer, "c"));
    EXPECT_EQ(Names(layer), (QStringList{"b", "c", "b_合并"}));
}

TEST_F(EditObjectPalette, ConvertingBetweenLineAndPolygon)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("convert.kml", {Square("A", 116.0, 39.9, 0.1), Line("L", 4)});
    KVREditObjectDialog* palette = Open();
    Tool(palette, 9, true);
    for (const char* name : {"A", "L"}) {
        EKC::EKFeature* source = Find(layer, name);
        // The first pick converts nothing, as the check below shows; a second pick of the same
        // feature does the work. With the box checked the source is then hidden, not removed.
        Pick(layer, source);
        EXPECT_FALSE(Names(layer).contains(QString(name) + "_线") || Names(layer).contains(QString(name) + "_面"));
        Pick(layer, source);
        EXPECT_FALSE(source->IsVisible());
    }
    EKC::EKFeature* line = Find(layer, "A_线");
    EKC::EKFeature* polygon = Find(layer, "L_面");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(line->GetGeometry()->GetType(), EKC::EKGeometry::GEO_POLYLINE);
    // The square is stored closed with five points, and the line made from it drops the repeated
    // last one.
    EXPECT_EQ(Points(line).size(), size_t(4));
    EXPECT_EQ(polygon->GetGeometry()->GetType(), EKC::EKGeometry::GEO_POLYGON);
    // The four points, stored closed.
    EXPECT_EQ(Points(polygon).size(), size_t(5));
    EXPECT_EQ(ItemOf(line)->GetType(), KVRIK_POLYLINE);
    EXPECT_EQ(ItemOf(polygon)->GetType(), KVRIK_POLYGON);
    EXPECT_TRUE(TestSupport::ReadFile(Path("convert.kml")).contains("L_面"));
}

TEST_F(EditObjectPalette, ReverseShowsAndSwapsTheEndMarkers)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("reverse.kml", {Line("L", 3)});
    EKC::EKFeature* line = Find(layer, "L");
    EKC::EKMemoryLayer* memory = scene->GetMemoryLayer();
    KVREditObjectDialog* palette = Open();
    // The memory layer, which holds the direction markers, cannot be selected while the palette is
    // open. Closing it has to turn this back on, as checked near the end.
    EXPECT_FALSE(memory->IsSelectable());
    // Searches by name on each call, since a marker may have been replaced. A missing one yields
    // -1, which fails the comparison instead of dereferencing null.
    const auto marker = [&](const char* name) -> EKC::EKPoint3d {
        EKC::EKFeature* feature = Find(memory, name);
        return feature ? feature->GetGeometry()->GetPosition() : EKC::EKPoint3d(-1, -1, -1);
    };
    Tool(palette, 5, false);
    Pick(layer, line);
    EXPECT_DOUBLE_EQ(marker("Edit_StartPoint").x, 116.0);
    EXPECT_DOUBLE_EQ(marker("Edit_EndPoint").x, 116.02);
    auto* style = dynamic_cast<EKC::EKMarkerStyle3D*>(Find(memory, "Edit_StartPoint")->GetGeometry()->GetStyle());
    ASSERT_NE(style, nullptr);
    // Compares just the end of the path, as the folder before it depends on where the program
    // runs. The next check makes sure the image is really there.
    EXPECT_TRUE(QString::fromUtf8(style->GetIconPath().Cstr()).endsWith("Resource/image/startpoint.png"));
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(style->GetIconPath().Cstr())));

    // The first pick showed the markers and left the line as it was; the second reverses it. The
    // points now run from 116.02 to 116.0, and the markers change places with them.
    Pick(layer, line);
    EXPECT_DOUBLE_EQ(Points(line).front().x, 116.02);
    EXPECT_DOUBLE_EQ(marker("Edit_StartPoint").x, 116.02);
    EXPECT_DOUBLE_EQ(marker("Edit_EndPoint").x, 116.0);

    Tool(palette, 0, false);
    EXPECT_EQ(Find(memory, "Edit_StartPoint"), nullptr);
    EXPECT_EQ(Find(memory, "Edit_EndPoint"), nullptr);

    palette->close();
    EXPECT_TRUE(memory->IsSelectable());
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(Action(), 0);
    EXPECT_EQ(gui, QList<bool>{true});
    // The reversed line was saved.
    const QByteArray saved = TestSupport::ReadFile(Path("reverse.kml"));
    // After the reversal the file lists 116.02 before 116.01; in the original order it would be
    // the other way round.
    EXPECT_LT(saved.indexOf("116.02"), saved.indexOf("116.01"));
}

TEST_F(EditObjectPalette, DeleteNodeReportsRemoveTheNode)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("nodes.kml", {Line("L", 4), Square("A", 116.0, 39.9, 0.1)});
    KVREditObjectDialog* palette = Open();
    Tool(palette, 3, false);
    // No pick is needed first, because the report brings the geometry and the node with it.
    ReportNode(Find(layer, "L"), 1);
    ReportNode(Find(layer, "A"), 1);
    EXPECT_EQ(Points(Find(layer, "L")).size(), size_t(3));
    // Node 1 was at 116.01, so the point now at index 1 is the former node 2. The polygon goes
    // from five stored points, closing point included, to four.
    EXPECT_DOUBLE_EQ(Points(Find(layer, "L"))[1].x, 116.02);
    EXPECT_EQ(Points(Find(layer, "A")).size(), size_t(4));
    // Outside the delete tool a node report removes nothing.
    Tool(palette, 0, false);
    ReportNode(Find(layer, "L"), 1);
    EXPECT_EQ(Points(Find(layer, "L")).size(), size_t(3));
}

TEST_F(EditObjectPalette, RepeatedPalettesRunTheClickHandlingOncePerItemChange)
{
    EKC::EKFeatureLayer* layer = AddKmlLayer("clicks.kml", {Line("L", 2)});
    for (int i = 0; i < 3; ++i)
        Open()->close();
    // The spy starts after three palettes have come and gone, so it counts what the rename alone
    // sets off. Tree connections left over from them could show up as extra clicks.
    QSignalSpy clicks(tree.get(), &QTreeWidget::itemClicked);
    ItemOf(Find(layer, "L"))->setText(0, "renamed");
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(EditObjectPalette, EscapeAndCloseHandTheInterfaceBackOnce)
{
    KVREditObjectDialog* palette = Open();
    palette->GetToolButtons()[3]->click();
    // QDialog calls reject() for the Escape key, so this takes the same way out as the user.
    palette->reject();
    EXPECT_EQ(gui, QList<bool>{true});
    EXPECT_EQ(engine.toolMode, 0);
    // Until it is deleted it no longer listens to the view.
    codes.clear();
    // The palette object still exists here, since no event loop has run since it closed. The empty
    // list therefore comes from its no longer reacting, not from its deletion.
    emit view.SignalEndingEditObject();
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_FALSE(palette->isVisible());
}
