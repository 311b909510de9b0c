/*
 * Checks how replies from the cloud services are read into records. Bodies are parsed to a
 * QJsonDocument and passed to the Read functions of KVRCloudReplyReader, each with its own rules
 * for missing keys, nulls and wrong types. ParseReplyBody is tested on top of them, choosing by
 * operation which keys are read. Login answers and images are checked from the raw body. Fields
 * often start with a marker such as "old", so that a test can tell a field left alone from one
 * that was cleared.
 */
#include "tool/kvrcloudreplyreader.h"
#include "tool/kvrcloudservicetool.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Literals and table entries take this overload. Bodies assembled as QString take the next one,
// which converts them to UTF-8 first.
QJsonDocument Json(const char* utf8)
{
    return KVRCloudReplyReader::Parse(utf8);
}

QJsonDocument Json(const QString& text)
{
    return KVRCloudReplyReader::Parse(text.toUtf8());
}

QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG requires for each chunk, computed bit by bit with the reflected polynomial.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The cast to uchar prevents sign extension where char is signed. 100000 is 0x000186A0,
        // and its byte 0xA0 would otherwise flip the upper 24 bits of crc as well.
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width x height but which holds no pixel data.
QByteArray PngHeaderOnly(quint32 width, quint32 height)
{
    // The chunk type is part of the buffer because the CRC covers type and data together, while
    // the length field counts the 13 data bytes alone.
    QByteArray ihdr("IHDR");
    uchar fields[13] = {0};
    // PNG numbers are big-endian: width fills bytes 0 to 3 and height bytes 4 to 7. The last three
    // bytes stay 0 for compression, filter and interlace method.
    qToBigEndian(width, fields);
    qToBigEndian(height, fields + 4);
    fields[8] = 8;  // bit depth
    fields[9] = 2;  // RGB
    ihdr.append(reinterpret_cast<const char*>(fields), 13);
    uchar length[4];
    qToBigEndian(quint32(13), length);
    uchar crc[4];
    // The checksum has to be correct, so that a refusal cannot be put down to a damaged header.
    qToBigEndian(Crc32(ihdr), crc);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append(reinterpret_cast<const char*>(length), 4).append(ihdr).append(reinterpret_cast<const char*>(crc), 4);
    return png;
}

} // namespace

TEST(CloudReplyReader, TextValueRule)
{
    struct Case
    {
        const char* body;
        const char* expected; // the field starts as "old"
    };
    // Whole numbers become decimal text, even beyond 32 bits: 8589934592 is 2 to the power 33. A
    // fraction gives "0", and strings are kept as they are, so "01" does not lose its zero. A
    // boolean, array or object clears the field, whereas null, a missing key, a root that is no
    // object or an unreadable body leaves "old".
    const Case cases[] = {
        {R"({"k":1})", "1"},
        {R"({"k":1.0})", "1"},
        {R"({"k":-3})", "-3"},
        {R"({"k":1.5})", "0"},
        {R"({"k":1073741824})", "1073741824"},
        {R"({"k":8589934592})", "8589934592"},
        {R"({"k":"01"})", "01"},
        {R"({"k":"北京"})", "北京"},
        {R"({"k":true})", ""},
        {R"({"k":[1]})", ""},
        {R"({"k":{"a":1}})", ""},
        {R"({"k":null})", "old"},
        {R"({"other":1})", "old"},
        {R"([{"k":1}])", "old"},
        {"<html>k</html>", "old"},
        {"", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        QString text = "old";
        KVRCloudReplyReader::ReadText(Json(c.body), "k", text);
        EXPECT_EQ(text, Text(c.expected));
    }
}

TEST(CloudReplyReader, NodesInArrayMode)
{
    QList<KVRResultData> nodes;
    // The number 5 in the array is skipped, so three elements give two nodes. Keys missing from an
    // object leave type 0 and an empty name.
    KVRCloudReplyReader::ReadNodes(Json(R"({"datas":[{"guid":"a","nodeType":1,"nodeName":"x"}, 5, {"guid":"b"}]})"), "datas",
                                   nodes, KVRCloudReplyReader::NodeArray);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].guid, "a");
    EXPECT_EQ(nodes[0].nodeType, 1);
    EXPECT_EQ(nodes[0].nodeName, "x");
    EXPECT_EQ(nodes[1].guid, "b");
    EXPECT_EQ(nodes[1].nodeType, 0);
    EXPECT_TRUE(nodes[1].nodeName.isEmpty());

    // Nodes are appended to what the list held.
    KVRCloudReplyReader::ReadNodes(Json(R"({"datas":[{"guid":"c"}]})"), "datas", nodes, KVRCloudReplyReader::NodeArray);
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[2].guid, "c");

    // Array mode needs an array under the key. A null, a single object, a missing key or a root
    // array adds no node.
    for (const char* body : {R"({"datas":null})", R"({"datas":{"guid":"z"}})", R"({})", R"([1,2])"}) {
        SCOPED_TRACE(body);
        QList<KVRResultData> unchanged;
        KVRCloudReplyReader::ReadNodes(Json(body), "datas", unchanged, KVRCloudReplyReader::NodeArray);
        EXPECT_TRUE(unchanged.isEmpty());
    }
}

