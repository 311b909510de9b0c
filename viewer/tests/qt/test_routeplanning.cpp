// The route planning tab against a loopback Tianditu server: points from the context menu,
// the route request, summary and step rows with their lines, highlighting, style changes,
// failures, reset and export.
#include "enginefixture.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekiconpointstyle3d.h"
#include "eklayers.h"
#include "ekmemorylayer.h"

#include "tool/kvronlinesettings.h"
#include "widget/kvrclickedlabel.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrrouteplanningitemwidget.h"
#include "widget/kvrrouteplanningwidget.h"

#include "linestylevalues.h"
#include "loopbackhttpserver.h"
#include "scriptedprompts.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>
#include <vector>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// One manoeuvre of the answer. The guide ends up as the text of a step row, and the line is a run
// of "lon,lat;" pairs, each closed by a semicolon.
struct Step
{
    const char* guide;
    const char* line;
};

// A drive answer: the street names of the route items, the distance, the whole line and the steps.
QByteArray RouteAnswer(const QStringList& streets, const char* distance, const char* line, const QList<Step>& steps)
{
    // Texts go in without XML escaping, so street names and guides must not contain markup
    // characters. An empty street list leaves an empty routes element, which the summary test
    // uses.
    QByteArray routes;
    for (int i = 0; i < streets.size(); ++i)
        routes += "<item id=\"" + QByteArray::number(i) + "\"><streetName>" + streets[i].toUtf8() + "</streetName></item>";
    // With no steps the simple element stays empty, and the widget then shows the summary row
    // alone.
    QByteArray simple;
    for (int i = 0; i < steps.size(); ++i)
        simple += "<item id=\"" + QByteArray::number(i) + "\"><strguide>" + steps[i].guide + "</strguide><streetLatLon>" +
                  steps[i].line + "</streetLatLon></item>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result><routes>" + routes + "</routes><simple>" + simple +
           "</simple><distance>" + distance + "</distance><routelatlon>" + line + "</routelatlon></result>";
}

// Each step starts where the one before it ends. The first starts at 116.1,39.1 and the last ends
// at 116.2,39.2, the two points of the whole line in the default answer.
const QList<Step> kThreeSteps = {{"向东", "116.1,39.1;116.15,39.1;"},
                                 {"右转", "116.15,39.1;116.15,39.15;"},
                                 {"到达", "116.15,39.15;116.2,39.2;"}};

