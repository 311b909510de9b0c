// The POI capture dialog against a loopback AMap service: what it sends, which POIs become rows,
// the progress, the CSV it saves and its usage records, key errors and closes during a search.
#include "dialog/kvrcaptureapoidialog.h"
#include "model/kvrsearchpluginmodel.h"
#include "plugin/kvramapserviceplugintool.h"
#include "tool/kvrexcelengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include "dialogprobe.h"
#include "enginefixture.h"
#include "scriptedprompts.h"
#include "urlopenrecorder.h"

#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekmath.h"
#include "loopbackhttpserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// A POI as the service reports it: the GCJ02 position of a WGS84 point.
struct Poi
{
    QString name;
    double lon;
    double lat;
};

// Shifts the WGS84 point to GCJ02 and prints it with six decimals. The separator is a comma in a
// service answer and a space in the text that GCJ02TextToWGS84 takes.
QString Gcj02Location(double lon, double lat, QChar separator)
{
    double gcjLon = 0.0;
    double gcjLat = 0.0;
    EKC::EKMath::WGS84ToGCJ02(lon, lat, gcjLon, gcjLat);
    return QString::number(gcjLon, 'f', 6) + separator + QString::number(gcjLat, 'f', 6);
}

HttpResponse JsonResponse(const QJsonDocument& document)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, document.toJson(QJsonDocument::Compact)};
}

