#pragma once

#include "tool/kvrresultdata.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QImage;
class QJsonDocument;

namespace KVR {

// Readers of the cloud servers' replies. The JSON readers take a key only when the document is
// an object holding it with a non-null value; otherwise their target stays as it was. They read
// a document that the caller parsed once (Parse) for all of them.
class KVRCloudReplyReader
{
public:
    enum NodeMode { NodeObject = 1, NodeArray = 2 };
    // What an answer of the user centre says.
    enum AccountAnswer {
        AnswerInvalid, // not JSON
        AnswerTaken,   // code 0, or not an object: whatever it carried was taken
        AnswerRefused  // another code
    };

    // Object mode appends one node holding only the "guid"; array mode appends one node for each
    // object element, in order.
    static void ReadNodes(const QJsonDocument& document, const QString& key, QList<KVRResultData>& nodes, NodeMode mode);
    static void ReadUser(const QJsonDocument& document, const QString& key, KVRCloudUserInfo& user);
    static void ReadStorage(const QJsonDocument& document, const QString& key, KVRCloudStorage& storage);
    // Appends one share for each element, in order.
    static void ReadShares(const QJsonDocument& document, const QString& key, QList<KVRShareInfo>& shares);
    // The key's value as text: integral numbers in decimal, fractions "0", strings unchanged,
    // booleans, arrays and objects empty.
    static void ReadText(const QJsonDocument& document, const QString& key, QString& text);

    // A reply body as UTF-8 text, parsed.
    static QJsonDocument Parse(const QByteArray& body);

    // The legacy login's answer: true when its text before the first "#" is "success" in any case.
    static bool IsLegacyLoginSuccess(const QByteArray& body);
    // The user centre's user id answer: "data" becomes the user id when the code is 0.
    static AccountAnswer ReadLoginUserId(const QByteArray& body, QString& userId);
    // The user centre's profile answer: the string fields of "data" go into the user.
    static AccountAnswer ReadLoginUserInfo(const QByteArray& body, KVRCloudUserInfo& user);
    // An image in any format Qt reads, refused when its header claims more than maxPixels pixels.
    static bool ReadImage(const QByteArray& body, QImage& image, qint64 maxPixels = qint64(8192) * 8192);
};

} // namespace KVR
