// The place search tab against a loopback AMap and Tianditu server: rows, paging, markers in
// the memory layer, clearing, saving and collecting.
#include "enginefixture.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekiconpointstyle3d.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekspherecamera.h"
#include "ekpolygonstyle3d.h"

#include "model/kvrsearchmodel.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrsearchresultitemwidget.h"
#include "widget/kvrsearchwidget.h"

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

HttpResponse Json(const QByteArray& body)
{
    HttpResponse response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    response.body = body;
    return response;
}

// An AMap POI page of n points named after their number, with the total given.
QByteArray PoiPage(int total, int n)
{
    // Names count from 1, addresses and longitudes from 0: the first point is 咖啡1 at 路0 and
    // 116.300, the tenth 咖啡10 at 路9 and 116.309. The total is independent of n, so a page of ten
    // can claim 25 results and make the widget offer further pages.
    QByteArray pois;
    for (int i = 0; i < n; ++i)
        pois += (i ? "," : "") + QByteArray(R"({"name":"咖啡)") + QByteArray::number(i + 1) +
                R"(","typecode":"050500","address":"路)" + QByteArray::number(i) + R"(","location":"116.)" +
                QByteArray::number(300 + i) + R"(,39.9","tel":[]})";
    return R"({"status":"1","info":"OK","infocode":"10000","count":")" + QByteArray::number(total) + R"(","pois":[)" +
           pois + "]}";
}

QString FormItem(const HttpRequest& request, const char* name)
{
    // A POST carries its form in the body, other methods after the question mark of the target.
    // Without a question mark indexOf gives -1, so the whole target is parsed.
    const QByteArray query = request.method == "POST" ? request.body : request.target.mid(request.target.indexOf('?') + 1);
    // Full decoding turns percent escapes back into characters, so callers can compare with plain
    // text and parse JSON straight from the value.
    return QUrlQuery(QString::fromUtf8(query)).queryItemValue(name, QUrl::FullyDecoded);
}

// Drives a real search widget whose two services both point at one loopback server. Tests set up a
// route, search, then compare the list, the markers in the scene's memory layer, the requests the
// server saw and the operation codes the widget emitted.
class SearchWidget : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // Both services get the loopback address before the widget is built, so it does not matter
        // whether the widget reads the settings when constructed or when searching.
        const QString base = m_server.BaseUrl() + "/";
        KVROnlineSettings::SetValueForTest("AMap/BaseUrl", base);
        KVROnlineSettings::SetValueForTest("AMap/Key", "k");
        KVROnlineSettings::SetValueForTest("Tianditu/BaseUrl", base);
        KVROnlineSettings::SetValueForTest("Tianditu/Key", "k");
        m_widget = std::make_unique<KVRSearchWidget>();
        m_widget->resize(300, 600);
        m_widget->SetEngine(&engine);
        m_records = std::make_unique<QSignalSpy>(m_widget.get(), &KVRSearchWidget::SignalRecordUserOperation);
    }
    void TearDown() override
    {
        // The widget is destroyed here, while the engine it was given still exists and before the
        // settings are reloaded.
        m_widget.reset();
        KVROnlineSettings::Reload();
    }

    // Tests read the list straight after this call, so they rely on SlotDoSearch having handled
    // the answer by the time it returns.
    void Search(const QString& keyword)
    {
        m_widget->findChild<QLineEdit*>()->setText(keyword);
        m_widget->SlotDoSearch();
    }
    QListWidget* List() const { return m_widget->findChild<QListWidget*>(); }
    // Positions match the list rows: a row whose widget has another type gives a null entry
    // instead of being left out.
    QList<KVRSearchResultItemWidget*> Rows() const
    {
        QList<KVRSearchResultItemWidget*> rows;
        for (int i = 0; i < List()->count(); ++i)
            rows << qobject_cast<KVRSearchResultItemWidget*>(List()->itemWidget(List()->item(i)));
        return rows;
    }
    // Buttons are told apart by their tooltip. Callers use the result without a null check, so the
    // text passed must match the widget's tooltip exactly.
    QPushButton* Paging(const char* tip) const
    {
        for (QPushButton* button : m_widget->findChildren<QPushButton*>())
            if (button->toolTip() == QString::fromUtf8(tip))
                return button;
        return nullptr;
    }
    // The page indicator is itself a button, and its text has the form current/total, such as 2/3.
    QString Indicator() const { return Paging("当前页")->text(); }
    // The status label is found as the first label among the widget's descendants, so a label
    // placed ahead of it would be read instead.
    QString Status() const { return m_widget->findChildren<QLabel*>().first()->text(); }
    // The first argument of each recorded signal is the operation code; the list keeps the order
    // of emission, repeats included.
    QStringList Records() const
    {
        QStringList codes;
        for (const auto& record : *m_records)
            codes << record[0].toString();
        return codes;
    }
    EKC::EKMemoryLayer* Memory() const { return scene->GetMemoryLayer(); }
    // Copied into a QList so that tests can compare whole lists and use contains. The pointers are
    // borrowed from the layer and must not be kept past a clear.
    QList<EKC::EKFeature*> MemoryFeatures() const
    {
        EKC::EKFeatureArray all;
        Memory()->GetAllFeature(all, true);
        QList<EKC::EKFeature*> features;
        for (int i = 0; i < all.GetSize(); ++i)
            features << all[i];
        return features;
    }
    static QString IconOf(const EKC::EKFeature* feature)
    {
        // A style that is not a marker style casts to null and yields an empty string, so the icon
        // checks fail with a message instead of using a null pointer.
        auto* style = dynamic_cast<EKC::EKMarkerStyle3D*>(feature->GetGeometry()->GetStyle());
        return style ? QString::fromLocal8Bit(style->GetIconPath().Cstr()) : QString();
    }
    // Requests stay in the order received. Tests pick one with value(n), which gives a default
    // request when too few arrived, so the checks on its form items fail instead of indexing past
    // the end.
    QList<HttpRequest> Requests(const QByteArray& path) const
    {
        QList<HttpRequest> found;
        for (const HttpRequest& request : m_server.Requests())
            if (request.path == path)
                found << request;
        return found;
    }

    QTemporaryDir m_dir;
    TestSupport::LoopbackHttpServer m_server;
    std::unique_ptr<KVRSearchWidget> m_widget;
    std::unique_ptr<QSignalSpy> m_records;
};