// The count travels as a JSON string, not as a number.
HttpResponse CountAnswer(const QString& count)
{
    return JsonResponse(QJsonDocument(QJsonObject{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"}, {"count", count}}));
}

// Page 1 of every sub-request holds the POIs, later pages none.
HttpResponse PageAnswer(const HttpRequest& request, const QList<Poi>& pois)
{
    QJsonArray answer;
    // One HTTP request carries several page requests under "ops". The answer is an array with one
    // entry for each of them, in the same order, each with its own status and body.
    for (const QJsonValue& op : QJsonDocument::fromJson(request.body).object().value("ops").toArray()) {
        // The page number stands in the url of the sub-request, not in the target of the batch
        // request.
        const QUrlQuery query(QUrl(op.toObject().value("url").toString()).query());
        QJsonArray listPoi;
        if (query.queryItemValue("page") == "1")
            for (const Poi& poi : pois)
                listPoi.append(QJsonObject{{"name", poi.name}, {"address", "长安街"}, {"tel", "010-1"},
                                           {"location", Gcj02Location(poi.lon, poi.lat, ',')}});
        const QJsonObject body{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"}, {"pois", listPoi}};
        answer.append(QJsonObject{{"status", 200}, {"body", body}});
    }
    return JsonResponse(QJsonDocument(answer));
}

QUrlQuery QueryOf(const QByteArray& target)
{
    // Without a "?" the index is -1 and the query stays empty.
    const int mark = target.indexOf('?');
    return QUrlQuery(QString::fromUtf8(mark < 0 ? QByteArray() : target.mid(mark + 1)));
}

// The query of the first sub-request of a page batch.
QUrlQuery FirstOpQuery(const HttpRequest& batch)
{
    const QJsonArray ops = QJsonDocument::fromJson(batch.body).object().value("ops").toArray();
    return QUrlQuery(QUrl(ops.at(0).toObject().value("url").toString()).query());
}

QStringList RowTexts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString("<none>"));
    return texts;
}

// Each test gets a loopback server in place of the service, a triangle to search, and a shown
// dialog whose prompts are answered by script. Messages and Requests filter what the prompts and
// the server have gathered since they were last cleared, while records grows for the whole test.
class PoiCaptureDialogTest : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        EngineTest::SceneTest::SetUp();
        // The service address and the batch pause are not members of the dialog, so they are set
        // before it is built and put back in TearDown. A pause of 0 lets the page batches follow
        // each other without waiting.
        KVROnlineSettings::SetValueForTest("AMap/BaseUrl", server.BaseUrl() + "/");
        KVRAMapServicePluginTool::SetBatchPauseMsForTest(0);
        lastFolder = g_strLastOpenFilePath;
        // The triangle's right angle sits at the south-west corner of its bounds.
        const EKC::EKPoint3d corners[] = {{116.0, 39.0, 0.0}, {116.1, 39.0, 0.0}, {116.0, 39.1, 0.0}, {116.0, 39.0, 0.0}};
        // The ring is closed by repeating its first corner, hence four points for three corners.
        triangle.Make(corners, 4);
        // The lambda reads savePath when the chooser asks, so a test can point it elsewhere
        // between two clicks. Prompts of other kinds get an empty reply.
        prompts.SetReply([this](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::SaveFile ? QVariant(savePath) : QVariant();
        });
        savePath = folder.filePath("poi.csv");
        dialog = new KVRCaptureaPOIDialog(&engine, &triangle, &host);
        QObject::connect(dialog.data(), &KVRBaseDialog::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             records.append(QStringList{operation, status, target});
                         });
        dialog->SetHelpUrl("http://help.example.com/poi");
        dialog->show();
    }
    void TearDown() override
    {
        // A test may have let the dialog delete itself already; the QPointer is null then and the
        // delete does nothing. Otherwise the dialog goes here, while the triangle and the server
        // it uses still exist.
        delete dialog.data();
        g_strLastOpenFilePath = lastFolder;
        KVRAMapServicePluginTool::SetBatchPauseMsForTest(100);
        KVROnlineSettings::Reload();
    }

    // The count answers the first query for a rectangle and the POIs fill its pages. The two are
    // independent, so a count of "3" may go with a single POI. The list is captured by value
    // because the handler runs after this call has returned.
    void ServePois(const QList<Poi>& pois, const QString& count = "3",
                   const TestSupport::HttpRouteOptions& pageOptions = TestSupport::HttpRouteOptions())
    {
        server.AddRoute("GET", "/v3/place/polygon", CountAnswer(count));
        server.AddHandler("POST", "/v3/batch", [pois](const HttpRequest& request) { return PageAnswer(request, pois); },
                          pageOptions);
    }
    // Chooses the save path with "..." and enters a key.
    void FillIn(const QString& key = "k")
    {
        // Emitting the signal runs the connected slots directly, past mouse handling and the
        // enabled state of the button.
        emit dialog->GetSavePathButton()->released();
        dialog->GetKeyEdit()->setText(key);
    }
    // Returns only once the search is over. Events are still handled meanwhile, which the test
    // that closes the dialog during a search relies on.
    void Capture() { emit dialog->GetCaptureButton()->released(); }

    QList<HttpRequest> Requests(const QByteArray& path) const
    {
        QList<HttpRequest> found;
        for (const HttpRequest& request : server.Requests())
            if (request.path == path)
                found << request;
        return found;
    }
    QList<QPair<QString, QString>> Messages() const
    {
        QList<QPair<QString, QString>> messages;
        for (const KVRPromptRequest& request : prompts.Requests())
            if (request.kind == KVRPromptRequest::Message)
                messages.append({request.title, request.text});
        return messages;
    }

    TestSupport::LoopbackHttpServer server;
    QTemporaryDir folder;
    QString savePath;
    ScriptedPrompts prompts;
    QWidget host;
    EKC::EKGeoPolygon3D triangle;
    QPointer<KVRCaptureaPOIDialog> dialog;
    QList<QStringList> records;
    QString lastFolder;
};

} // namespace

