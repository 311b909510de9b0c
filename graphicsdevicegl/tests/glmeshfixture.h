// GlMeshTest: the device fixture with the buffer settings and fixed-function state reset per
// test, and small meshes in normalised device coordinates.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "ekcolor3.h"
#include "ekmaterial.h"
#include "ekrenderelement.h"
#include "eksupportgl.h"
#include "gldevicefixture.h"

class GlMeshTest : public GlDeviceTest
{
protected:
    static constexpr uint32_t kRed = 0xFF0000FFu;
    static constexpr uint32_t kGreen = 0xFF00FF00u;

    void SetUp() override
    {
        GlDeviceTest::SetUp();
        EKC::EKSupportGL* support = Device().GetSupport();
        support->SetLimitsForTest(support->GetMaxTextureSize(), support->GetMaxMaxAnisotropy(), true);
        Device().SetUseVBO(0);
        Device().SetVBOBytes(0.0f);
        Device().SetMaxVBOBytes(419430400.0f);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        LoadIdentityMatrices();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // Turns buffer objects on for the device (the meshes want them by default).
    static void UseBuffers() { Device().SetUseVBO(1); }

    // A mesh of the given primitive kind over the points (x, y pairs at z 0), one uniform colour
    // for both settings sets (flag 0x20) unless other flags are given.
    static std::unique_ptr<EKC::EKRenderElement> Mesh(int kind, std::initializer_list<float> xy,
                                                      uint32_t flags = EKC::EKRenderElement::RF_CONSTANT_COLOR,
                                                      const EKC::EKColor3& colour = EKC::EKColor3(1.0f, 0.0f, 0.0f))
    {
        std::unique_ptr<EKC::EKRenderElement> mesh(new EKC::EKRenderElement(0, kind, (int)flags, 0));
        const unsigned n = (unsigned)xy.size() / 2;
        mesh->SetVertexNum(n);
        const float* p = xy.begin();
        for (unsigned i = 0; i < n; ++i)
            mesh->SetVertexValue(i, p[2 * i], p[2 * i + 1], 0.0);
        mesh->m_Color = colour;
        mesh->m_EntityColor = colour;
        return mesh;
    }

    // The same triangle, counter-clockwise, centred on (cx, cy) with half-size h.
    static std::unique_ptr<EKC::EKRenderElement> Triangle(float cx, float cy, float h,
                                                          uint32_t flags = EKC::EKRenderElement::RF_CONSTANT_COLOR,
                                                          const EKC::EKColor3& colour = EKC::EKColor3(1.0f, 0.0f, 0.0f))
    {
        return Mesh(4, {cx - h, cy - h, cx + h, cy - h, cx, cy + h}, flags, colour);
    }

    static void SetVertexColours(EKC::EKRenderElement& mesh, uint32_t rgba)
    {
        mesh.SetDiffuseColorNum(mesh.m_nVertexNum);
        for (unsigned i = 0; i < mesh.m_nVertexNum; ++i)
            mesh.SetDiffuseColorValue(i, rgba);
    }

    // Normals (0, 0, 1) for every vertex; the element's setter also replaces the positions.
    static void AddNormals(EKC::EKRenderElement& mesh)
    {
        const unsigned n = mesh.m_nVertexNum;
        std::vector<EKC::EKVec3d> positions;
        for (unsigned i = 0; i < n; ++i)
            positions.push_back(mesh.GetVertexValue(i));
        mesh.SetNormalVertexNum(n);
        for (unsigned i = 0; i < n; ++i)
        {
            mesh.SetVertexValue(i, positions[i]);
            mesh.SetNormalValue(i, 0.0, 0.0, 1.0);
        }
    }

    // Pixel at the centroid of a triangle made by Triangle.
    static testing::AssertionResult CentroidNear(float cx, float cy, float h, int red, int green, int blue)
    {
        return PixelNear(ToPixel(cx), ToPixel(cy - h / 3.0f), red, green, blue);
    }
};