TEST_F(SearchWidget, ModelOnANotStartedEngineUsesLevelElevenAndTheViewRectangle)
{
    KVRSearchModel model;
    model.SetEngine(&engine);
    // Without a started engine the model falls back to level 11, the same level the Tianditu test
    // finds in its requests.
    EXPECT_EQ(model.GetLevelFromCamera(), 11);
    EKC::EKRect2d view;
    scene->GetSphereCamera()->GetViewRect(view);
    EXPECT_EQ(model.GetSearchRectText(1), KVRSearchModel::MakeSearchRectText(1, view.left, view.top, view.right, view.bottom));

    // The text passed in is not the feature's name; that is the fixed CenterPointFeature checked
    // below.
    model.AddCenterPointFeature(EKC::EKPoint3d(116.4, 39.9, 0), "北京");
    const QList<EKC::EKFeature*> features = MemoryFeatures();
    ASSERT_EQ(features.size(), 1);
    EXPECT_STREQ(features[0]->GetName().Cstr(), "CenterPointFeature");
}

TEST_F(SearchWidget, FirstPageShowsTenNumberedMarkersAndPages)
{
    m_server.AddRoute("POST", "/v3/place/polygon", Json(PoiPage(25, 10)));
    m_widget->findChild<QLineEdit*>()->setText("咖啡");
    // Return is sent to the line edit itself, so this test covers the key handling that Search
    // skips by calling the slot.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m_widget->findChild<QLineEdit*>(), &enter);

    ASSERT_EQ(List()->count(), 10);
    // 25 results at 10 a page make three pages, the last one holding 5.
    EXPECT_EQ(Indicator(), "1/3");
    EXPECT_FALSE(Paging("首页")->isEnabled());
    EXPECT_FALSE(Paging("前一页")->isEnabled());
    EXPECT_TRUE(Paging("下一页")->isEnabled());
    const HttpRequest request = Requests("/v3/place/polygon").value(0);
    EXPECT_EQ(FormItem(request, "page"), "1");
    EXPECT_EQ(FormItem(request, "offset"), "10");
    EXPECT_EQ(FormItem(request, "polygon"), m_widget->findChild<KVRSearchModel*>()->GetSearchRectText(3));
    // Without this check the comparison above would also pass if both rectangle texts were empty.
    EXPECT_FALSE(FormItem(request, "polygon").isEmpty());

    const QList<EKC::EKFeature*> features = MemoryFeatures();
    ASSERT_EQ(features.size(), 10);
    // Icon files are numbered from 1, so feature 0 uses 1.png and feature 9 uses 10.png. This also
    // needs the layer to return the markers in list order.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(IconOf(features[i]).endsWith(QString("search2/%1.png").arg(i + 1))) << IconOf(features[i]).toStdString();
    EXPECT_EQ(Records(), QStringList{"0198"});

    // Row 1 then row 2 current: only row 2 shows the current icon.
    List()->setCurrentRow(0);
    List()->setCurrentRow(1);
    // The number in the file name stays the row's own; being current changes just the folder, from
    // search2 to search1.
    EXPECT_TRUE(IconOf(Rows()[0]->GetFeature()).endsWith("search2/1.png"));
    EXPECT_TRUE(IconOf(Rows()[1]->GetFeature()).endsWith("search1/2.png"));
}