// Each test gets a fresh widget that talks to its own loopback server. The tests read rows and
// requests straight after a click or slot call without running an event loop, so they rely on a
// plan being finished when that call returns.
class RoutePlanning : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The settings are in place before the widget exists, so whichever moment it reads them it
        // finds the loopback address and the test key.
        KVROnlineSettings::SetValueForTest("Tianditu/BaseUrl", m_server.BaseUrl() + "/");
        KVROnlineSettings::SetValueForTest("Tianditu/Key", "tdt-key");
        // The default answer for tests that do not call Answer themselves: one summary and three
        // steps, so four rows.
        Answer(RouteAnswer({"A", "B"}, "12.3", "116.1,39.1;116.2,39.2;", kThreeSteps));
        m_widget = std::make_unique<KVRRoutePlanningWidget>();
        m_widget->resize(300, 500);
        m_widget->SetEngine(&engine);
        // Attached after SetEngine, so the records hold what the test itself causes and nothing
        // from the setup.
        m_records = std::make_unique<QSignalSpy>(m_widget.get(), &KVRRoutePlanningWidget::SignalRecordUserOperation);
    }
    void TearDown() override
    {
        // The widget goes before the settings are reloaded, so it never runs with values other
        // than those of the test.
        m_widget.reset();
        KVROnlineSettings::Reload();
    }

    // A test calls this again to change what later requests receive. It must do so before the
    // action that plans, since the request leaves during that action.
    void Answer(const QByteArray& body, int status = 200) { m_server.AddRoute("GET", "/drive", HttpResponse{status, {}, body}); }
    // On a widget without points this leads to a single request: the start alone sends nothing,
    // and the end completes the pair.
    void SetBothPoints()
    {
        m_widget->SlotSetStartPoint(EKC::EKPoint3d(116.4, 39.9, 0));
        m_widget->SlotSetEndPoint(EKC::EKPoint3d(116.5, 40.0, 0));
    }

    // Finds a button by its exact visible text and gives null when there is none. Callers use the
    // result unchecked, so the text must match a button of the widget.
    QPushButton* Button(const char* text) const
    {
        for (QPushButton* button : m_widget->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8(text))
                return button;
        return nullptr;
    }
    // The point buttons share one object name, so only their order tells them apart: 0 is the
    // start, 1 the end. An index past the end gives null.
    QPushButton* PointButton(int index) const
    {
        QList<QPushButton*> found;
        for (QPushButton* button : m_widget->findChildren<QPushButton*>())
            if (button->objectName() == "SelectPointBtn")
                found << button;
        return found.value(index);
    }
    // Follows the same order as PointButton: edit 0 shows the start point, edit 1 the end point.
    QString PointText(int index) const { return m_widget->findChildren<KVREnteredLineEdit*>().value(index)->text(); }
    // The object name is compared literally, so this string has to stay equal to the one the
    // widget sets.
    QListWidget* List() const { return m_widget->findChild<QListWidget*>("PlanningRestulListWidget"); }
    // Row 0 is the summary, and row n belongs to step n. A new plan replaces the rows, so fetch
    // them again after one instead of keeping the pointers.
    QList<KVRRoutePlanningItemWidget*> Rows() const
    {
        QList<KVRRoutePlanningItemWidget*> rows;
        for (int i = 0; i < List()->count(); ++i)
            rows << qobject_cast<KVRRoutePlanningItemWidget*>(List()->itemWidget(List()->item(i)));
        return rows;
    }
    static QString Label(KVRRoutePlanningItemWidget* row) { return row->findChild<KVRClickedLabel*>()->text(); }
    // Emits the label's signal directly, so the widget need not be shown and no mouse position
    // matters.
    static void DoubleClick(KVRRoutePlanningItemWidget* row) { emit row->findChild<KVRClickedLabel*>()->DoubleClicked(); }
    static EKC::EKColor3 LineColor(const EKC::EKFeature* feature)
    {
        return PropertyDialogTest::LineStyleOf(feature->GetGeometry()).lineColor;
    }
    // The first argument of each recorded operation, in the order of emission, so tests can
    // compare sequences as well as single codes.
    QStringList Records() const
    {
        QStringList codes;
        for (const auto& record : *m_records)
            codes << record[0].toString();
        return codes;
    }
    // Both the markers and the route lines live in the scene's memory layer. After a default plan
    // that makes 2 markers + 1 route + 3 steps = 6 features.
    QList<EKC::EKFeature*> MemoryFeatures() const
    {
        EKC::EKFeatureArray all;
        scene->GetMemoryLayer()->GetAllFeature(all, true);
        QList<EKC::EKFeature*> features;
        for (int i = 0; i < all.GetSize(); ++i)
            features << all[i];
        return features;
    }
    // Markers are told from lines by their name alone. They come in the layer's order, which puts
    // the start first when it was set first.
    QList<EKC::EKFeature*> Markers() const
    {
        QList<EKC::EKFeature*> markers;
        for (EKC::EKFeature* feature : MemoryFeatures())
            if (QByteArray(feature->GetName().Cstr()) == "Point")
                markers << feature;
        return markers;
    }
    // The decoded postStr of each route request.
    QStringList PostStrs() const
    {
        // Full decoding turns the percent-encoded parameter back into plain JSON, so it can be
        // compared with a literal.
        QStringList posts;
        for (const HttpRequest& request : m_server.Requests())
            if (request.path == "/drive")
                posts << Query(request).queryItemValue("postStr", QUrl::FullyDecoded);
        return posts;
    }
    // Keeps what follows the question mark: in "/drive?type=search" it is at index 6, so the query
    // starts at 7. Without one, indexOf gives -1 and the whole target is parsed.
    static QUrlQuery Query(const HttpRequest& request)
    {
        return QUrlQuery(QString::fromLatin1(request.target.mid(request.target.indexOf('?') + 1)));
    }

    // No test may open a real dialog.
    ScriptedPrompts prompts;
    QTemporaryDir m_dir;
    // Declared before the widget, so the server is destroyed after it and is there for as long as
    // the widget can send.
    TestSupport::LoopbackHttpServer m_server;
    std::unique_ptr<KVRRoutePlanningWidget> m_widget;
    std::unique_ptr<QSignalSpy> m_records;
};

