// Model tiles written with the scene-graph library, as oblique tile sets deliver them.
#pragma once

#include <string>

namespace ZobTest {

// Writes a ".osgb" tile at path (folders made): a grid of side × side vertices over size metres
// (east, north) starting at (x0, y0), with normals, texture coordinates and an embedded RGB
// texture of texture × texture pixels. False when it cannot be written.
bool WriteOsgbTile(const std::string& path, int side, int texture, double x0, double y0, double size);

} // namespace ZobTest