TEST_F(SearchWidget, PagingAsksForThePageAndKeepsEmptyPages)
{
    int served = 0;
    m_server.AddHandler("POST", "/v3/place/polygon", [&](const HttpRequest&) {
        // The counter is compared before it is raised: requests 0 and 1 get ten points out of 25,
        // and later ones get a total of zero and no points.
        return Json(served++ < 2 ? PoiPage(25, 10) : PoiPage(0, 0));
    });
    Search("咖啡");
    m_widget->SlotJumpToNextPage();
    EXPECT_EQ(Indicator(), "2/3");
    EXPECT_EQ(FormItem(Requests("/v3/place/polygon").value(1), "page"), "2");
    m_widget->SlotJumpToFinalPage();
    // The answer to this request claimed a total of 0, yet the count of three pages from the
    // earlier answers stands.
    EXPECT_EQ(Indicator(), "3/3");
    EXPECT_EQ(FormItem(Requests("/v3/place/polygon").value(2), "page"), "3");
    EXPECT_FALSE(Paging("尾页")->isEnabled());
    // The empty third page: an empty list, not the no-result text.
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(List()->isHidden());
    EXPECT_TRUE(Status().isEmpty());
    // The search is recorded as 0198, and the two page turns, next and last, both as 0201.
    EXPECT_EQ(Records(), (QStringList{"0198", "0201", "0201"}));
}

TEST_F(SearchWidget, TiandituSendsLevelAndStartOffsets)
{
    // The server returns one point whichever page is asked for, while claiming 25. The offsets
    // expected below, 0, 10 and 20, must therefore come from the page number times ten and not
    // from the rows received.
    m_server.AddRoute("GET", "/search",
                      Json(R"({"count":"25","resultType":1,"pois":[{"name":"a","lonlat":"116.3 39.9"}]})"));
    // The second radio button switches to Tianditu; this depends on the order in which the buttons
    // are found.
    m_widget->findChildren<QRadioButton*>()[1]->click();
    Search("咖啡");
    m_widget->SlotJumpToNextPage();
    m_widget->SlotJumpToNextPage();
    QStringList starts;
    for (const HttpRequest& request : Requests("/search")) {
        // Tianditu takes its parameters as one JSON object inside the postStr query item. Level
        // and start must be JSON strings there, since toString gives an empty string for a JSON
        // number.
        const QJsonObject post = QJsonDocument::fromJson(FormItem(request, "postStr").toUtf8()).object();
        EXPECT_EQ(post.value("level").toString(), "11");
        starts << post.value("start").toString();
    }
    EXPECT_EQ(starts, (QStringList{"0", "10", "20"}));
}