TEST(CloudReplyReader, NodeFieldConversions)
{
    struct Case
    {
        const char* json; // one node's keys
        // A pointer to member lets one table check many fields of KVRResultData.
        QString KVRResultData::*field;
        const char* expected;
    };
    // The number rules differ by field. featuretype turns 2.5 into "0", while linetype keeps 0.5
    // and childfoldercount is written with six significant digits, so 1234567 becomes
    // "1.23457e+06". These three come out empty when given as strings. iconscale and linewidth
    // work the other way round: a JSON number leaves them empty. The remark is read from the key
    // bhremark.
    const Case cases[] = {
        {R"("featuretype":2.5)", &KVRResultData::featureType, "0"},
        {R"("featuretype":2)", &KVRResultData::featureType, "2"},
        {R"("featuretype":"2")", &KVRResultData::featureType, ""},
        {R"("altitudemode":1)", &KVRResultData::altitudeMode, "1"},
        {R"("linetype":1)", &KVRResultData::lineType, "1"},
        {R"("linetype":0.5)", &KVRResultData::lineType, "0.5"},
        {R"("linetype":"1")", &KVRResultData::lineType, ""},
        {R"("childfoldercount":3)", &KVRResultData::childFolderCount, "3"},
        {R"("childfoldercount":1234567)", &KVRResultData::childFolderCount, "1.23457e+06"},
        {R"("iconscale":1)", &KVRResultData::iconScale, ""},
        {R"("iconscale":"1")", &KVRResultData::iconScale, "1"},
        {R"("textscale":"2")", &KVRResultData::textScale, "2"},
        {R"("bhremark":"说明")", &KVRResultData::remark, "说明"},
        {R"("points":"1,2,3")", &KVRResultData::points, "1,2,3"},
        {R"("linewidth":2)", &KVRResultData::lineWidth, ""},
        {R"("fontsize":"12")", &KVRResultData::fontSize, "12"},
        {R"("parentGuid":"p")", &KVRResultData::parentGuid, "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QList<KVRResultData> nodes;
        KVRCloudReplyReader::ReadNodes(Json(QStringLiteral("{\"datas\":[{%1}]}").arg(Text(c.json))), "datas", nodes,
                                       KVRCloudReplyReader::NodeArray);
        ASSERT_EQ(nodes.size(), 1);
        // Member access binds tighter than .*, so this reads the member of nodes[0] that c.field
        // points to.
        EXPECT_EQ(nodes[0].*c.field, Text(c.expected));
    }

    // nodeType accepts just whole numbers that fit an int. A string, a fraction, 1e12 or null
    // gives 0.
    for (const char* json : {R"("nodeType":"1")", R"("nodeType":1.5)", R"("nodeType":1e12)", R"("nodeType":null)"}) {
        SCOPED_TRACE(json);
        QList<KVRResultData> nodes;
        KVRCloudReplyReader::ReadNodes(Json(QStringLiteral("{\"datas\":[{%1}]}").arg(Text(json))), "datas", nodes,
                                       KVRCloudReplyReader::NodeArray);
        ASSERT_EQ(nodes.size(), 1);
        EXPECT_EQ(nodes[0].nodeType, 0);
    }
}

TEST(CloudReplyReader, NodeInObjectModeTakesOnlyTheGuid)
{
    QList<KVRResultData> nodes;
    // The object carries a name and a type as well, so the empty values checked below show that
    // they were skipped and not merely absent.
    KVRCloudReplyReader::ReadNodes(Json(R"({"rootNode":{"guid":"r","nodeName":"KVRRoot","nodeType":1}})"), "rootNode", nodes,
                                   KVRCloudReplyReader::NodeObject);
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].guid, "r");
    EXPECT_TRUE(nodes[0].nodeName.isEmpty());
    EXPECT_EQ(nodes[0].nodeType, 0);
}

