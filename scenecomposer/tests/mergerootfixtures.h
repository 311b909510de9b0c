// Tiled models for the merged-root tests and benchmark: ZOB tiles and root descriptions.
#pragma once

#include <string>
#include <vector>

namespace MergeRootTest {

// Writes a ZOB tile at path (folders made): a paged root with one range (0, 200) pixels (none
// when paged is false) over a leaf of cells × cells squares (two triangles each) spanning
// size × size metres from (x0, y0), textured with a texture × texture image. False when the
// save failed.
bool WriteZobTile(const std::string& path, int cells, int texture, double x0, double y0, double size,
                  bool paged = true);

// The grid tile names Tile_+00x_+00y for columns × rows tiles.
std::vector<std::string> GridNames(int columns, int rows);

// Writes a "DataDefine" root description at path listing the nodes (paths as given), with
// LocalPath "./" and extra elements (XML text) after the NodeList.
void WriteRootDescription(const std::string& path, const std::vector<std::string>& nodes,
                          const std::string& extra = std::string());

// Writes columns × rows ZOB tiles below folder/Data/<name>/<name>.zob, 10 m apart, and
// folder/root.zfp listing them; the path of root.zfp.
std::string WriteZobTileSet(const std::string& folder, int columns, int rows, bool paged = true);

// The texts of the "Node" elements of a root description's NodeList, in file order.
std::vector<std::string> NodeListOf(const std::string& path);

} // namespace MergeRootTest
