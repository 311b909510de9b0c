// ".zrc" files and tile servers made in code for the online-source tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include "loopbackhttpserver.h"

namespace ToolkitTestSupport {

// One element of a definition: name and text ("Range" gets the range children itself).
struct ZrcFields
{
    QString name = "test";
    QString gridType = "WebMercatorWGS84";
    QString sampleSize = "256";
    QString dataType = "urlformat";
    QString tileRowDir = "NorthToSouth";
    QString localPath;
    QString urlParamOrder = "X,Y,Z";
    QString netPath;
    QString fileExt;
    QString west = "-180", east = "180", south = "-90", north = "90";
    QString levelBegin = "0", levelEnd = "20";
    QString extraElements; // raw XML added before Range
};

// A Web Mercator source with the "/vt?x=&y=&z=" template that AddColouredTileRoutes serves.
ZrcFields XyzFields(const QString& baseUrl);
// A type-8 source on the server, imagery of fileExt or terrain ("gett", "gttz").
ZrcFields SystemFields(const QString& baseUrl, const QString& fileExt = "png");

// The definition as a GB18030 document, as the program writes it.
QByteArray ZrcDocument(const ZrcFields& fields);
// Writes it; false on failure.
bool WriteZrc(const QString& path, const ZrcFields& fields);

// A width × height PNG of one colour.
QByteArray SolidPng(const QColor& colour, int width = 256, int height = 256);

// Colour given to a tile of a test server: a function of its three numbers.
QColor TileColour(int a, int b, int c);

// Serves PNG tiles: "/vt?x=&y=&z=" coloured TileColour(z, x, y), "/tile/L/row/col" and
// "/history/<date>/L/row/col" coloured TileColour(L, row, col) (history tiles with the day
// added to the blue), both at tileSize pixels.
void AddColouredTileRoutes(TestSupport::LoopbackHttpServer& server, int tileSize = 256);

} // namespace ToolkitTestSupport
