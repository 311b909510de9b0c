/*
 * Keeps prebuilt lines, faces and labels and draws them in that reverse order of stacking: faces,
 * lines, then text. The owner calls BeginBuild with the frame's context, adds the shapes again
 * only if it returns true, and then calls Draw. Lines and faces own their drawable meshes, while
 * labels are projected to pixels at every Draw.
 */
#include "ekmeasureshapes.h"

#include "ekdrawcontext.h"
#include "ekgraphicsdevice.h"
#include "eklinestrips.h"
#include "ekrect.h"
#include "ektextstyle.h"
#include "ektrianglemesh.h"

namespace EKC {

struct EKMeasureShapes::Line
{
    std::unique_ptr<EKLineStrips> strips;
    EKColor3 colour;
    float width = 1.0f;
};

struct EKMeasureShapes::Face
{
    std::unique_ptr<EKTriangleMesh> mesh;
    EKColor3 colour;
};

// Defined here because the header only declares Line and Face, and the vectors need the complete
// types to destroy their elements.
EKMeasureShapes::EKMeasureShapes() = default;
EKMeasureShapes::~EKMeasureShapes() = default;

bool EKMeasureShapes::BeginBuild(const EKDrawContext& context)
{
    // The exaggeration is compared because the shapes hold finished world points, which do not
    // follow a change of it.
    if (!m_bStale && m_dExaggeration == context.GetExaggeration())
        return false;
    m_lines.clear();
    m_faces.clear();
    m_labels.clear();
    m_dExaggeration = context.GetExaggeration();
    // Cleared before anything is added, so an owner that gets true must add its shapes now; the
    // next call returns false and leaves the set as it is.
    m_bStale = false;
    return true;
}

void EKMeasureShapes::AddLine(std::vector<EKVec3d> world, const EKColor3& colour, float width)
{
    if (world.size() < 2)
        return;
    Line line;
    line.strips = std::make_unique<EKLineStrips>();
    // Each line has its own EKLineStrips and therefore its own origin, at its first point.
    line.strips->AddStrip(std::move(world));
    line.colour = colour;
    line.width = width;
    m_lines.push_back(std::move(line));
}

void EKMeasureShapes::AddFaces(std::vector<EKVec3d> world, std::vector<uint32_t> triangles, const EKColor3& colour)
{
    if (triangles.size() < 3)
        return;
    Face face;
    face.mesh = std::make_unique<EKTriangleMesh>();
    face.mesh->Set(std::move(world), std::move(triangles));
    face.colour = colour;
    m_faces.push_back(std::move(face));
}

void EKMeasureShapes::AddLabel(const EKVec3d& world, const std::string& text)
{
    if (!text.empty())
        m_labels.push_back({world, text});
}

void EKMeasureShapes::Draw(const EKDrawContext& context)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device)
        return;
    for (Face& face : m_faces)
        face.mesh->Draw(context, face.colour, 1.0f);
    for (Line& line : m_lines)
        line.strips->Draw(context, line.colour, line.width, 0, 1.0f);
    if (m_labels.empty())
        return;
    EKTextStyle style;
    style.SetForeColor(EKColor3(1.0f, 1.0f, 0.0f, 1.0f));
    style.SetOutLineColor(EKColor3(0.0f, 0.0f, 0.0f, 1.0f));
    style.SetHalo(true);
    for (const Label& label : m_labels) {
        EKPoint2d pixel;
        if (!context.ToScreen(label.world, pixel) || context.IsBehindHorizon(label.world))
            continue;
        int width = 0, height = 0;
        device->GetMultilineTTFTextSize(label.text.c_str(), &style, width, height);
        // The text box ends 4 pixels above the point and starts 8 to its right: for pixel (100,
        // 200) and height 32, left is 108, top 164 and bottom 196.
        const int left = int(pixel.x) + 8, top = int(pixel.y) - height - 4;
        float quads[12] = {};
        device->RenderMultiLineTTFScreenText(quads, label.text.c_str(), EKRect2i(left, top, left + width, top + height),
                                             &style, EKALIGN_TOP_LEFT, 1.0f, EKPoint2i(0, 0), EKPoint2d(1.0, 1.0),
                                             0.0f, 0, 0, 1);
    }
}

} // namespace EKC
