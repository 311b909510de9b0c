/*
 * Builds source definitions and the tile server replies that go with them. A field set from
 * XyzFields or SystemFields becomes encoded XML in ZrcDocument, which WriteZrc stores. On the
 * server side each tile's colour is computed from its numbers, so a test can call TileColour with
 * the same numbers and tell which tile it received.
 */
#include "zrcfixtures.h"

#include <QBuffer>
#include <QImage>
#include <QTextCodec>
#include <QUrlQuery>

#include "testfiles.h"

namespace ToolkitTestSupport {

ZrcFields XyzFields(const QString& baseUrl)
{
    ZrcFields fields;
    // The placeholders stand in the order x, y, z, matching the default urlParamOrder of "X,Y,Z".
    fields.netPath = baseUrl + "/vt?x=%d&y=%d&z=%d";
    return fields;
}

ZrcFields SystemFields(const QString& baseUrl, const QString& fileExt)
{
    ZrcFields fields;
    fields.gridType = "8";
    fields.dataType = "";
    fields.netPath = baseUrl;
    fields.fileExt = fileExt;
    return fields;
}

// Only the two paths are escaped, as they may hold "&", which becomes "&amp;" in the XML. The
// other fields and extraElements go in raw and must already be valid XML text. The multi-argument
// arg() fills its places in one pass, so a "%" sequence inside a value is not replaced again. It
// takes at most nine strings, hence the second template for the range.
QByteArray ZrcDocument(const ZrcFields& f)
{
    const QString text = QString("<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<DataDefine>\n"
                                 "<Version>0</Version>\n<Name>%1</Name>\n<GeoGridType>%2</GeoGridType>\n"
                                 "<SampleSize>%3</SampleSize>\n<DataVersion></DataVersion>\n<DataType>%4</DataType>\n"
                                 "<TileRowDir>%5</TileRowDir>\n<LocalPath>%6</LocalPath>\n"
                                 "<UrlParamOrder>%7</UrlParamOrder>\n<NetPath>%8</NetPath>\n<FileExt>%9</FileExt>\n")
                             .arg(f.name, f.gridType, f.sampleSize, f.dataType, f.tileRowDir, f.localPath.toHtmlEscaped(),
                                  f.urlParamOrder, f.netPath.toHtmlEscaped(), f.fileExt) +
                         f.extraElements +
                         QString("<Range>\n<West>%1</West>\n<East>%2</East>\n<South>%3</South>\n<North>%4</North>\n"
                                 "<LevelBegin>%5</LevelBegin>\n<LevelEnd>%6</LevelEnd>\n</Range>\n</DataDefine>\n")
                             .arg(f.west, f.east, f.south, f.north, f.levelBegin, f.levelEnd);
    // The bytes must match the encoding named in the XML declaration above.
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

bool WriteZrc(const QString& path, const ZrcFields& fields)
{
    return TestSupport::WriteFile(path, ZrcDocument(fields));
}

QByteArray SolidPng(const QColor& colour, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension to derive it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// TileColour(3, 5, 2) gives red 122, green 272 % 256 = 16 and blue 145. The factors are odd, so
// each channel takes 256 different values before it repeats. The numbers must not be negative,
// since % could then give a value outside the colour range.
QColor TileColour(int a, int b, int c)
{
    return QColor((a * 37 + 11) % 256, (b * 53 + 7) % 256, (c * 71 + 3) % 256);
}

namespace {

TestSupport::HttpResponse Png(const QColor& colour, int size)
{
    TestSupport::HttpResponse response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    response.body = SolidPng(colour, size, size);
    return response;
}

} // namespace

void AddColouredTileRoutes(TestSupport::LoopbackHttpServer& server, int tileSize)
{
    // The handlers copy tileSize because they run after this function has returned.
    server.AddHandler("GET", "/vt", [tileSize](const TestSupport::HttpRequest& request) {
        // "/vt?x=5&y=2&z=3" leaves "x=5&y=2&z=3", which is coloured TileColour(3, 5, 2). A missing
        // item counts as 0.
        const QUrlQuery query(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
        return Png(TileColour(query.queryItemValue("z").toInt(), query.queryItemValue("x").toInt(),
                              query.queryItemValue("y").toInt()),
                   tileSize);
    });
    server.AddHandler("GET", "/tile/", [tileSize](const TestSupport::HttpRequest& request) {
        const QList<QByteArray> parts = request.path.split('/'); // "", "tile", L, row, col
        // value() returns an empty array past the end, so a path that is too short gives zeros
        // instead of an index error.
        return Png(TileColour(parts.value(2).toInt(), parts.value(3).toInt(), parts.value(4).toInt()), tileSize);
    });
    server.AddHandler("GET", "/history/", [tileSize](const TestSupport::HttpRequest& request) {
        const QList<QByteArray> parts = request.path.split('/'); // "", "history", date, L, row, col
        QColor colour = TileColour(parts.value(3).toInt(), parts.value(4).toInt(), parts.value(5).toInt());
        // Makes the same tile differ between dates. A date ending in 15 turns blue 250 into 265 %
        // 256 = 9.
        colour.setBlue((colour.blue() + parts.value(2).right(2).toInt()) % 256);
        return Png(colour, tileSize);
    });
}

} // namespace ToolkitTestSupport
