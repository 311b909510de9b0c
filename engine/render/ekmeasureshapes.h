// EKMeasureShapes: the lines, translucent faces and labels that show a measurement or analysis.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ekcolor3.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;
class EKLineStrips;
class EKTriangleMesh;

// Built in world coordinates from a frame's context and kept until the owner marks them stale or
// the terrain exaggeration changes; labels are drawn in screen space beside their point.
class EKMeasureShapes
{
public:
    EKMeasureShapes();
    ~EKMeasureShapes();
    EKMeasureShapes(const EKMeasureShapes&) = delete;
    EKMeasureShapes& operator=(const EKMeasureShapes&) = delete;

    // True, with the shapes emptied, when the owner has to add them again for this frame.
    bool BeginBuild(const EKDrawContext& context);
    void Invalidate() { m_bStale = true; }
    bool IsEmpty() const { return m_lines.empty() && m_faces.empty() && m_labels.empty(); }

    void AddLine(std::vector<EKVec3d> world, const EKColor3& colour, float width);
    // Three indices into world per triangle; drawn from both sides.
    void AddFaces(std::vector<EKVec3d> world, std::vector<uint32_t> triangles, const EKColor3& colour);
    // Lines of text (separated by '\n') to the upper right of the point.
    void AddLabel(const EKVec3d& world, const std::string& text);

    void Draw(const EKDrawContext& context);

private:
    struct Line;
    struct Face;
    struct Label
    {
        EKVec3d world;
        std::string text;
    };

    std::vector<Line> m_lines;
    std::vector<Face> m_faces;
    std::vector<Label> m_labels;
    double m_dExaggeration = -1.0;
    bool m_bStale = true;
};

} // namespace EKC