TEST(CloudReplyReader, UserRecord)
{
    // The server writes missing text as the word null, here once and three times in a row, and
    // both spellings must leave the field alone. The two fractions differ: usedSpace 2.5 gives
    // "0", but invitationCodeUsedTimes keeps "1.5".
    const QString body = Text(R"({"userInfo":{"GUID":"u","phone":"138","username":"zs","name":"张三","email":"e",
        "headImage":"h","regiDate":"2020","industry":"GIS","invitationCode":"ic",
        "company":"null","address":"nullnullnull","totalSpace":1073741824,"usedSpace":2.5,
        "points":12,"invitationCodeUsedTimes":1.5}})");
    KVRCloudUserInfo user;
    user.company = "keep";
    user.address = "keep";
    KVRCloudReplyReader::ReadUser(Json(body), "userInfo", user);
    EXPECT_EQ(user.guid, "u");
    EXPECT_EQ(user.phone, "138");
    EXPECT_EQ(user.userName, "zs");
    EXPECT_EQ(user.name, Text("张三"));
    EXPECT_EQ(user.email, "e");
    EXPECT_EQ(user.headImage, "h");
    EXPECT_EQ(user.regiDate, "2020");
    EXPECT_EQ(user.industry, "GIS");
    EXPECT_EQ(user.invitationCode, "ic");
    EXPECT_EQ(user.company, "keep");
    EXPECT_EQ(user.address, "keep");
    EXPECT_EQ(user.totalSpace, "1073741824");
    EXPECT_EQ(user.usedSpace, "0");
    EXPECT_EQ(user.points, "12");
    EXPECT_EQ(user.invitationCodeUsedTimes, "1.5");

    // "Null" is a name, not the server's empty value; a number is no text.
    KVRCloudUserInfo other;
    // The old value shows that a phone sent as a number clears the field instead of leaving it.
    other.phone = "old";
    KVRCloudReplyReader::ReadUser(Json(R"({"userInfo":{"company":"Null","phone":138,"email":null}})"), "userInfo", other);
    EXPECT_EQ(other.company, "Null");
    EXPECT_TRUE(other.phone.isEmpty());
    EXPECT_TRUE(other.email.isEmpty());
}

TEST(CloudReplyReader, StorageFigures)
{
    KVRCloudStorage storage;
    // A used space of 0 is a real figure and must come out as "0", not as an empty text.
    KVRCloudReplyReader::ReadStorage(Json(R"({"storageinfo":{"totalSpace":1073741824,"usedSpace":0}})"), "storageinfo", storage);
    EXPECT_EQ(storage.totalSpace, "1073741824");
    EXPECT_EQ(storage.usedSpace, "0");

    // Here strings and null count as no figure at all, so both earlier values survive.
    KVRCloudStorage kept{"1", "2"};
    KVRCloudReplyReader::ReadStorage(Json(R"({"storageinfo":{"totalSpace":"5","usedSpace":null}})"), "storageinfo", kept);
    EXPECT_EQ(kept.totalSpace, "1");
    EXPECT_EQ(kept.usedSpace, "2");
}

TEST(CloudReplyReader, Shares)
{
    // Unlike ReadNodes, this keeps one entry per array element, usable or not. The bare 3 still
    // yields an empty share, and the 7 inside shareContent yields an empty node, so positions
    // match the reply. A shareContent that is an object instead of an array gives no nodes.
    const QString body = Text(R"({"datas":[
        {"shareInfo":{"shareCode":"c1","shareObjectType":1},
         "shareContent":[{"nodeName":"n","guid":"g","nodeType":4}, 7, {"nodeName":5}]},
        {"shareContent":[]},
        3,
        {"shareInfo":null,"shareContent":{"nodeName":"x"}}]})");
    QList<KVRShareInfo> shares;
    KVRCloudReplyReader::ReadShares(Json(body), "datas", shares);
    ASSERT_EQ(shares.size(), 4);
    EXPECT_EQ(shares[0].shareCode, "c1");
    EXPECT_EQ(shares[0].shareObjectType, "1");
    ASSERT_EQ(shares[0].shareContent.size(), 3);
    EXPECT_EQ(shares[0].shareContent[0].nodeName, "n");
    EXPECT_EQ(shares[0].shareContent[0].guid, "g");
    EXPECT_EQ(shares[0].shareContent[0].nodeType, 4);
    EXPECT_TRUE(shares[0].shareContent[1].guid.isEmpty());
    EXPECT_TRUE(shares[0].shareContent[2].nodeName.isEmpty());
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shares[i].shareCode.isEmpty());
        EXPECT_TRUE(shares[i].shareContent.isEmpty());
    }
}