// The request for the points of SetBothPoints with the initial style. It is compared as text, so
// key order and the ten decimals count too.
const char* const kFirstPlan = R"({"orig":"116.4000000000,39.9000000000","dest":"116.5000000000,40.0000000000","style":"0"})";

} // namespace

// Follows the widget from one point to two. The start alone is shown and recorded but plans
// nothing; the end brings the request, and with it the reset and export buttons.
TEST_F(RoutePlanning, ContextMenuPointsPlanOnceBothAreSet)
{
    m_widget->SlotSetStartPoint(EKC::EKPoint3d(116.4, 39.9, 0));
    // Longitude comes first, and both numbers are padded to ten decimals, the same form the
    // request uses.
    EXPECT_EQ(PointText(0), "116.4000000000,39.9000000000");
    EXPECT_EQ(Records(), QStringList{"0213"});
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_FALSE(Button("重置")->isEnabled());

    m_widget->SlotSetEndPoint(EKC::EKPoint3d(116.5, 40.0, 0));
    EXPECT_EQ(PointText(1), "116.5000000000,40.0000000000");
    ASSERT_EQ(m_server.RequestCount(), 1);
    const HttpRequest request = m_server.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/drive");
    EXPECT_EQ(PostStrs(), QStringList{kFirstPlan});
    EXPECT_EQ(Query(request).queryItemValue("type"), "search");
    EXPECT_EQ(Query(request).queryItemValue("tk"), "tdt-key");
    // The end point adds two codes, 0202 ahead of 0214. The whole list is compared, so a swapped
    // or repeated record fails.
    EXPECT_EQ(Records(), (QStringList{"0213", "0202", "0214"}));
    EXPECT_TRUE(Button("重置")->isEnabled());
    EXPECT_TRUE(Button("导出")->isEnabled());
    EXPECT_TRUE(prompts.Requests().isEmpty());

    // The markers sit at the points with their own icons.
    const QList<EKC::EKFeature*> markers = Markers();
    ASSERT_EQ(markers.size(), 2);
    const QStringList icons = {"Resource/image/startpoint.png", "Resource/image/endpoint.png"};
    const double lons[] = {116.4, 116.5};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The cast gives null for any other kind of style; the assertion stops the test before the
        // pointer is used.
        const auto* style = dynamic_cast<EKC::EKMarkerStyle3D*>(markers[i]->GetGeometry()->GetStyle());
        ASSERT_NE(style, nullptr);
        // Only the tail of the path is compared, which leaves the directory in front of it open.
        EXPECT_TRUE(QString(style->GetIconPath().Cstr()).endsWith(icons[i])) << style->GetIconPath().Cstr();
        EXPECT_DOUBLE_EQ(markers[i]->GetGeometry()->GetPosition().x, lons[i]);
    }

    // A second start point moves its marker instead of adding one.
    m_widget->SlotSetStartPoint(EKC::EKPoint3d(116.45, 39.95, 0));
    EXPECT_EQ(Markers().size(), 2);
    // The pointer was taken before the move. Reading 116.45 through it, where it gave 116.4
    // before, shows that the same feature was shifted and not replaced.
    EXPECT_DOUBLE_EQ(markers[0]->GetGeometry()->GetPosition().x, 116.45);
}