TEST_F(SearchWidget, ClearingKeepsOtherMemoryFeaturesAndAreasGetOutlines)
{
    // A marker the widget did not create. It shares the layer with the results, so clearing has to
    // remove the widget's own features rather than empty the layer.
    auto* unrelated = new EKC::EKFeature;
    unrelated->SetGeometryDirectly(new EKC::EKGeoMarker);
    ASSERT_TRUE(Memory()->AddFeature(unrelated));
    // The bar in the polyline separates two rings and the semicolons their points, so this one
    // district gives two outlines of three points each.
    m_server.AddRoute("POST", "/v3/config/district", Json(R"({"status":"1","info":"OK","infocode":"10000","count":"1",
        "districts":[{"name":"北京市","center":"116.4,39.9","polyline":"116.1,39.8;116.2,39.8;116.2,39.9|116.5,40.0;116.6,40.0;116.6,40.1"}]})"));
    Search("北京市");
    ASSERT_EQ(List()->count(), 2);
    // Two outlines, one centre marker and the unrelated feature.
    ASSERT_EQ(MemoryFeatures().size(), 4);
    auto* style = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(Rows()[0]->GetFeature()->GetGeometry()->GetStyle());
    ASSERT_NE(style, nullptr);
    const EKC::EKColor3 fill = style->GetFillColor();
    // Colour parts are fractions of 1, so they are scaled by 255 and rounded before comparing; an
    // alpha of 77 is about 0.30.
    EXPECT_EQ(QList<int>({qRound(fill.r * 255), qRound(fill.g * 255), qRound(fill.b * 255), qRound(fill.a * 255)}),
              QList<int>({170, 170, 255, 77}));
    EXPECT_TRUE(style->IsOutlineVisible());

    m_widget->SlotClearSearchResultAndLayer();
    EXPECT_EQ(MemoryFeatures(), QList<EKC::EKFeature*>{unrelated});
    EXPECT_EQ(List()->count(), 0);
}

TEST_F(SearchWidget, ServerThatNeverAnswersReportsTheConnection)
{
    // The request gives up after 200 ms and the answer comes after 1000 ms, which leaves a wide
    // margin for a slow machine. The widget already exists here, so the test needs the timeout to
    // be read when a request is made.
    KVROnlineSettings::SetValueForTest("TimeOuts/Request", 200);
    TestSupport::HttpRouteOptions slow;
    slow.delayMs = 1000;
    m_server.AddRoute("POST", "/v3/place/polygon", Json(PoiPage(25, 10)), slow);
    Search("咖啡");
    EXPECT_EQ(Status(), "\t未连接上服务器，请检查你的网络");
    EXPECT_EQ(List()->count(), 0);
}

TEST_F(SearchWidget, SavingWritesThePageAndCollectingHandsOutCopies)
{
    m_server.AddRoute("POST", "/v3/place/polygon", Json(PoiPage(10, 10)));
    Search("咖啡");
    // Compared again after saving, to show that writing the KML leaves no additional layer in the
    // scene.
    const int layersBefore = scene->GetLayers()->GetLayerCount();
    const QString out = m_dir.filePath("out.kml");

    {
        // With no reply set, the file prompt acts as cancelled. The inner block ends this object
        // before the next one is created.
        ScriptedPrompts cancel;
        m_widget->SlotSaveSearchResult();
        EXPECT_FALSE(QFile::exists(out));
    }
    ScriptedPrompts prompts([&](const KVRPromptRequest&) { return QVariant(out); });
    m_widget->SlotSaveSearchResult();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kml = file.readAll();
    // Ten placemarks and the name of the last point together show that the whole page was written,
    // not just the current row.
    EXPECT_EQ(kml.count("<Placemark"), 10);
    EXPECT_TRUE(kml.contains("咖啡10"));
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layersBefore);
    EXPECT_EQ(MemoryFeatures().size(), 10);
    // Saving also remembers the folder for the next file dialog. Canonical paths are compared
    // because a temporary folder may be reached through a link.
    EXPECT_EQ(QDir(GetLastOpenFilePath()).canonicalPath(), QDir(m_dir.path()).canonicalPath());

    QList<EKC::EKFeature*> collected;
    // The receiver owns the features the signal hands out, which is why the test deletes them at
    // the end.
    QObject::connect(m_widget.get(), &KVRSearchWidget::SignalAddFeatureToMyPlace,
            [&](EKC::EKFeature* feature) { collected << feature; });
    for (int i = 0; i < 2; ++i)
        Rows()[0]->findChild<QPushButton*>("CollectButton")->click();
    ASSERT_EQ(collected.size(), 2);
    EXPECT_NE(collected[0], collected[1]);
    // Two clicks on one row give two separate copies, and the copy handed out is not the marker on
    // the map. Handing out the layer's own feature would leave it with two owners.
    EXPECT_FALSE(MemoryFeatures().contains(collected[0]));
    // Of the two save calls, one cancelled and one completed, a single 0199 is recorded, while
    // both clicks on the collect button count.
    EXPECT_EQ(Records(), (QStringList{"0198", "0199", "0200", "0200"}));
    for (EKC::EKFeature* feature : collected)
        delete feature;
}

} // namespace
