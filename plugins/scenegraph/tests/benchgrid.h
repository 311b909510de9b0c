// Inputs and the outside tool shared by the scene-graph benchmarks.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace SceneGraphBench {

double Seconds(std::chrono::steady_clock::time_point start);
// A new folder below $TMPDIR (else /tmp); empty when it cannot be made.
std::string MakeTempDir();
// Removes the files (names below dir) and then dir.
void RemoveAll(const std::string& dir, const std::vector<std::string>& names);
// "grid.obj" with "grid.mtl" in dir: 1001 x (rows + 1) textured vertices, 2,000 x rows triangles
// (1,000,000 by default), the rows split evenly between the textures (1024 x 1024 PNG files
// "ground<i>.png"). False when a file cannot be written.
bool WriteTexturedGrid(const std::string& dir, int textures, int rows = 500);
// The names WriteTexturedGrid made.
std::vector<std::string> GridFiles(int textures);
// Seconds osgconv takes for in -> out with the extra arguments, out synced to disk (-1 when it
// fails).
double TimeOsgconv(const std::string& in, const std::string& out, const std::vector<std::string>& extra = {});
// Seconds the program (full path) takes with the arguments (-1 when it fails).
double TimeProgram(const std::vector<std::string>& argv);

} // namespace SceneGraphBench
