// Light and fog records: defaults and the fog setters' range rules.
#include <gtest/gtest.h>

#include "ekfog.h"
#include "eklight.h"

using namespace EKC;

namespace {

void ExpectColor(const EKColor3& c, float r, float g, float b, float a)
{
    // The float comparison allows a few units in the last place, so rounding in a stored colour
    // does not fail the test.
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

} // namespace

TEST(Light, NewLightIsTheDefaultLightSwitchedOn)
{
    EKLight light;
    EXPECT_EQ(light.IsLightOn(), 1);
    EXPECT_EQ(light.GetLightMode(), 0);
    EXPECT_TRUE(light.IsDefaultLight());
    EXPECT_EQ(light.GetLightType(), EKLight::LIGHT_DIRECTIONAL);
    EXPECT_EQ(light.GetLightID(), 0);
    EXPECT_EQ(light.GetPosition(), EKVec3d(1, 1, 1));
    ExpectColor(light.GetAmbientColor(), 0.4f, 0.4f, 0.4f, 1.0f);
    ExpectColor(light.GetDiffuseColor(), 0.92f, 0.92f, 0.92f, 1.0f);
    ExpectColor(light.GetSpecularColor(), 0.4f, 0.4f, 0.4f, 1.0f);

    // Being the default light depends on the mode: at 0 the light counts as default, and any move
    // to 2 ends that. The cast passes the number without needing a named mode.
    light.SetLightMode(EKLight::LightMode(2));
    EXPECT_FALSE(light.IsDefaultLight());
    // The copy is made after the change, so a mode of 2 shows that the copy carries the current
    // state and not the constructor's defaults.
    const EKLight copy(light);
    EXPECT_EQ(copy.GetLightMode(), 2);
}

TEST(Fog, NewFogIsOffWithItsDefaultRange)
{
    EKFog fog;
    EXPECT_EQ(fog.GetFogMode(), FOG_NONE);
    ExpectColor(fog.GetFogColor(), 0.77f, 0.86f, 1.0f, 1.0f);
    EXPECT_EQ(fog.GetFogStart(), 0.0f);
    EXPECT_EQ(fog.GetFogEnd(), 1.0f);
    EXPECT_EQ(fog.GetFogDensity(), 0.001f);
}

TEST(Fog, SettersKeepValuesInRangeEachInItsOwnWay)
{
    const struct
    {
        const char* setter;
        // Member pointers pair each setter with its getter, so one loop can run all three
        // properties through the same steps.
        void (EKFog::*set)(float);
        float (EKFog::*get)() const;
        // A starting value inside the range separates a refused value from a clamped one: start
        // keeps 0.25 when given 1.5, while end goes from 0.5 to 1. Density has no upper limit here
        // and stores 5.
        float before;
        float value;
        float stored;
    } table[] = {
        {"start above 1 is ignored", &EKFog::SetFogStart, &EKFog::GetFogStart, 0.25f, 1.5f, 0.25f},
        {"start below 0", &EKFog::SetFogStart, &EKFog::GetFogStart, 0.25f, -0.5f, 0.0f},
        {"start in range", &EKFog::SetFogStart, &EKFog::GetFogStart, 0.25f, 0.75f, 0.75f},
        {"end above 1", &EKFog::SetFogEnd, &EKFog::GetFogEnd, 0.5f, 1.5f, 1.0f},
        {"end below 0", &EKFog::SetFogEnd, &EKFog::GetFogEnd, 0.5f, -2.0f, 0.0f},
        {"end in range", &EKFog::SetFogEnd, &EKFog::GetFogEnd, 0.5f, 0.3f, 0.3f},
        {"density above 1", &EKFog::SetFogDensity, &EKFog::GetFogDensity, 0.5f, 5.0f, 5.0f},
        {"density below 0", &EKFog::SetFogDensity, &EKFog::GetFogDensity, 0.5f, -1.0f, 0.0f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.setter);
        // Each row gets a new fog, so no value carries over from the row before.
        EKFog fog;
        (fog.*row.set)(row.before);
        // Stops the test if the starting value was not stored, since the comparison after the
        // second call would then prove nothing.
        ASSERT_EQ((fog.*row.get)(), row.before);
        (fog.*row.set)(row.value);
        EXPECT_EQ((fog.*row.get)(), row.stored);
    }
}

TEST(Fog, SetFogRaisesNegativeValuesToZero)
{
    EKFog fog;
    const EKColor3 colour(0.1f, 0.2f, 0.3f, 0.4f);
    // The numbers are density, start and end in that order: −1 and −2 are raised to 0, and 0.5 is
    // stored as given.
    fog.SetFog(FOG_LINEAR, colour, -1.0f, -2.0f, 0.5f);
    EXPECT_EQ(fog.GetFogMode(), FOG_LINEAR);
    ExpectColor(fog.GetFogColor(), 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(fog.GetFogDensity(), 0.0f);
    EXPECT_EQ(fog.GetFogStart(), 0.0f);
    EXPECT_EQ(fog.GetFogEnd(), 0.5f);
    // Values above 1 are kept here, unlike the single setters.
    fog.SetFog(FOG_EXP, colour, 3.0f, 2.0f, 4.0f);
    EXPECT_EQ(fog.GetFogDensity(), 3.0f);
    EXPECT_EQ(fog.GetFogStart(), 2.0f);
    EXPECT_EQ(fog.GetFogEnd(), 4.0f);
}
