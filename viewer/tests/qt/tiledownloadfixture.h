// Tile sources of the managed download on the loopback server: an overlay and a base layer of
// Web Mercator tiles, each answered by a function of the test, and ".zrc" files pointing at them.
#pragma once

#include "downloadtaskfixture.h"

#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "zrcfixtures.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TileDownloadTest {

using DownloadTaskTest::kWorld;
using DownloadTaskTest::TileBytes;

// One tile of the download grid.
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey& other) const { return z == other.z && x == other.x && y == other.y; }
};

inline uint qHash(const TileKey& key, uint seed = 0)
{
    return ::qHash(key.z * 1000003 + key.x * 1009 + key.y, seed);
}

// Encoded picture bytes of a QImage.
inline QByteArray Encode(const QImage& image, const char* format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

inline TestSupport::HttpResponse Picture(const QByteArray& bytes)
{
    TestSupport::HttpResponse response;
    response.body = bytes;
    return response;
}

inline TestSupport::HttpResponse NotFound()
{
    return TestSupport::HttpResponse{404, {}, "no tile"};
}

// The tile a "/<layer>/vt/lyrs=s&hl=zh-CN&x=&y=&z=" request asks for.
inline TileKey RequestedTile(const QByteArray& target)
{
    static const QRegularExpression pattern("x=(\\d+)&y=(\\d+)&z=(\\d+)");
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(target));
    return TileKey{match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt()};
}

class TileDownloadTest : public ::testing::Test
{
protected:
    using Answer = std::function<TestSupport::HttpResponse(const TileKey&)>;

    TileDownloadTest() : server(Limits())
    {
        for (const char* layer : {"over", "base"}) {
            const QByteArray name(layer);
            server.AddHandler("GET", "/" + name + "/vt/", [this, name](const TestSupport::HttpRequest& request) {
                Answer answer;
                {
                    QMutexLocker lock(&mutex);
                    answer = answers.value(name);
                }
                return answer ? answer(RequestedTile(request.target)) : NotFound();
            });
        }
    }

    static TestSupport::LoopbackHttpServer::Limits Limits()
    {
        TestSupport::LoopbackHttpServer::Limits limits;
        limits.maxRequests = 100000;
        return limits;
    }

    void SetAnswer(const QByteArray& layer, Answer answer)
    {
        QMutexLocker lock(&mutex);
        answers[layer] = std::move(answer);
    }

    // The ".zrc" of a layer ("over" or "base") of the loopback server.
    QString LayerZrc(const QByteArray& layer)
    {
        ToolkitTestSupport::ZrcFields fields;
        fields.name = QString::fromLatin1(layer);
        fields.gridType = "WebMercatorWGS84";
        fields.dataType = "urlformat";
        fields.urlParamOrder = "X,Y,Z";
        fields.netPath = server.BaseUrl() + "/" + QString::fromLatin1(layer) + "/vt/lyrs=s&hl=zh-CN&x=%d&y=%d&z=%d";
        const QString path = appData.Path() + "/layers/" + fields.name + ".zrc";
        EXPECT_TRUE(ToolkitTestSupport::WriteZrc(path, fields));
        return path;
    }

    // A type-8 source on the server's "/tile/" and "/history/" routes.
    QString SystemZrc(const QString& name)
    {
        const QString path = appData.Path() + "/layers/" + name + ".zrc";
        EXPECT_TRUE(ToolkitTestSupport::WriteZrc(path, ToolkitTestSupport::SystemFields(server.BaseUrl())));
        return path;
    }

    // Requests of a layer's route, as tiles, in arrival order.
    QList<TileKey> Requested(const QByteArray& layer) const
    {
        QList<TileKey> tiles;
        for (const TestSupport::HttpRequest& request : server.Requests())
            if (request.path.startsWith("/" + layer + "/"))
                tiles.append(RequestedTile(request.target));
        return tiles;
    }

    // Vertices (Web Mercator metres) of the rectangle between the fractions of the world.
    static std::vector<EKC::EKPoint2d> Rectangle(double west, double north, double east, double south)
    {
        const auto x = [](double f) { return -kWorld + 2 * kWorld * f; };
        const auto y = [](double f) { return kWorld - 2 * kWorld * f; };
        return {{x(west), y(north)}, {x(east), y(north)}, {x(east), y(south)}, {x(west), y(south)}};
    }

    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer server;
    QMutex mutex;
    QMap<QByteArray, Answer> answers;
};

} // namespace TileDownloadTest