TEST_F(PoiCaptureDialogTest, OpensIdleWithTheTypeListAndTheTableColumns)
{
    EXPECT_EQ(QStringLiteral("高德POI抓取"), dialog->windowTitle());
    EXPECT_EQ(QSize(800, 430), dialog->size());
    EXPECT_TRUE(dialog->isModal());
    // The capture area is that of the bounds, 0.1 x 0.1 = 0.01 square degrees, not the 0.005 of
    // the triangle itself.
    EXPECT_NEAR(0.01, dialog->GetCaptureArea(), 1e-12);
    KVRComboBox* types = dialog->GetTypeCombo();
    ASSERT_EQ(24, types->count());
    EXPECT_EQ(QStringLiteral("无"), types->currentText());
    EXPECT_TRUE(types->currentData().toString().isEmpty());
    EXPECT_EQ(QStringLiteral("010000"), types->itemData(0).toString());
    EXPECT_EQ(QStringLiteral("通行设施"), types->itemText(22));
    // findData gives -1 for a code that is not in the list.
    EXPECT_EQ(-1, types->findData(QStringLiteral("210000")));
    QStringList headers;
    for (int column = 0; column < dialog->GetTable()->columnCount(); ++column)
        headers << dialog->GetTable()->horizontalHeaderItem(column)->text();
    EXPECT_EQ((QStringList{"名称", "地址", "电话", "高德经度", "高德纬度", "经度", "纬度"}), headers);
    EXPECT_EQ(QStringLiteral("0"), dialog->GetCountEdit()->text());
    EXPECT_FALSE(dialog->GetSavePathEdit()->isEnabled());
    EXPECT_TRUE(dialog->GetProgressBar()->isHidden());
}

