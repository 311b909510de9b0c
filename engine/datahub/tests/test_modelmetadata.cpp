// The model metadata reader: SRS kinds, compound EPSG codes and origins.
#include <gtest/gtest.h>

#include "ekmodelmetadata.h"

using namespace EKC;

namespace {

// Pastes both values in unescaped, so a caller passes plain text without XML markup characters.
std::string Metadata(const std::string& srs, const std::string& origin)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ModelMetadata version=\"1\"><SRS>" + srs + "</SRS><SRSOrigin>" +
           origin + "</SRSOrigin></ModelMetadata>";
}

TEST(ModelMetadata, SrsKindsAndCodes)
{
    struct Case
    {
        const char* srs;
        int kind;
        int code;
        bool enuPosition;
    };
    // A recognised prefix keeps its kind even when the rest is unusable: "EPSG:-5" stays SRS_EPSG
    // with code 0, and "ENU:30.5" stays SRS_ENU without a position. A second colon, as in
    // "EPSG:4547:1", drops the kind to SRS_NONE.
    const Case cases[] = {
        {"EPSG:4547", EKModelMetadata::SRS_EPSG, 4547, false},
        // A compound code places with its horizontal part.
        {"EPSG:4547+5773", EKModelMetadata::SRS_EPSG, 4547, false},
        {" epsg:32650 ", EKModelMetadata::SRS_EPSG, 32650, false},
        {"EPSG:", EKModelMetadata::SRS_EPSG, 0, false},
        {"EPSG:-5", EKModelMetadata::SRS_EPSG, 0, false},
        {"ENU:30.5,114.25", EKModelMetadata::SRS_ENU, 0, true},
        {"ENU:30.5", EKModelMetadata::SRS_ENU, 0, false},
        {"EPSG:4547:1", EKModelMetadata::SRS_NONE, 0, false},
        {"WGS84", EKModelMetadata::SRS_NONE, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.srs);
        // A fresh reader per case, so that no result can be left over from the case before.
        EKModelMetadata metadata;
        ASSERT_TRUE(metadata.ReadText(Metadata(c.srs, "1,2,3").c_str()));
        EXPECT_EQ(metadata.GetKind(), c.kind);
        EXPECT_EQ(metadata.GetEPSGCode(), c.code);
        EXPECT_EQ(metadata.HasENUPosition(), c.enuPosition);
        EXPECT_TRUE(metadata.HasOrigin());
        // Without a code there is nothing to register, and 0 is the answer that says so.
        if (c.code == 0)
            EXPECT_EQ(metadata.RegisterProjection(), 0);
    }
}

TEST(ModelMetadata, EnuGivesLatitudeFirst)
{
    EKModelMetadata metadata;
    ASSERT_TRUE(metadata.ReadText(Metadata("ENU:30.5,114.25", "0,0,0").c_str()));
    // Both numbers have exact binary forms, so comparing without a tolerance is sound.
    EXPECT_EQ(metadata.GetENULatitude(), 30.5);
    EXPECT_EQ(metadata.GetENULongitude(), 114.25);
}

TEST(ModelMetadata, OriginNeedsThreeNumbers)
{
    EKModelMetadata metadata;
    ASSERT_TRUE(metadata.ReadText(Metadata("EPSG:32650", "500000,3400000,12.5").c_str()));
    EXPECT_EQ(metadata.GetOrigin().x, 500000.0);
    EXPECT_EQ(metadata.GetOrigin().z, 12.5);
    EXPECT_GT(metadata.RegisterProjection(), 0);
    // Reads into the same object on purpose: two numbers are no origin, and the one from the first
    // read must not survive.
    ASSERT_TRUE(metadata.ReadText(Metadata("EPSG:32650", "500000,3400000").c_str()));
    EXPECT_FALSE(metadata.HasOrigin());
}

TEST(ModelMetadata, OtherDocumentsAreRefused)
{
    EKModelMetadata metadata;
    EXPECT_FALSE(metadata.ReadText("<DataDefine><SRS>EPSG:4547</SRS></DataDefine>"));
    EXPECT_FALSE(metadata.ReadText("<ModelMetadata><SRS>EPSG:4547"));
    EXPECT_FALSE(metadata.Read("/nonexistent/metadata.xml"));
    // After three refused reads the kind is still SRS_NONE.
    EXPECT_EQ(metadata.GetKind(), EKModelMetadata::SRS_NONE);
}

} // namespace
