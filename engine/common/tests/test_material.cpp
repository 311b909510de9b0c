// EKMaterial: stream form byte by byte, round trip, damaged streams, copies and defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ekmaterial.h"
#include "ekmemstream.h"

using namespace EKC;

namespace {

// The two characters of the name take 6 bytes in UTF-8. Values compared directly with bytes from
// the stream, such as 0.5 and 12.5, are exact in binary.
EKMaterial SampleMaterial()
{
    EKMaterial m;
    m.SetName("砖墙");
    m.SetAmbient(0.1f, 0.2f, 0.3f, 1.0f);
    m.SetDiffuse(EKColor3(0.5f, 0.25f, 0.125f, 0.75f));
    m.SetSpecular(1.0f, 1.0f, 1.0f, 0.5f);
    m.SetEmmissive(0.0f, 0.5f, 0.0f, 1.0f);
    m.SetShininess(12.5f);
    m.SetTexPath("texture/wall.jpg");
    return m;
}

} // namespace

TEST(Material, StreamFormIsNameColoursShininessAndPath)
{
    std::vector<unsigned char> buffer(256);
    EKMemStream out;
    // The stream works directly on the caller's buffer, which has to outlive it. It is opened with
    // 1 for saving and with 2 for loading below.
    ASSERT_TRUE(out.Open(buffer.data(), buffer.size(), 1));
    ASSERT_TRUE(SampleMaterial().Save(out));
    const uint64_t length = out.GetPosition();
    // u32 6 + 6 name bytes, 16 floats, shininess, u32 16 + 16 path bytes.
    ASSERT_EQ(uint64_t(4 + 6 + 16 * 4 + 4 + 4 + 16), length);
    EXPECT_EQ(6, buffer[0]);
    EXPECT_EQ(0, std::memcmp(buffer.data() + 4, "砖墙", 6));
    float diffuseRed = 0.0f, shininess = 0.0f;
    // The colours begin at 4 + 6 = 10. Ambient takes 16 bytes, so diffuse red sits at 26, and
    // shininess follows all four colours at 10 + 64 = 74.
    std::memcpy(&diffuseRed, buffer.data() + 10 + 16, 4);
    std::memcpy(&shininess, buffer.data() + 10 + 64, 4);
    EXPECT_EQ(0.5f, diffuseRed);
    EXPECT_EQ(12.5f, shininess);
    EXPECT_EQ(0, std::memcmp(buffer.data() + length - 16, "texture/wall.jpg", 16));

    EKMemStream in;
    // Only the 98 bytes written are offered, so Load cannot succeed if it needs more than Save
    // produced.
    ASSERT_TRUE(in.Open(buffer.data(), length, 2));
    EKMaterial back;
    ASSERT_TRUE(back.Load(in));
    const EKMaterial expected = SampleMaterial();
    EXPECT_EQ(expected.GetName(), back.GetName());
    EXPECT_EQ(expected.GetAmbient(), back.GetAmbient());
    EXPECT_EQ(expected.GetDiffuse(), back.GetDiffuse());
    EXPECT_EQ(expected.GetSpecular(), back.GetSpecular());
    EXPECT_EQ(expected.GetEmmissive(), back.GetEmmissive());
    EXPECT_EQ(12.5f, back.GetShininess());
    EXPECT_EQ(EKString("texture/wall.jpg"), back.GetTexPath());
}

TEST(Material, ShortStreamLeavesTheMaterialUnchanged)
{
    std::vector<unsigned char> buffer(256);
    EKMemStream out;
    ASSERT_TRUE(out.Open(buffer.data(), buffer.size(), 1));
    ASSERT_TRUE(SampleMaterial().Save(out));
    const uint64_t length = out.GetPosition();
    // The cuts fall inside the name length, inside the diffuse colour and one byte before the end
    // of the path. In the last two the name can already be read, yet it must not reach the
    // material until everything has loaded.
    for (uint64_t cut : {uint64_t(2), uint64_t(30), length - 1})
    {
        EKMemStream in;
        ASSERT_TRUE(in.Open(buffer.data(), cut, 2));
        EKMaterial m;
        m.SetName("kept");
        EXPECT_FALSE(m.Load(in)) << cut;
        EXPECT_EQ(EKString("kept"), m.GetName()) << cut;
    }
    // A full stream cannot take a save.
    EKMemStream tiny;
    // Ten bytes hold the length and the name exactly, so the save fails at the first colour.
    ASSERT_TRUE(tiny.Open(buffer.data(), 10, 1));
    EXPECT_FALSE(SampleMaterial().Save(tiny));
}

TEST(Material, CopiesOwnTheirPictureAndMemoryCountIsFixed)
{
    EKMaterial m = SampleMaterial();
    EXPECT_EQ(nullptr, m.GetImageSourth());
    auto* image = new EKImageData(2, 2, EKPF_BYTE_BGR);
    image->CreateData();
    m.SetImageSourthDirectly(new EKBufferImageSource(image));

    EKMaterial copy(m);
    ASSERT_TRUE(copy.GetImageSourth());
    EXPECT_NE(m.GetImageSourth(), copy.GetImageSourth());
    // The copy goes down to the picture: both the source and the image inside it are new objects.
    EXPECT_NE(image, copy.GetImageSourth()->GetImageData());
    EKMaterial assigned;
    assigned = copy;
    EXPECT_EQ(EKString("砖墙"), assigned.GetName());
    EXPECT_EQ(2, assigned.GetImageSourth()->GetImageData()->GetWidth());
    // Assigning a material without a picture must drop the one held before.
    assigned = EKMaterial();
    EXPECT_EQ(nullptr, assigned.GetImageSourth());

    // The figure stays 168 although m holds a 2×2 picture, so picture memory is not part of it.
    EXPECT_EQ(168.0, m.CalcMemUsed());
    const EKMaterial plain;
    EXPECT_EQ(EKColor3(0.8f, 0.8f, 0.8f, 1.0f), plain.GetDiffuse());
    EXPECT_EQ(0.0f, plain.GetShininess());
}