// Covers the rule between the two pick buttons: while a start pick is pending and no start exists,
// the end button only prompts. Once a start exists, the end pick may replace the pending one.
TEST_F(RoutePlanning, EndPickNeedsAStartWhileAStartPickIsPending)
{
    // Answers the message that the refused end pick raises.
    prompts.SetReply([](const KVRPromptRequest&) { return QVariant(int(QMessageBox::Ok)); });
    PointButton(0)->click();
    // The click puts the engine into tool mode 3 with point kind 0, and the button is disabled
    // while its pick is pending.
    EXPECT_EQ(engine.toolMode, 3);
    EXPECT_EQ(engine.routePointKind, 0);
    EXPECT_FALSE(PointButton(0)->isEnabled());

    PointButton(1)->click();
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].title, "提示");
    EXPECT_EQ(prompts.Requests()[0].text, "请先选择起点");
    // The refusal changes nothing: the start pick goes on, and the end button stays usable for
    // another try.
    EXPECT_EQ(engine.routePointKind, 0);
    EXPECT_TRUE(PointButton(1)->isEnabled());
    EXPECT_EQ(m_server.RequestCount(), 0);

    // With a start point the end pick takes over, and the start button is usable again.
    m_widget->SlotSetStartPoint(EKC::EKPoint3d(116.4, 39.9, 0));
    // Starts a start pick again, so the next click meets the same pending state as before, this
    // time with a start point present.
    PointButton(0)->click();
    PointButton(1)->click();
    // Still the one prompt from the first attempt, so the second end pick was accepted without a
    // message.
    EXPECT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(engine.routePointKind, 1);
    EXPECT_TRUE(PointButton(0)->isEnabled());
    EXPECT_FALSE(PointButton(1)->isEnabled());
}

TEST_F(RoutePlanning, SummaryRowNamesTheRouteEnds)
{
    struct Case
    {
        const char* what;
        QStringList streets;
        const char* summary;
    };
    // Only the first and last street count: A, M, B gives A-B. A missing or empty name becomes 未知,
    // so {"A", ""} gives A-未知 and an empty list gives it on both sides.
    const Case cases[] = {
        {"two streets", {"A", "B"}, "A-B(12.3KM)"},
        {"first and last of three", {"A", "M", "B"}, "A-B(12.3KM)"},
        {"no streets", {}, "未知-未知(12.3KM)"},
        {"an empty last name", {"A", ""}, "A-未知(12.3KM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer has to change before the points are set, because the second point sends the
        // request at once.
        Answer(RouteAnswer(c.streets, "12.3", "116.1,39.1;116.2,39.2;", {}));
        // Drops the points of the previous case, so that SetBothPoints starts from nothing and
        // plans once more.
        m_widget->SlotReset();
        SetBothPoints();
        ASSERT_EQ(List()->count(), 1);
        EXPECT_EQ(Label(Rows()[0]), QString::fromUtf8(c.summary));
        // The line carries the same text as its row, but the engine's string is read as local
        // 8-bit text while the literal in this source is UTF-8.
        EXPECT_EQ(QString::fromLocal8Bit(Rows()[0]->GetFeature()->GetGeometry()->GetName().Cstr()), QString::fromUtf8(c.summary));
    }
}

TEST_F(RoutePlanning, RowsCarryTheirLines)
{
    SetBothPoints();
    const QList<KVRRoutePlanningItemWidget*> rows = Rows();
    ASSERT_EQ(rows.size(), 4);

    // The summary row holds the whole route as one line, visible from the start.
    EKC::EKFeature* route = rows[0]->GetFeature();
    auto* line = dynamic_cast<EKC::EKGeoPolyline3D*>(route->GetGeometry());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetPointCount(), 2);
    // The pairs are read as longitude, latitude: x of the first point is 116.1 and y of the second
    // is 39.2.
    EXPECT_DOUBLE_EQ(line->GetPoints(0)[0].x, 116.1);
    EXPECT_DOUBLE_EQ(line->GetPoints(0)[1].y, 39.2);
    // The whole route and the steps carry different custom ids, which the step loop below checks
    // against its own value.
    EXPECT_EQ(route->GetCustomID(), 763482372);
    EXPECT_EQ(LineColor(route), EKC::EKColor3(0, 0.88f, 0, 1));
    EXPECT_FLOAT_EQ(PropertyDialogTest::LineStyleOf(line).width, 2.0f);
    EXPECT_EQ(PropertyDialogTest::LineStyleOf(line).type, 0);
    EXPECT_TRUE(route->IsVisible());

    // Starts at 1 to skip the summary row. Row i shows step i - 1 of the list, so row 2 reads "2.
    // 右转".
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EKC::EKFeature* step = rows[i]->GetFeature();
        EXPECT_EQ(step->GetCustomID(), 982168293);
        // Step lines exist as soon as the plan is done but stay hidden until their row is
        // double-clicked.
        EXPECT_FALSE(step->IsVisible());
        EXPECT_EQ(Label(rows[i]), QString("%1. %2").arg(i).arg(QString::fromUtf8(kThreeSteps[i - 1].guide)));
        // The geometry gets a numbered name, while the guide text goes into the feature's
        // description.
        EXPECT_EQ(QString::fromLocal8Bit(step->GetGeometry()->GetName().Cstr()), QString("路径规划%1").arg(i));
        EXPECT_EQ(QString::fromLocal8Bit(step->GetDescription().Cstr()), QString::fromUtf8(kThreeSteps[i - 1].guide));
    }
    // Two markers and four lines.
    EXPECT_EQ(MemoryFeatures().size(), 6);

    // A new plan replaces the rows and their lines.
    Button("最短")->click();
    // Rows or lines left over from the first plan would show here as 8 rows, or as 2 + 4 + 4 = 10
    // features.
    EXPECT_EQ(List()->count(), 4);
    EXPECT_EQ(MemoryFeatures().size(), 6);
}

