// The batch geocoding dialog against a loopback AMap server: sheets read into the table, rows
// sent, the CSV written and summarised, closing during a batch, the help link.
#include "dialog/kvrmapgeocodedialog.h"
#include "model/kvrsearchpluginmodel.h"
#include "plugin/kvramapserviceplugintool.h"
#include "tool/kvronlinesettings.h"

#include "ekmath.h"

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "scriptedprompts.h"
#include "spreadsheetfixtures.h"
#include "urlopenrecorder.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// Lists the lookups bundled in one batch request, in the order they were sent, which is the row
// order the tests index by. A body that is not the expected JSON gives an empty list, so a size
// check catches it.
QStringList OpUrls(const HttpRequest& request)
{
    QStringList urls;
    for (const QJsonValue& op : QJsonDocument::fromJson(request.body).object().value("ops").toArray())
        urls << op.toObject().value("url").toString();
    return urls;
}

// Takes the query apart while it is still encoded and decodes the single value afterwards, so a
// comma or an ampersand inside an address does not cut it short. A missing item and an empty one
// both give an empty string; tell them apart with hasQueryItem().
QString UrlItem(const QString& url, const QString& name)
{
    return QUrlQuery(QUrl(url).query(QUrl::FullyEncoded)).queryItemValue(name, QUrl::FullyDecoded);
}

// Wraps the answer to one lookup. The status 200 here belongs to the lookup as a request, while
// the service reports its own success in the body: a key error also arrives with 200 outside and
// "0" inside.
QJsonObject Element(const QJsonObject& body)
{
    return QJsonObject{{"status", 200}, {"body", body}};
}