TEST(CloudReplyReader, EnvelopeAndOperationKeys)
{
    struct Case
    {
        int operation;
        const char* body;
        const char* nodeId;
        const char* shareCode;
        const char* count;
        int nodes;
        int shares;
        const char* userGuid;
        const char* total;
    };
    // This body has a value for every key the table looks at, so an empty field means that the
    // operation did not ask for it.
    const char* full = R"({"resultCode":1,"resultMsg":"ok","rootNode":{"guid":"r"},"datas":[{"guid":"a"}],
        "nodeId":"n","shareCode":"s","count":12,"userInfo":{"GUID":"u"},"storageinfo":{"totalSpace":9}})";
    // Operation 0 takes nodeId from the root node's guid, whereas 2 takes it from the nodeId key.
    // Operation 10 reads datas as shares, and the other operations that read it take nodes. For 3,
    // 16 and -1 none of these fields is filled. The last row shows that missing keys leave empty
    // values.
    const Case cases[] = {
        {0, full, "r", "", "", 1, 0, "", ""},
        {1, full, "", "", "", 1, 0, "", ""},
        {2, full, "n", "", "", 0, 0, "", ""},
        {3, full, "", "", "", 0, 0, "", ""},
        {4, full, "", "s", "", 0, 0, "", ""},
        {6, full, "", "", "", 0, 0, "u", ""},
        {7, full, "", "", "", 1, 0, "", ""},
        {9, full, "", "", "", 0, 0, "", "9"},
        {10, full, "", "", "12", 0, 1, "", ""},
        {14, full, "", "", "", 1, 0, "", ""},
        {15, full, "", "", "", 1, 0, "", ""},
        {16, full, "", "", "", 0, 0, "", ""},
        {-1, full, "", "", "", 0, 0, "", ""},
        {0, R"({"resultCode":1})", "", "", "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        KVRServicesReturnedData record;
        KVRCloudServiceTool::ParseReplyBody(KVRServiceInterface(c.operation), c.body, record);
        // The result code is read for each operation in the table, even -1, and arrives as text
        // although the body holds a number.
        EXPECT_EQ(record.resultCode, "1");
        EXPECT_EQ(record.nodeId, Text(c.nodeId));
        EXPECT_EQ(record.shareCode, Text(c.shareCode));
        EXPECT_EQ(record.count, Text(c.count));
        EXPECT_EQ(record.nodes.size(), c.nodes);
        EXPECT_EQ(record.shares.size(), c.shares);
        EXPECT_EQ(record.user.guid, Text(c.userGuid));
        EXPECT_EQ(record.storage.totalSpace, Text(c.total));
    }

    // A document that is not an object leaves every field as it was.
    KVRServicesReturnedData record;
    record.resultCode = "old";
    // The array wraps an object with valid keys, but the reader must not look inside it.
    KVRCloudServiceTool::ParseReplyBody(KVRServiceInterface::GetChildNodeStruct, R"([{"resultCode":1,"datas":[]}])", record);
    EXPECT_EQ(record.resultCode, "old");
    EXPECT_TRUE(record.nodes.isEmpty());
}