TEST_F(PoiCaptureDialogTest, MissingPathOrKeyStopsTheCaptureWithAMessage)
{
    struct Case
    {
        const char* name;
        bool choosePath;
        QString key;
        QString message;
    };
    // The path is checked before the key, so with both missing only the path message appears.
    const Case cases[] = {
        {"no path", false, "k", "请选择保存路径"},
        {"no key", true, "", "请输入高德KEY"},
        {"neither", false, "", "请选择保存路径"},
    };
    // The routes are served although nothing should call them, so a capture that started by
    // mistake would get its answers and show in the request count.
    ServePois({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        // One dialog serves all the cases. Without the clearing, the path chosen for "no key"
        // would still be there for "neither".
        dialog->GetSavePathEdit()->clear();
        if (c.choosePath)
            emit dialog->GetSavePathButton()->released();
        dialog->GetKeyEdit()->setText(c.key);
        Capture();
        EXPECT_EQ((QList<QPair<QString, QString>>{{"注意！", c.message}}), Messages());
        EXPECT_TRUE(dialog->GetCaptureButton()->isEnabled());
        EXPECT_TRUE(dialog->GetProgressBar()->isHidden());
    }
    EXPECT_EQ(0, server.RequestCount());
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(PoiCaptureDialogTest, TheSavePathChooserStartsInTheLastFolderAndRemembersTheNewOne)
{
    emit dialog->GetSavePathButton()->released();
    ASSERT_EQ(1, prompts.Requests().size());
    const KVRPromptRequest& request = prompts.Requests().first();
    EXPECT_EQ(KVRPromptRequest::SaveFile, request.kind);
    EXPECT_EQ(QStringLiteral("打开保存路径"), request.text);
    EXPECT_EQ(QStringLiteral("Excel Files(*.csv)"), request.filter);
    EXPECT_EQ(savePath, dialog->GetSavePathEdit()->text());
    // What is remembered is the folder of the chosen file, not the file. Comparing as QDir ignores
    // differences in how the path is spelled.
    EXPECT_EQ(QDir(folder.path()), QDir(GetLastOpenFilePath()));
}

TEST_F(PoiCaptureDialogTest, KeywordKeyAndTypeAreSentCleaned)
{
    struct Case
    {
        const char* name;
        QString keyword;
        QString key;
        QString typeCode;
        QString sentKeyword;
        QString sentKey;
    };
    // Spaces and "#" go wherever they stand, not only at the ends: " a b#c " is sent as "abc". A
    // key of three spaces counts as entered, so the capture runs and sends an empty key.
    const Case cases[] = {
        {"key of spaces, keyword #, type 无", "#", "   ", "", "", ""},
        {"spaces and # inside", " 咖 啡#店 ", " a b#c ", "050000", "咖啡店", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server gathers requests across the cases, and the checks below expect exactly one
        // count query and one batch.
        server.ClearRequests();
        ServePois({{"in", 116.02, 39.02}}, "1");
        // A finished capture closes and deletes its dialog, so each case needs a new one. The
        // dialog of the fixture stays idle here.
        QPointer<KVRCaptureaPOIDialog> capture = new KVRCaptureaPOIDialog(&engine, &triangle, &host);
        capture->GetKeyWordEdit()->setText(c.keyword);
        capture->GetKeyEdit()->setText(c.key);
        capture->GetTypeCombo()->setCurrentIndex(capture->GetTypeCombo()->findData(c.typeCode));
        emit capture->GetSavePathButton()->released();
        emit capture->GetCaptureButton()->released();
        // No event loop runs between the statements of a test, so a pending deletion has to be
        // carried out by hand before the pointer can be seen to turn null.
        RunDeferredDeletes();
        EXPECT_TRUE(capture.isNull());

        const QList<HttpRequest> counts = Requests("/v3/place/polygon");
        const QList<HttpRequest> batches = Requests("/v3/batch");
        ASSERT_EQ(1, counts.size());
        ASSERT_EQ(1, batches.size());
        const QUrlQuery countQuery = QueryOf(counts[0].target);
        EXPECT_EQ(c.sentKeyword, countQuery.queryItemValue("keywords", QUrl::FullyDecoded));
        EXPECT_EQ(c.sentKey, countQuery.queryItemValue("key", QUrl::FullyDecoded));
        // The key goes out in three places: the count query, the target of the batch and the url
        // of each page request inside it.
        EXPECT_EQ(c.sentKey, QueryOf(batches[0].target).queryItemValue("key", QUrl::FullyDecoded));
        const QUrlQuery page = FirstOpQuery(batches[0]);
        EXPECT_EQ(c.sentKey, page.queryItemValue("key", QUrl::FullyDecoded));
        // An empty keyword or type leaves its parameter out of the page url altogether.
        // queryItemValue alone cannot show this, since it returns an empty string for a missing
        // parameter too.
        EXPECT_EQ(!c.sentKeyword.isEmpty(), page.hasQueryItem("keywords"));
        EXPECT_EQ(c.sentKeyword, page.queryItemValue("keywords", QUrl::FullyDecoded));
        EXPECT_EQ(!c.typeCode.isEmpty(), page.hasQueryItem("types"));
        EXPECT_EQ(c.typeCode, page.queryItemValue("types"));
        // The searched rectangle is the triangle's bounds in GCJ02.
        QString rect;
        // The expected text comes from the model's own function, so this checks that the rectangle
        // is passed on, not how it is computed.
        KVRSearchPluginModel::GetPolygonRectText(&triangle, rect);
        EXPECT_EQ(rect, countQuery.queryItemValue("polygon", QUrl::FullyDecoded));
    }
}

TEST_F(PoiCaptureDialogTest, AFinishedCaptureSavesThePoisInsideThePolygonAndCloses)
{
    // "corner" lies inside the triangle's bounds but outside the triangle.
    ServePois({{"in, with comma", 116.02, 39.02}, {"corner", 116.08, 39.08}, {"say \"hi\"", 116.03, 39.01}});
    // Measured from the right angle, a point is inside while its two offsets add up to less than
    // 0.1. The offsets 0.02 + 0.02 and 0.03 + 0.01 both give 0.04 and are kept; 0.08 + 0.08 = 0.16
    // is not.
    FillIn();
    Capture();

    // The dialog is hidden but not yet deleted, so its table can still be read until the deferred
    // deletes run.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    QTableWidget* table = dialog->GetTable();
    ASSERT_EQ(2, table->rowCount());
    const QStringList gcj = Gcj02Location(116.02, 39.02, ' ').split(' ');
    QString wgs;
    KVRSearchPluginModel::GCJ02TextToWGS84(gcj.join(' '), wgs);
    EXPECT_EQ((QStringList{"in, with comma", "长安街", "010-1", gcj[0], gcj[1], wgs.section(' ', 0, 0), wgs.section(' ', 1, 1)}),
              RowTexts(table, 0));
    // The shift to GCJ02 and back meets the starting point again to six decimals.
    EXPECT_EQ(QStringLiteral("116.020000 39.020000"), wgs);
    EXPECT_EQ(QStringLiteral("say \"hi\""), table->item(1, 0)->text());
    EXPECT_EQ(QStringLiteral("2"), dialog->GetCountEdit()->text());
    EXPECT_EQ(QStringLiteral("当前进度为:100.00%"), dialog->GetProgressBar()->format());
    EXPECT_EQ((QList<QPair<QString, QString>>{{"提示", "数据抓取完毕"}}), Messages());
    // Each record is operation, status and target. In these tests status 01 follows a successful
    // save, 02 a failed one and 03 the closing of the dialog.
    EXPECT_EQ((QList<QStringList>{{"0082", "01", "csv"}, {"0082", "03", ""}}), records);

    QFile file(savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as raw bytes: UTF-8 without a byte order mark, a comma after the last column too,
    // and CRLF at the end.
    EXPECT_EQ(QStringLiteral("名称,地址,电话,高德经度,高德纬度,经度,纬度,\r\n").toUtf8(), file.readLine());
    file.close();
    // Reading the file back shows that quoting works: the comma in the first name and the quotes
    // in the second must not split or change a cell.
    KVRExcelEngine excel;
    ASSERT_TRUE(excel.OpenFile(savePath));
    QTableWidget readBack;
    ASSERT_TRUE(excel.ReadDataToTable(&readBack));
    // The header line is row 0 here, so row n of the dialog's table is row n + 1 of the file.
    ASSERT_EQ(3, readBack.rowCount());
    // Every line ends with a comma, which reads as one more empty column.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(RowTexts(table, row), RowTexts(&readBack, row + 1).mid(0, 7));
    excel.Close();

    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PoiCaptureDialogTest, ProgressGrowsByTheAreaShareOfEachSearchedRectangle)
{
    // The whole rectangle holds too many hits, each quarter 300; every POI lies outside.
    QString whole;
    KVRSearchPluginModel::GetPolygonRectText(&triangle, whole);
    // 1200 hits make the model split the rectangle into four, while 300 are few enough to fetch
    // page by page. The handler tells the whole rectangle from a quarter by its polygon text.
    server.AddHandler("GET", "/v3/place/polygon", [whole](const HttpRequest& request) {
        const bool isWhole = QueryOf(request.target).queryItemValue("polygon", QUrl::FullyDecoded) == whole;
        return CountAnswer(isWhole ? "1200" : "300");
    });
    const QList<Poi> outside{{"corner", 116.08, 39.08}};
    server.AddHandler("POST", "/v3/batch", [outside](const HttpRequest& request) { return PageAnswer(request, outside); });
    QStringList formats;
    // Slots run in the order they were connected, and the dialog's own comes first. The text read
    // here therefore already counts the rectangle just finished.
    QObject::connect(dialog->GetModel(), &KVRSearchPluginModel::SignalSearchPOIResult,
                     [this, &formats] { formats << dialog->GetProgressBar()->format(); });
    QStringList shownBefore;
    QObject::connect(dialog->GetModel(), &KVRSearchPluginModel::SignalBatchSearchProgress,
                     [this, &shownBefore] { shownBefore << dialog->GetProgressBar()->format(); });
    FillIn();
    Capture();

    ASSERT_FALSE(shownBefore.isEmpty());
    EXPECT_EQ(QStringLiteral("正在抓取，请稍候"), shownBefore.first());
    QStringList quarters;
    // The result signals arrive in the order in which SplitRectText lists the quarters, so index i
    // means the same rectangle in both lists.
    KVRSearchPluginModel::SplitRectText(whole, quarters);
    ASSERT_EQ(4, formats.size());
    double expected = 0.0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A quarter covers about 0.0025 of the 0.01 square degrees, so each step adds about 25
        // percent.
        expected += KVRSearchPluginModel::RectTextArea(quarters[i]) / dialog->GetCaptureArea() * 100.0;
        ASSERT_TRUE(formats[i].startsWith(QStringLiteral("当前进度为:")));
        // mid(6) drops the six characters of the prefix and chopped(1) the percent sign. The
        // tolerance grows from 0.005 after one share to 0.02 after four, which leaves room for
        // rounding to two decimals at each step.
        EXPECT_NEAR(expected, formats[i].mid(6).chopped(1).toDouble(), 0.005 * (i + 1));
    }
    // The quarters cover the searched rectangle, which is the triangle's bounds moved to GCJ02.
    EXPECT_NEAR(100.0, expected, 1.0);
    // The pages were fetched, but the only POI lies outside the triangle, so no row is added.
    EXPECT_EQ(0, dialog->GetTable()->rowCount());
    EXPECT_EQ(QStringLiteral("0"), dialog->GetCountEdit()->text());
}

TEST_F(PoiCaptureDialogTest, TheHelpButtonOpensOnlyWebAddresses)
{
    struct Case
    {
        QString url;
        QString scheme;
        int opened;
    };
    const Case cases[] = {
        {"http://help.example.com/poi", "http", 1},
        {"file:///etc/passwd", "file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The recorder watches the scheme of the case itself, so a file address that did get
        // opened would be counted.
        UrlOpenRecorder recorder(c.scheme);
        dialog->SetHelpUrl(c.url);
        emit dialog->GetHelpButton()->released();
        ASSERT_EQ(c.opened, recorder.Opened().size());
        if (c.opened) {
            EXPECT_EQ(QUrl(c.url), recorder.Opened().first());
        }
    }
}

TEST_F(PoiCaptureDialogTest, AFailedSaveKeepsTheTableAndANewPathSavesIt)
{
    ServePois({{"in", 116.02, 39.02}});
    // Nothing can be created below a regular file, not even by root.
    QFile blocker(folder.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    savePath = folder.filePath("blocker/poi.csv");
    FillIn();
    Capture();

    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // The dialog stays open after a failed save, so no closing record follows the 02.
    EXPECT_EQ((QList<QStringList>{{"0082", "02", ""}}), records);
    EXPECT_EQ((QList<QPair<QString, QString>>{{"提示", "数据结果保存失败，请更换保存目录再试。"}}), Messages());
    EXPECT_EQ(1, dialog->GetTable()->rowCount());
    // The table already holds the result, so a new search is locked while the path can still be
    // changed.
    EXPECT_FALSE(dialog->GetCaptureButton()->isEnabled());
    EXPECT_TRUE(dialog->GetSavePathButton()->isEnabled());

    prompts.Clear();
    savePath = folder.filePath("again.csv");
    // Choosing a path is enough to save the waiting table; the capture button is not used again.
    emit dialog->GetSavePathButton()->released();
    EXPECT_TRUE(QFile::exists(savePath));
    EXPECT_EQ((QList<QPair<QString, QString>>{{"提示", "数据抓取完毕"}}), Messages());
    EXPECT_EQ((QList<QStringList>{{"0082", "02", ""}, {"0082", "01", "csv"}, {"0082", "03", ""}}), records);
    // Still the one batch of the first attempt, so the second save wrote the table without
    // searching again.
    EXPECT_EQ(1, Requests("/v3/batch").size());
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PoiCaptureDialogTest, AKeyErrorShowsItsMessageAndClosesTheDialog)
{
    // The error answers the count query, the first request of a search, so no page batch is ever
    // sent.
    server.AddRoute("GET", "/v3/place/polygon",
                    JsonResponse(QJsonDocument(QJsonObject{{"status", "0"}, {"info", "INVALID_USER_KEY"}, {"infocode", "10001"}})));
    FillIn("bad");
    Capture();

    EXPECT_EQ((QList<QPair<QString, QString>>{{"注意", "key不正确或过期"}}), Messages());
    // Nothing was saved, so there is neither a 01 nor a 02 record, only the closing.
    EXPECT_EQ((QList<QStringList>{{"0082", "03", ""}}), records);
    EXPECT_TRUE(Requests("/v3/batch").isEmpty());
    EXPECT_FALSE(QFile::exists(savePath));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    // A second close, as from the title bar, records nothing more.
    dialog->close();
    EXPECT_EQ(1, records.size());
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PoiCaptureDialogTest, ClosingDuringAPageRequestHidesAtOnceAndDeletesAfterTheSearch)
{
    TestSupport::HttpRouteOptions slow;
    // The page answer takes 500 ms and the timer fires after 100 ms, so the close falls into the
    // wait for the page.
    slow.delayMs = 500;
    ServePois({{"in", 116.02, 39.02}}, "3", slow);
    bool visibleAfterClose = true;
    bool searchRunning = false;
    // Started before Capture, because Capture does not return until the search is over; the timer
    // fires inside that call.
    QTimer::singleShot(100, [&] {
        // A disabled capture button is the sign that the search is still running.
        searchRunning = !dialog.isNull() && !dialog->GetCaptureButton()->isEnabled();
        dialog->close();
        visibleAfterClose = dialog->isVisible();
    });
    FillIn();
    Capture();

    EXPECT_TRUE(searchRunning);
    EXPECT_FALSE(visibleAfterClose);
    // Deleted only once the search has returned into it.
    ASSERT_FALSE(dialog.isNull());
    // The answer that arrives after the close is dropped: no save record, no message and no file.
    EXPECT_EQ((QList<QStringList>{{"0082", "03", ""}}), records);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(QFile::exists(savePath));
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PoiCaptureDialogTest, TheOuterRingOfAPolygonWithAHoleDecides)
{
    const EKC::EKPoint3d outer[] = {{116.0, 39.0, 0.0}, {116.1, 39.0, 0.0}, {116.1, 39.1, 0.0}, {116.0, 39.1, 0.0},
                                    {116.0, 39.0, 0.0}};
    const EKC::EKPoint3d hole[] = {{116.04, 39.04, 0.0}, {116.06, 39.04, 0.0}, {116.06, 39.06, 0.0},
                                   {116.04, 39.06, 0.0}, {116.04, 39.04, 0.0}};
    EKC::EKGeoPolygon3D ringed;
    ringed.Make(outer, 5);
    ringed.AddSub(hole, 5);
    // The first POI is the centre of the hole and still counts as inside, because only the outer
    // ring is tested. The second lies east of the whole polygon.
    ServePois({{"in the hole", 116.05, 39.05}, {"outside", 116.2, 39.05}});
    // The dialog of the fixture is bound to the triangle, so this polygon needs its own. ringed is
    // a local variable, and the deferred deletes at the end remove the dialog before it goes out
    // of scope.
    QPointer<KVRCaptureaPOIDialog> capture = new KVRCaptureaPOIDialog(&engine, &ringed, &host);
    QStringList names;
    QObject::connect(capture->GetModel(), &KVRSearchPluginModel::SignalSearchPOIResult, [&] {
        for (int row = 0; row < capture->GetTable()->rowCount(); ++row)
            names << capture->GetTable()->item(row, 0)->text();
    });
    capture->GetKeyEdit()->setText("k");
    emit capture->GetSavePathButton()->released();
    emit capture->GetCaptureButton()->released();
    EXPECT_EQ(QStringList{"in the hole"}, names);
    RunDeferredDeletes();
    EXPECT_TRUE(capture.isNull());
}