QJsonObject Ok()
{
    return QJsonObject{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"}};
}

// Geocoding: "人民路1号" and "和平路1号,3栋" are found, every other address is not.
// Reverse geocoding: the first position answers an address holding a comma and a quote, a
// position with latitude 50 gets the key error 10009, the others plain addresses.
HttpResponse BatchAnswer(const HttpRequest& request)
{
    // Gets one element for each lookup in the same order, since the answers carry nothing else
    // that ties them to their rows.
    QJsonArray answer;
    for (const QString& url : OpUrls(request)) {
        QJsonObject body = Ok();
        if (url.startsWith("/v3/geocode/geo?")) {
            const QString address = UrlItem(url, "address");
            // Left empty for an unknown address. Together with the OK status this means a miss,
            // which the dialog counts, and not an error, which ends the batch.
            QJsonArray geocodes;
            if (address == "人民路1号")
                geocodes << QJsonObject{{"location", "116.480881,39.989410"}};
            else if (address == "和平路1号,3栋")
                geocodes << QJsonObject{{"location", "117.201538,39.085294"}};
            body.insert("geocodes", geocodes);
        } else {
            const QStringList location = UrlItem(url, "location").split(',');
            // value(1) gives an empty string when there is no second part, so a malformed location
            // falls through to the plain address instead of reading past the list.
            if (location.value(1).startsWith("50")) {
                body = QJsonObject{{"status", "0"}, {"info", "USERKEY_PLAT_NOMATCH"}, {"infocode", "10009"}};
            } else {
                // The answer is still empty just for the first lookup of a request, so the place
                // in the batch picks the address with the quotes. Later ones carry the longitude
                // that was sent: "121.47,31.23" gives "地址121.47", which lets a test see which
                // coordinates reached the server.
                const QString address = answer.isEmpty() ? QStringLiteral("北京市东城区\"故宫\",午门")
                                                         : QStringLiteral("地址") + location.value(0);
                const QJsonObject component{{"city", "某市"}, {"province", "某省"}, {"township", "某街道"}};
                body.insert("regeocode", QJsonObject{{"formatted_address", address}, {"addressComponent", component}});
            }
        }
        answer << Element(body);
    }
    HttpResponse response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    response.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return response;
}

// Runs the conversion of the search model, so the expected CSV follows that code instead of
// repeating its digits. Input and output hold the two numbers separated by a space.
QString Wgs84Text(const QString& gcj02)
{
    QString wgs84;
    KVRSearchPluginModel::GCJ02TextToWGS84(gcj02, wgs84);
    return wgs84;
}

// The combo box that follows the label in its row.
QComboBox* Choice(QWidget* dialog, const QString& label)
{
    for (QLabel* candidate : dialog->findChildren<QLabel*>()) {
        if (candidate->text() != label)
            continue;
        for (QHBoxLayout* row : dialog->findChildren<QHBoxLayout*>()) {
            // indexOf() is -1 for rows that do not hold the label, and the second check keeps a
            // label at the end of a row from reading past it. With the label at 0, the widget at 1
            // is taken; if that is not a combo box the result is null.
            const int index = row->indexOf(candidate);
            if (index >= 0 && index + 1 < row->count())
                return qobject_cast<QComboBox*>(row->itemAt(index + 1)->widget());
        }
    }
    return nullptr;
}

// Picks an entry by its text, as a user would. It returns void because the fatal assertions need
// that, and they leave just this helper: the calling test goes on after a failure here.
void Choose(QWidget* dialog, const QString& label, const QString& item)
{
    QComboBox* combo = Choice(dialog, label);
    ASSERT_NE(combo, nullptr) << label.toStdString();
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    combo->setCurrentIndex(index);
}

// Takes the first line edit that is enabled, so a disabled one is passed over. An enabled edit
// added ahead of the key field would be returned in its place.
QLineEdit* KeyEdit(QWidget* dialog)
{
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (edit->isEnabled())
            return edit;
    return nullptr;
}

class MapGeocodeDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        KVROnlineSettings::SetValueForTest("AMap/BaseUrl", m_server.BaseUrl() + "/");
        // This is a static setting that outlives the fixture. Zero removes the wait between
        // batches, and TearDown() puts 100 back.
        KVRAMapServicePluginTool::SetBatchPauseMsForTest(0);
        m_server.AddHandler("POST", "/v3/batch", BatchAnswer);
        // Reads the members when a prompt comes up, so a test has to set the path or answer before
        // it clicks the button that leads to the prompt.
        m_prompts.SetReply([this](const KVRPromptRequest& request) -> QVariant {
            switch (request.kind) {
            case KVRPromptRequest::OpenFile:
                return m_openPath;
            case KVRPromptRequest::SaveFile:
                // An invalid variant stands for a cancelled save dialog, so a test that leaves
                // m_savePath empty cancels without further setup.
                return m_savePath.isEmpty() ? QVariant() : QVariant(m_savePath);
            case KVRPromptRequest::Question:
                return m_closeAnswer;
            default:
                return QVariant();
            }
        });
    }
    void TearDown() override
    {
        KVRAMapServicePluginTool::SetBatchPauseMsForTest(100);
        KVROnlineSettings::Reload();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the bytes as given, so a caller controls line ends and quoting. The file is closed
    // when the QFile goes out of scope and is complete before anyone uses the path. The check is
    // not fatal because a fatal one needs a void function.
    QString WriteSheet(const QString& name, const QByteArray& csv)
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv);
        return file.fileName();
    }

    // A shown dialog of the type with the sheet read and the key typed.
    KVRMapGeocodeDialog* OpenDialog(int type, const QString& sheet)
    {
        // Allocated on the heap because the dialog deletes itself when closed. A test that leaves
        // it open relies on m_parent to delete it.
        auto* dialog = new KVRMapGeocodeDialog(&m_parent);
        dialog->SetDialogType(type);
        dialog->show();
        // Must be set before the click below, which opens the file prompt and reads the sheet
        // before it returns.
        m_openPath = sheet;
        FindButton(dialog, "...")->click();
        KeyEdit(dialog)->setText("K");
        return dialog;
    }

    // Address lookup of the three-row sheet, city box at "无", address in column 2.
    KVRMapGeocodeDialog* AddressDialog()
    {
        // The quotes keep the comma of the second address inside one cell. BatchAnswer knows the
        // first two addresses and not the third, so a full run ends with two hits and one miss.
        const QString sheet = WriteSheet("addresses.csv", "城市,地址\r\n北京,人民路1号\r\n天津,\"和平路1号,3栋\"\r\n"
                                                          "北京,无此地\r\n");
        KVRMapGeocodeDialog* dialog = OpenDialog(0, sheet);
        // Row numbers count from the top of the sheet including the header, so the data begins at
        // row 2.
        Choose(dialog, "开始行", "第2行");
        Choose(dialog, "详细地址列", "第2列");
        return dialog;
    }

    // Gives an empty array when the file cannot be opened, so a result that was not written shows
    // up as a failed comparison.
    QByteArray ReadFile(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    TestSupport::LoopbackHttpServer m_server;
    ScriptedPrompts m_prompts;
    // Declared after the server and the prompts and therefore destroyed before them: dialogs still
    // open go down with this parent while both are alive.
    QWidget m_parent;
    QString m_openPath;
    QString m_savePath;
    QVariant m_closeAnswer;
};

} // namespace