// Checks that the whole route and its steps are shown in turn, and that the highlight belongs to
// the step chosen last.
TEST_F(RoutePlanning, DoubleClicksShowAStepOrTheWholeRoute)
{
    SetBothPoints();
    const QList<KVRRoutePlanningItemWidget*> rows = Rows();
    ASSERT_EQ(rows.size(), 4);
    const EKC::EKColor3 normal(0, 0.88f, 0, 1);
    const EKC::EKColor3 highlight(0.99f, 0.27f, 0.27f, 1);

    // Two steps in a row, because the second must also take the highlight away from the first.
    DoubleClick(rows[2]);
    DoubleClick(rows[3]);
    EXPECT_FALSE(rows[0]->GetFeature()->IsVisible());
    // Row 1 was never clicked: one double-click on a step shows all the step lines and hides the
    // whole route.
    EXPECT_TRUE(rows[1]->GetFeature()->IsVisible());
    EXPECT_TRUE(rows[2]->GetFeature()->IsVisible());
    EXPECT_EQ(LineColor(rows[2]->GetFeature()), normal);
    EXPECT_TRUE(rows[3]->GetFeature()->IsVisible());
    EXPECT_EQ(LineColor(rows[3]->GetFeature()), highlight);
    // A changed colour has to come with a request to rebuild the renderer.
    EXPECT_TRUE(rows[3]->GetFeature()->IsNeedRebuildRenderer());

    DoubleClick(rows[0]);
    EXPECT_TRUE(rows[0]->GetFeature()->IsVisible());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(rows[i]->GetFeature()->IsVisible()) << i;
    // The markers are not lines and stay as they were.
    for (EKC::EKFeature* marker : Markers())
        EXPECT_TRUE(marker->IsVisible());
}

TEST_F(RoutePlanning, CollectingARowHandsOverACopy)
{
    SetBothPoints();
    // The receiver of the signal owns the feature, so the handler puts it straight into a
    // unique_ptr. The handler refers to this local vector, so nothing may emit the signal after
    // the test body.
    std::vector<std::unique_ptr<EKC::EKFeature>> collected;
    QObject::connect(m_widget.get(), &KVRRoutePlanningWidget::SignalAddFeatureToMyPlace,
                     [&](EKC::EKFeature* feature) { collected.emplace_back(feature); });
    Rows()[1]->findChild<QPushButton*>("CollectButton")->click();
    ASSERT_EQ(collected.size(), 1u);
    EKC::EKFeature* copy = collected[0].get();
    ASSERT_NE(copy, nullptr);
    // The row keeps its own feature. If both pointers were equal, the vector would delete a
    // feature that the row still holds.
    EXPECT_NE(copy, Rows()[1]->GetFeature());
    EXPECT_EQ(copy->GetCustomID(), 982168293);
    EXPECT_EQ(Records().last(), "0205");
}

