// Oblique-photogrammetry project folders for the tests: small textured boxes written with
// OpenSceneGraph, and the product's metadata.xml.
#pragma once

#include <QString>
#include <QStringList>

namespace ObliqueTest {

// A box of the given edge (model units) whose bottom centre is (x, y, z), textured with a
// 4 x 4 PNG "<file title>.png" written beside it; the extension (".osgb", ".osg") picks the
// format. False when a file cannot be written.
bool WriteTexturedBox(const QString& path, double x, double y, double z, double edge);
// The absolute path of the texture WriteTexturedBox gave that model.
QString TexturePathOf(const QString& modelPath);
// metadata.xml with the SRS and, when not null, the SRSOrigin.
bool WriteMetadata(const QString& path, const QString& srs, const QString& origin = QString());
// A folder made with its parents; false when it cannot be.
bool MakeFolder(const QString& path);

} // namespace ObliqueTest