TEST_F(MapGeocodeDialog, AddressLookupWritesPositionsAndCountsTheMisses)
{
    QPointer<KVRMapGeocodeDialog> dialog = AddressDialog();
    EXPECT_EQ(Choice(dialog, "城市列")->currentText(), "无");
    m_savePath = Path("result.csv");
    QSignalSpy records(dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
    // Drops the file prompt from opening the sheet, so that what follows concerns the query alone.
    m_prompts.Clear();
    // click() returns when the whole batch is finished and the file is written, so the checks
    // below need no waiting.
    FindButton(dialog, "查询")->click();

    ASSERT_EQ(m_server.RequestCount(), 1);
    const QStringList urls = OpUrls(m_server.Requests().first());
    ASSERT_EQ(urls.size(), 3);
    for (const QString& url : urls) {
        // Checked apart from the value, because UrlItem() would also give an empty string if the
        // city were left out altogether.
        EXPECT_TRUE(QUrlQuery(QUrl(url)).hasQueryItem("city")) << url.toStdString();
        EXPECT_EQ(UrlItem(url, "city"), "") << url.toStdString();
        EXPECT_EQ(UrlItem(url, "key"), "K");
    }
    EXPECT_EQ(UrlItem(urls[1], "address"), "和平路1号,3栋");

    // Both positions go through the conversion, as the file lists the GCJ02 values followed by the
    // WGS84 ones. The address is sent with its comma but written without it, as "和平路1号3栋". The
    // miss keeps its number and address and leaves the four coordinate fields empty.
    const QStringList first = Wgs84Text("116.480881 39.989410").split(' ');
    const QStringList second = Wgs84Text("117.201538 39.085294").split(' ');
    const QString expected = "序号,城市,详细地址,高德经度,高德纬度,经度,纬度\r\n"
                             "1,,人民路1号,116.480881,39.989410," + first[0] + "," + first[1] + "\r\n"
                             "2,,和平路1号3栋,117.201538,39.085294," + second[0] + "," + second[1] + "\r\n"
                             "3,,无此地,,,,\r\n";
    EXPECT_EQ(QString::fromUtf8(ReadFile(m_savePath)), expected);
    EXPECT_EQ(m_prompts.MessageTexts(), QStringList{"搜索结束。总共搜索到 2 条记录，未搜索到 1 条记录。"});
    EXPECT_EQ(m_prompts.Requests().last().title, "注意");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], (QList<QVariant>{"0096", "", ""}));

    auto* progress = dialog->findChild<QProgressBar*>();
    EXPECT_FALSE(progress->isHidden());
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_EQ(progress->value(), 3);
    EXPECT_EQ(progress->format(), "进度：%v/%m");
    EXPECT_TRUE(FindButton(dialog, "查询")->isEnabled());
    EXPECT_TRUE(FindButton(dialog, "...")->isEnabled());
}