// Runs one widget through its states: style clicks without points, a plan with another style, a
// failed plan, a reset, and a plan from the beginning.
TEST_F(RoutePlanning, StyleFailureAndResetDriveTheNextPlan)
{
    prompts.SetReply([](const KVRPromptRequest&) { return QVariant(int(QMessageBox::Ok)); });
    // No plan without both points.
    Button("最短")->click();
    EXPECT_EQ(m_server.RequestCount(), 0);
    // Returns to the first style, so that the plan made by SetBothPoints is not yet the shortest
    // one.
    Button("最快")->click();

    SetBothPoints();
    Button("最短")->click();
    // Index 1 is the second request, sent by the click; index 0 came from SetBothPoints. If the
    // click sent nothing, value() gives an empty string and the comparison fails.
    EXPECT_EQ(PostStrs().value(1),
              R"({"orig":"116.4000000000,39.9000000000","dest":"116.5000000000,40.0000000000","style":"1"})");

    Answer("server error", 500);
    Button("步行")->click();
    // A failed answer still counts as a request: the points, the shortest style, then walking.
    EXPECT_EQ(m_server.RequestCount(), 3);
    // The list covers the whole test so far, so the early clicks without points raised no message.
    EXPECT_EQ(prompts.Texts(), QStringList{"未搜索到路径"});
    EXPECT_EQ(List()->count(), 0);
    // The failed plan takes the old rows and lines away but leaves the two markers.
    EXPECT_EQ(MemoryFeatures().size(), 2);

    Button("重置")->click();
    EXPECT_EQ(PointText(0), "");
    EXPECT_EQ(PointText(1), "");
    EXPECT_TRUE(MemoryFeatures().isEmpty());
    // Reset also returns the style from walking to fastest, which the next request confirms by
    // sending style 0.
    EXPECT_TRUE(Button("最快")->isChecked());
    EXPECT_FALSE(Button("重置")->isEnabled());
    EXPECT_FALSE(Button("导出")->isEnabled());
    EXPECT_EQ(Records().last(), "0204");

    Answer(RouteAnswer({"A", "B"}, "1", "116.1,39.1;116.2,39.2;", {}));
    SetBothPoints();
    EXPECT_EQ(PostStrs().last(), kFirstPlan);
    // Reset had removed both markers, so these two are new ones for the new points.
    EXPECT_EQ(Markers().size(), 2);
}

TEST_F(RoutePlanning, ExportWritesTheRowsOnly)
{
    const QString target = m_dir.filePath("route.kml");
    SetBothPoints();
    ASSERT_EQ(List()->count(), 4);
    // Kept as pointers, so the comparison at the end notices a feature that was replaced, added,
    // removed or reordered.
    const QList<EKC::EKFeature*> before = MemoryFeatures();

    // Cancelled: nothing written, nothing posted.
    Button("导出")->click();
    // Without a reply set, the file prompt counts as cancelled.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_NE(Records().last(), "0203");

    // Only the save prompt gets an answer; any other kind receives an empty value.
    prompts.SetReply([&](const KVRPromptRequest& request) {
        return request.kind == KVRPromptRequest::SaveFile ? ScriptedPrompts::SaveAnswer(target, QString()) : QVariant();
    });
    Button("导出")->click();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kml = file.readAll();
    // The route and its three steps make four placemarks. The steps are hidden at this point and
    // are written all the same; the two markers are left out.
    EXPECT_EQ(kml.count("<Placemark"), 4) << kml.constData();
    EXPECT_FALSE(kml.contains("<name>Point</name>"));
    // The export leaves no layer behind in the scene.
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 0);
    EXPECT_EQ(MemoryFeatures(), before);
    EXPECT_EQ(Records().last(), "0203");
}