TEST(CloudReplyReader, LegacyLoginAnswer)
{
    // What counts is the text before the first #, compared without regard to case. "SUCCESS#x"
    // passes, while "fail#success" and "#success" do not. Spaces are not trimmed, so "success "
    // fails.
    const struct
    {
        const char* body;
        bool success;
    } cases[] = {
        {"success", true}, {"SUCCESS#x", true}, {"Success#", true}, {"fail#success", false},
        {"", false},       {"success ", false}, {"#success", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(KVRCloudReplyReader::IsLegacyLoginSuccess(c.body), c.success);
    }
}

TEST(CloudReplyReader, UserCentreAnswers)
{
    // The login needs a numeric code of 0: the string "0" and a missing code are both refused. An
    // array is valid JSON and counts as taken, but gives no id, so AnswerTaken alone does not
    // prove that userId was set. The same goes for an id sent as a number.
    const struct
    {
        const char* body;
        KVRCloudReplyReader::AccountAnswer answer;
        const char* userId; // starts as "old"
    } ids[] = {
        {R"({"code":0,"data":"42"})", KVRCloudReplyReader::AnswerTaken, "42"},
        {R"({"code":0})", KVRCloudReplyReader::AnswerTaken, "old"},
        {R"({"code":0,"data":42})", KVRCloudReplyReader::AnswerTaken, "old"},
        {R"({"code":"0","data":"42"})", KVRCloudReplyReader::AnswerRefused, "old"},
        {R"({"data":"42"})", KVRCloudReplyReader::AnswerRefused, "old"},
        {R"({"code":401,"data":"42"})", KVRCloudReplyReader::AnswerRefused, "old"},
        {"[1,2]", KVRCloudReplyReader::AnswerTaken, "old"},
        {"<html/>", KVRCloudReplyReader::AnswerInvalid, "old"},
        {"", KVRCloudReplyReader::AnswerInvalid, "old"},
    };
    for (const auto& c : ids) {
        SCOPED_TRACE(c.body);
        QString userId = "old";
        EXPECT_EQ(KVRCloudReplyReader::ReadLoginUserId(c.body, userId), c.answer);
        EXPECT_EQ(userId, Text(c.userId));
    }

    // The code rule is looser here: a missing code or the string "7" is accepted, and a numeric
    // code other than 0 is refused. A province replaces the old address, and city and district are
    // then appended in that order, whatever their order in the JSON. Without a province the parts
    // join the old text, so "X" and "B" give "XB". The numeric city in the third row adds nothing,
    // which leaves "AC".
    const struct
    {
        const char* body;
        KVRCloudReplyReader::AccountAnswer answer;
        const char* address; // starts as "X"
        const char* name;    // starts empty
    } infos[] = {
        {R"({"code":0,"data":{"provinceName":"A","cityName":"B"}})", KVRCloudReplyReader::AnswerTaken, "AB", ""},
        {R"({"code":0,"data":{"cityName":"B"}})", KVRCloudReplyReader::AnswerTaken, "XB", ""},
        {R"({"code":0,"data":{"districtName":"C","provinceName":"A","cityName":5}})", KVRCloudReplyReader::AnswerTaken, "AC", ""},
        {R"({"data":{"loginName":"zs"}})", KVRCloudReplyReader::AnswerTaken, "X", "zs"},
        {R"({"code":"7","data":{"loginName":"zs"}})", KVRCloudReplyReader::AnswerTaken, "X", "zs"},
        {R"({"code":401})", KVRCloudReplyReader::AnswerRefused, "X", ""},
        {R"({"code":401,"data":{"loginName":"zs"}})", KVRCloudReplyReader::AnswerRefused, "X", ""},
        {R"(["x"])", KVRCloudReplyReader::AnswerTaken, "X", ""},
        {"{", KVRCloudReplyReader::AnswerInvalid, "X", ""},
    };
    for (const auto& c : infos) {
        SCOPED_TRACE(c.body);
        KVRCloudUserInfo user;
        user.address = "X";
        EXPECT_EQ(KVRCloudReplyReader::ReadLoginUserInfo(c.body, user), c.answer);
        EXPECT_EQ(user.address, Text(c.address));
        EXPECT_EQ(user.name, Text(c.name));
    }

    KVRCloudUserInfo user;
    // ASSERT is used because the field checks below mean nothing if the answer was not taken.
    ASSERT_EQ(KVRCloudReplyReader::ReadLoginUserInfo(
                  R"({"code":0,"data":{"loginName":"zs","photo":"p","mobile":"m","email":"e","orgName":"o"}})", user),
              KVRCloudReplyReader::AnswerTaken);
    EXPECT_EQ(user.name, "zs");
    EXPECT_EQ(user.headImage, "p");
    EXPECT_EQ(user.phone, "m");
    EXPECT_EQ(user.email, "e");
    EXPECT_EQ(user.company, "o");
}

TEST(CloudReplyReader, ImagesAreCheckedBeforeDecoding)
{
    QImage image;
    EXPECT_TRUE(KVRCloudReplyReader::ReadImage(Png(40, 30), image));
    EXPECT_EQ(image.size(), QSize(40, 30));

    // The header-only file claims ten thousand million pixels, about 40 GB at four bytes each, and
    // must be refused. The cut file keeps its first 60 bytes, so the 33 bytes of signature and
    // header are whole and its size is readable, but the image data is incomplete.
    const struct
    {
        const char* name;
        QByteArray body;
    } refused[] = {
        {"html", "<html><body>500</body></html>"},
        {"empty", QByteArray()},
        {"claims 100000 x 100000", PngHeaderOnly(100000, 100000)},
        {"cut", Png(40, 30).left(60)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // A refused body must leave the caller's image as it was, which the 2 x 2 size shows.
        QImage kept(2, 2, QImage::Format_RGB32);
        EXPECT_FALSE(KVRCloudReplyReader::ReadImage(c.body, kept));
        EXPECT_EQ(kept.size(), QSize(2, 2));
    }
}