TEST_F(MapGeocodeDialog, CoordinateLookupSendsGcj02AndRepeatsTheInput)
{
    const QString sheet = WriteSheet("points.csv", "经度,纬度\r\n116.397128,39.916527\r\n121.47,31.23\r\n");
    struct Case
    {
        const char* type;
        QStringList sent;
    };
    QStringList converted;
    for (const auto& point : {std::make_pair(116.397128, 39.916527), std::make_pair(121.47, 31.23)}) {
        double lon = 0.0;
        double lat = 0.0;
        EKC::EKMath::WGS84ToGCJ02(point.first, point.second, lon, lat);
        converted << QString::number(lon, 'f', 6) + "," + QString::number(lat, 'f', 6);
    }
    // The expected values come from the same kind of conversion the dialog is tested for. This
    // fixed prefix makes sure it really moved the point: 116.397128 has to become 116.40337 and
    // some more digits.
    ASSERT_TRUE(converted[0].startsWith("116.40337")) << converted[0].toStdString();
    // WGS84 input is converted and sent with six decimals. GCJ02 input is sent as it stands in the
    // sheet, so 121.47 is not padded to 121.470000.
    const Case cases[] = {
        {"WGS84", converted},
        {"GCJ02", {"116.397128,39.916527", "121.47,31.23"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The server lives as long as the test, so the count of one below holds for the second
        // type only if the first request is forgotten.
        m_server.ClearRequests();
        KVRMapGeocodeDialog* dialog = OpenDialog(1, sheet);
        Choose(dialog, "开始行", "第2行");
        Choose(dialog, "经度列", "第1列");
        Choose(dialog, "纬度列", "第2列");
        Choose(dialog, "坐标类型", c.type);
        // One file for each type, so the result of the first round cannot pass for that of the
        // second.
        m_savePath = Path(QString("regeo-%1.csv").arg(c.type));
        QSignalSpy records(dialog, &KVRBaseDialog::SignalRecordUserOperation);
        m_prompts.Clear();
        FindButton(dialog, "查询")->click();

        ASSERT_EQ(m_server.RequestCount(), 1);
        QStringList sent;
        for (const QString& url : OpUrls(m_server.Requests().first())) {
            EXPECT_TRUE(url.startsWith("/v3/geocode/regeo?")) << url.toStdString();
            sent << UrlItem(url, "location");
        }
        EXPECT_EQ(sent, c.sent);
        // The coordinate columns repeat the sheet even when converted values were sent; the second
        // address, built from the longitude the server received, shows the difference. The first
        // address holds a comma and quotes, so it must be enclosed in quotes with its own quotes
        // doubled.
        EXPECT_EQ(QString::fromUtf8(ReadFile(m_savePath)),
                  "序号,经度,纬度,地址,街道,城市,省份\r\n"
                  "1,116.397128,39.916527,\"北京市东城区\"\"故宫\"\",午门\",某街道,某市,某省\r\n"
                  "2,121.47,31.23,地址" + c.sent[1].section(',', 0, 0) + ",某街道,某市,某省\r\n");
        EXPECT_EQ(m_prompts.MessageTexts(), QStringList{"搜索结束。总共搜索到 2 条记录，未搜索到 0 条记录。"});
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].at(0), "0097");
        dialog->close();
    }
}

TEST_F(MapGeocodeDialog, KeyErrorOnTheThirdRowEndsTheFileWithItsMessage)
{
    // No header here, so the query starts at row 1. The latitude 50.3 of the third row is what
    // makes BatchAnswer return the key error.
    const QString sheet = WriteSheet("points.csv", "116.1,39.1\r\n116.2,39.2\r\n116.3,50.3\r\n116.4,39.4\r\n116.5,39.5\r\n");
    KVRMapGeocodeDialog* dialog = OpenDialog(1, sheet);
    Choose(dialog, "开始行", "第1行");
    Choose(dialog, "经度列", "第1列");
    Choose(dialog, "纬度列", "第2列");
    Choose(dialog, "坐标类型", "GCJ02");
    m_savePath = Path("regeo.csv");
    m_prompts.Clear();
    FindButton(dialog, "查询")->click();

    const QList<QByteArray> lines = ReadFile(m_savePath).split('\n');
    // Rows 1 and 2 keep their results, row 3 is written with its four address fields empty, and
    // rows 4 and 5 are left out. The lines still end in a carriage return, which is why row 3 is
    // compared by its beginning.
    ASSERT_EQ(lines.size(), 5); // header, three rows, the empty rest after the last line end
    EXPECT_TRUE(lines[3].startsWith("3,116.3,50.3,,,,")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].isEmpty());
    // The error text takes the place of the usual summary; a second message would fail this
    // comparison.
    EXPECT_EQ(m_prompts.MessageTexts(), QStringList{"当前KEY类型非\"WEB服务\""});
    EXPECT_EQ(m_prompts.Requests().last().title, "注意");
}

