// Shader interface: validity, switching, copies and the layer sampler table.
#include <gtest/gtest.h>

#include <array>

#include "ekshader.h"

using namespace EKC;

namespace {

// Read while static objects are constructed, before main runs.
const std::array<int32_t, 8> g_layerTexsAtStart = {
    EKShader::m_stLayerTexs[0], EKShader::m_stLayerTexs[1], EKShader::m_stLayerTexs[2], EKShader::m_stLayerTexs[3],
    EKShader::m_stLayerTexs[4], EKShader::m_stLayerTexs[5], EKShader::m_stLayerTexs[6], EKShader::m_stLayerTexs[7]};

// Sets handles the way the API form does after linking.
class LinkedShader : public EKShader
{
public:
    // Stores the numbers as they are, without creating anything, so a test can pick handles
    // freely, negative ones included.
    LinkedShader(int32_t vertex, int32_t fragment, int32_t program)
    {
        m_nVertexShader = vertex;
        m_nFragmentShader = fragment;
        m_nProgram = program;
    }
    std::array<int32_t, 3> Handles() const { return {m_nVertexShader, m_nFragmentShader, m_nProgram}; }
};

} // namespace

// Enabling is a switch of its own: it turns on and off here although there is no program, linking
// fails and a parameter lookup gives null.
TEST(Shader, DefaultProgramIsNeitherValidNorEnabled)
{
    EKShader shader;
    EXPECT_FALSE(shader.IsValid());
    EXPECT_FALSE(shader.IsEnabled());
    EXPECT_EQ(shader.GetType(), EKShader::TYPE_DEFAULT);
    EXPECT_FALSE(shader.LinkShader());
    EXPECT_EQ(shader.GetParam("colour"), nullptr);
    shader.EnableShader();
    EXPECT_TRUE(shader.IsEnabled());
    shader.DisableShader();
    EXPECT_FALSE(shader.IsEnabled());
}

TEST(Shader, ValidOnlyWithAPositiveProgramHandle)
{
    EXPECT_TRUE(LinkedShader(1, 2, 3).IsValid());
    EXPECT_FALSE(LinkedShader(1, 2, 0).IsValid());
    EXPECT_FALSE(LinkedShader(1, 2, -3).IsValid());
}

TEST(Shader, CopiesNameTheSameObjectsAndKeepTheSwitch)
{
    LinkedShader original(4, 5, 6);
    original.EnableShader();
    const LinkedShader copy(original);
    EXPECT_EQ(copy.Handles(), (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_TRUE(const_cast<LinkedShader&>(copy).IsEnabled());

    // Differs from the source in all four values, with handles 0 against 4, 5, 6 and the switch on
    // against off, so a member left out of the assignment would show.
    LinkedShader assigned(0, 0, 0);
    original.DisableShader();
    assigned.EnableShader();
    assigned = original;
    EXPECT_EQ(assigned.Handles(), (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_FALSE(assigned.IsEnabled());
}

TEST(Shader, LayerSamplerUnitsHoldZeroToSevenBeforeMain)
{
    // Static objects in different source files have no fixed order of dynamic initialisation. The
    // early copy holds 0 to 7 only if the table was filled before that copy was made, so a table
    // filled by run-time code could fail here.
    EXPECT_EQ(g_layerTexsAtStart, (std::array<int32_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(EKShader::m_stTexMaxtrixUsed[i], 0);
        EXPECT_EQ(EKShader::m_stLayerOpaque[i], 0.0f);
    }
}