TEST_F(MapGeocodeDialog, TheLastStartRowSendsOneRowAndAnUnwritableFileIsReported)
{
    KVRMapGeocodeDialog* dialog = AddressDialog();
    Choose(dialog, "开始行", "第4行");
    // The folder does not exist, so the file cannot be created. The request is sent all the same,
    // and the failure is reported instead of the summary.
    m_savePath = Path("missing-folder/result.csv");
    m_prompts.Clear();
    FindButton(dialog, "查询")->click();

    ASSERT_EQ(m_server.RequestCount(), 1);
    const QStringList urls = OpUrls(m_server.Requests().first());
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(UrlItem(urls[0], "address"), "无此地");
    // The progress range covers the rows from the start row on: row 4 is the last of the sheet,
    // which leaves one.
    EXPECT_EQ(dialog->findChild<QProgressBar*>()->maximum(), 1);
    EXPECT_EQ(m_prompts.MessageTexts(), QStringList{"批量查询保存失败！"});
    EXPECT_EQ(m_prompts.Requests().last().title, "注意");
    EXPECT_FALSE(QFile::exists(m_savePath));
    EXPECT_TRUE(FindButton(dialog, "查询")->isEnabled());
}

TEST_F(MapGeocodeDialog, MissingChoicesStopTheQueryAndACancelledSaveStillPostsTheRecord)
{
    const QString sheet = WriteSheet("sheet.csv", "a,b\r\nc,d\r\n");
    struct Case
    {
        const char* name;
        int type;
        std::function<void(QWidget*)> choose;
        const char* message; // empty: the checks pass and the save dialog is cancelled
    };
    // The cases follow the order of the checks. OpenDialog() has typed a key, so doing nothing
    // gets as far as the start row, and choosing the row gets as far as the column. The last two
    // pass all checks and meet the save prompt, which is cancelled because m_savePath is not set
    // in this test.
    const Case cases[] = {
        {"no key", 0, [](QWidget* d) { KeyEdit(d)->clear(); }, "请输入地图KEY"},
        {"no start row", 0, [](QWidget*) {}, "请选择开始行"},
        {"no address column", 0, [](QWidget* d) { Choose(d, "开始行", "第1行"); }, "请选择详细地址列"},
        {"no latitude column", 1,
         [](QWidget* d) {
             Choose(d, "开始行", "第1行");
             Choose(d, "经度列", "第1列");
         },
         "请选择经纬度列"},
        {"address save cancelled", 0,
         [](QWidget* d) {
             Choose(d, "开始行", "第1行");
             Choose(d, "详细地址列", "第1列");
         },
         ""},
        {"coordinate save cancelled", 1,
         [](QWidget* d) {
             Choose(d, "开始行", "第2行");
             Choose(d, "经度列", "第1列");
             Choose(d, "纬度列", "第2列");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<KVRMapGeocodeDialog> dialog = OpenDialog(c.type, sheet);
        c.choose(dialog);
        QSignalSpy records(dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
        m_prompts.Clear();
        FindButton(dialog, "查询")->click();

        // Looks at the first character, so a case without a message takes the other branch.
        if (*c.message) {
            EXPECT_EQ(m_prompts.MessageTexts(), QStringList{c.message});
            EXPECT_EQ(m_prompts.Requests().first().title, "注意！");
            EXPECT_EQ(records.size(), 0);
        } else {
            ASSERT_EQ(m_prompts.Requests().size(), 1);
            EXPECT_EQ(m_prompts.Requests()[0].kind, KVRPromptRequest::SaveFile);
            EXPECT_EQ(m_prompts.Requests()[0].title, "保存查询结果的路径");
            EXPECT_EQ(m_prompts.Requests()[0].filter, "(*.csv)");
            // The operation is recorded once the choices are complete, before it is known whether
            // a path will be picked, so a cancelled save still counts. A query stopped by a
            // missing choice leaves no record.
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records[0], (QList<QVariant>{c.type == 0 ? "0096" : "0097", "", ""}));
        }
        EXPECT_EQ(m_server.RequestCount(), 0);
        EXPECT_TRUE(FindButton(dialog, "查询")->isEnabled());

        // Without a batch the dialog closes without asking.
        m_prompts.Clear();
        dialog->close();
        // Closing only schedules the deletion. It has to be carried out here before the QPointer
        // can show that the dialog is gone.
        RunDeferredDeletes();
        EXPECT_TRUE(m_prompts.Requests().isEmpty());
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(MapGeocodeDialog, ClosingDuringABatchEitherCancelsItOrFinishesItHidden)
{
    struct Case
    {
        const char* answer;
        bool written;
    };
    const Case cases[] = {{"稍后退出", true}, {"继续退出", false}};
    TestSupport::HttpRouteOptions slow;
    // The answer must still be pending when the timer closes the dialog after 100 ms.
    slow.delayMs = 500;
    m_server.AddHandler("POST", "/v3/batch", BatchAnswer, slow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_server.ClearRequests();
        QPointer<KVRMapGeocodeDialog> dialog = AddressDialog();
        // Each answer gets its own file name. Otherwise the file written in the first round would
        // make the second look as if it had been saved too.
        m_savePath = Path(QString("closed-%1.csv").arg(c.written));
        m_closeAnswer = QString::fromUtf8(c.answer);
        QSignalSpy records(dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
        bool hiddenAtOnce = false;
        // Runs while the click below is still waiting for the server. The visibility is noted
        // right after close(), since checking it after the batch could not tell hiding at once
        // from hiding at the end.
        QTimer::singleShot(100, dialog.data(), [&] {
            dialog->close();
            hiddenAtOnce = dialog->isHidden();
        });
        m_prompts.Clear();
        FindButton(dialog, "查询")->click();

        EXPECT_TRUE(hiddenAtOnce);
        ASSERT_FALSE(dialog.isNull()); // deleted only once the call has returned
        // The query is still on the call stack when close() runs, so the dialog may be deleted
        // only after click() has returned.
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
        const QStringList questions{"当前正在批量查询，确定退出？"};
        ASSERT_GE(m_prompts.Requests().size(), 2);
        // Request 0 is the prompt for the save path, request 1 the question asked by close().
        EXPECT_EQ(m_prompts.Requests()[1].buttons, (QStringList{"继续退出", "稍后退出"}));
        EXPECT_EQ(records.size(), 1);
        // The request was already sent when the dialog closed, so there is one with either answer.
        // The answer decides what follows: "稍后退出" lets the hidden dialog write the file and show
        // the summary, "继续退出" drops the result without a file or further message.
        EXPECT_EQ(m_server.RequestCount(), 1);
        if (c.written) {
            EXPECT_EQ(m_prompts.MessageTexts(),
                      (QStringList{questions[0], "搜索结束。总共搜索到 2 条记录，未搜索到 1 条记录。"}));
            EXPECT_TRUE(ReadFile(m_savePath).startsWith("序号,城市,详细地址"));
        } else {
            EXPECT_EQ(m_prompts.MessageTexts(), questions);
            EXPECT_FALSE(QFile::exists(m_savePath));
        }
    }
}

TEST_F(MapGeocodeDialog, ReadsSpreadsheetsIntoTheTableAndTheChoices)
{
    const QList<QStringList> grid{{"城市", "地址", "备注"}, {"北京", "人民路1号", "x"}};
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsWithXlwt(Path("sheet.xls"), grid, 1, 1));
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsxGrid(Path("sheet.xlsx"), grid, 1, 1));
    // Has the right extension but plain text inside, so the choice of file is accepted and the
    // reading itself has to fail.
    WriteSheet("broken.xlsx", "not a zip package");
    struct Case
    {
        const char* file;
        bool read;
    };
    for (const Case& c : {Case{"sheet.xls", true}, Case{"sheet.xlsx", true}, Case{"broken.xlsx", false}}) {
        SCOPED_TRACE(c.file);
        m_prompts.Clear();
        KVRMapGeocodeDialog* dialog = OpenDialog(0, Path(c.file));
        ASSERT_GE(m_prompts.Requests().size(), 1);
        EXPECT_EQ(m_prompts.Requests()[0].title, "打开");
        EXPECT_EQ(m_prompts.Requests()[0].filter, "Excel Files(*.xls *.xlsx *.csv)");
        auto* progress = dialog->findChild<QProgressBar*>();
        if (c.read) {
            EXPECT_TRUE(m_prompts.MessageTexts().isEmpty());
            // The table shows the whole sheet with its header row, which is why the user has to
            // choose a start row.
            EXPECT_EQ(SpreadsheetFixtures::TableTexts(*dialog->findChild<QTableWidget*>()), grid);
            EXPECT_EQ(progress->format(), "Excel文件读取完成");
            const QStringList columns{"第1列", "第2列", "第3列"};
            for (const char* label : {"经度列", "纬度列", "详细地址列"}) {
                QComboBox* combo = Choice(dialog, label);
                QStringList items;
                for (int i = 0; i < combo->count(); ++i) {
                    items << combo->itemText(i);
                    // The item data is the column number counted from 1, so "第1列" carries 1 and
                    // not the index 0.
                    EXPECT_EQ(combo->itemData(i).toInt(), i + 1);
                }
                EXPECT_EQ(items, columns) << label;
                // Nothing is chosen in advance, so a query without a choice runs into the messages
                // tested above.
                EXPECT_EQ(combo->currentIndex(), -1) << label;
            }
            QComboBox* city = Choice(dialog, "城市列");
            // Three columns plus "无". That entry is preselected and carries no data, which sets it
            // apart from a real column and makes the city optional.
            EXPECT_EQ(city->count(), 4);
            EXPECT_EQ(city->currentText(), "无");
            EXPECT_FALSE(city->currentData().isValid());
            QComboBox* start = Choice(dialog, "开始行");
            EXPECT_EQ(start->count(), 2);
            EXPECT_EQ(start->itemText(1), "第2行");
            EXPECT_EQ(start->currentIndex(), -1);
        } else {
            EXPECT_EQ(m_prompts.MessageTexts(), QStringList{"打开Excel失败，请确认是否正确安装Microsoft Office！"});
            EXPECT_EQ(m_prompts.Requests().last().buttons, QStringList{"确定"});
            // After a failed read the progress text stays at the reading stage, since the finished
            // text belongs to a successful read.
            EXPECT_EQ(progress->format(), "正在读取Excel文件，请稍候");
        }
        dialog->close();
    }
}

TEST_F(MapGeocodeDialog, TypesShowTheirOwnChoices)
{
    struct Case
    {
        int type;
        const char* title;
        QStringList shown;
        QStringList hidden;
    };
    const Case cases[] = {
        {0, "批量地址查询", {"城市列", "详细地址列"}, {"经度列", "纬度列", "坐标类型"}},
        {1, "批量坐标查询", {"经度列", "纬度列", "坐标类型"}, {"城市列", "详细地址列"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // On the stack although the dialog deletes itself on close. This works because it is not
        // closed here; a close() would end in deleting a local object.
        KVRMapGeocodeDialog dialog(&m_parent);
        dialog.SetDialogType(c.type);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.GetDialogType(), c.type);
        EXPECT_EQ(dialog.size(), QSize(850, 430));
        EXPECT_FALSE(dialog.isModal());
        EXPECT_TRUE(dialog.testAttribute(Qt::WA_DeleteOnClose));
        // The dialog is not shown, so isVisible() would be false for all of its children.
        // isHidden() tells which of them were hidden themselves.
        for (const QString& label : c.shown)
            EXPECT_FALSE(Choice(&dialog, label)->isHidden()) << label.toStdString();
        for (const QString& label : c.hidden)
            EXPECT_TRUE(Choice(&dialog, label)->isHidden()) << label.toStdString();
        // Choice() returns the combo box alone, so the labels are checked separately; a label left
        // standing without its box would otherwise go unnoticed.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (c.hidden.contains(label->text())) {
                EXPECT_TRUE(label->isHidden()) << label->text().toStdString();
            }
        }
        QComboBox* service = Choice(&dialog, "服务");
        EXPECT_EQ(service->currentText(), "高德");
        EXPECT_EQ(service->currentData().toInt(), 3);
    }
}

TEST_F(MapGeocodeDialog, HelpOpensOnlyWebAddresses)
{
    struct Case
    {
        const char* url;
        int https;
    };
    for (const Case& c : {Case{"https://help.example/geocode.html", 1}, Case{"file:///tmp/help.html", 0}}) {
        SCOPED_TRACE(c.url);
        UrlOpenRecorder https("https");
        UrlOpenRecorder file("file");
        KVRMapGeocodeDialog dialog(&m_parent);
        dialog.SetHelpUrl(c.url);
        // The setter keeps a file address unchanged as well. The scheme is judged when the button
        // is clicked, so GetHelpUrl() says nothing about whether the address will open.
        EXPECT_EQ(dialog.GetHelpUrl(), c.url);
        FindButton(&dialog, "使用说明")->click();
        EXPECT_EQ(https.Opened().size(), c.https);
        if (c.https) {
            EXPECT_EQ(https.Opened().first(), QUrl(c.url));
        }
        EXPECT_TRUE(file.Opened().isEmpty());
    }
}
