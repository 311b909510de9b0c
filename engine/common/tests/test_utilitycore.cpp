/*
 * Checks size scaling by screen resolution, text conversions, and the defaults of a newly built
 * text style and label style. The resolution is static state that outlasts a call, so the first
 * test sets it, measures and puts it back, while the others only compare returned values.
 */
#include <gtest/gtest.h>

#include "eklabelstyle.h"
#include "ektextstyle.h"
#include "ekutility.h"

using EKC::EKColor3;
using EKC::EKLabelStyle;
using EKC::EKTextStyle;
using EKC::EKUtility;

TEST(EKUtilityCoreTest, DeviceSizeFollowsTheDpi)
{
    EXPECT_DOUBLE_EQ(768.0, EKUtility::ComputeDevSize(768.0, 0));
    // With 96 as the neutral resolution, 144 gives 10 * 144 / 96 = 15 for selector 0, and 192
    // gives 20 for selector 1.
    EKUtility::UpdateDevDPIScale(144.0f, 192.0f);
    EXPECT_DOUBLE_EQ(15.0, EKUtility::ComputeDevSize(10.0, 0));
    EXPECT_DOUBLE_EQ(20.0, EKUtility::ComputeDevSize(10.0, 1));
    EKUtility::UpdateDevDPIScale(0.0f, -1.0f); // ignored
    EXPECT_DOUBLE_EQ(20.0, EKUtility::ComputeDevSize(10.0, 1));
    // Restores the neutral scale, because later tests in the same process would otherwise see 1.5
    // and 2.
    EKUtility::UpdateDevDPIScale(96.0f, 96.0f);
}

TEST(EKUtilityCoreTest, TextConversionsAndHeaders)
{
    EXPECT_STREQ("北京", EKUtility::DefaultToCharsetString("北京", 134).Cstr());
    EXPECT_STREQ("北京", EKUtility::UTF8ToDefaultString("北京").Cstr());
    EXPECT_STREQ("北京", EKUtility::DefaultToUTF8String("北京").Cstr());
    EXPECT_STREQ("a <b> c", EKUtility::DeleteCDATATag("a <![CDATA[<b>]]> c").Cstr());
    EXPECT_STREQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", EKUtility::GetDefaultXmlFileHeader().Cstr());
    EXPECT_STREQ(EKUtility::GetDefaultXmlFileHeader().Cstr(), EKUtility::GetXmlFileHeader().Cstr());
}

TEST(EKTextStyleTest, Defaults)
{
    const EKTextStyle s;
    EXPECT_STREQ("宋体", s.GetFaceName().Cstr());
    EXPECT_EQ(12.0, s.GetFontSize());
    EXPECT_EQ(1.0f, s.GetScale());
    EXPECT_EQ(24, s.GetFontWeight());
    EXPECT_EQ(64, s.GetFontOutlineWeight());
    EXPECT_EQ(EKColor3(1, 1, 1, 1), s.GetForeColor());
    EXPECT_EQ(EKColor3(0, 0, 0, 1), s.GetOutLineColor());
    EXPECT_EQ(255, s.GetAlign());
    EXPECT_EQ(-1.0, s.GetAngle());
    EXPECT_TRUE(s.IsHalo());
    EXPECT_EQ(400, s.GetWindowWeight());
    EXPECT_EQ(20.0, EKTextStyle::m_sKmlTextHeight);

    const EKLabelStyle label;
    EXPECT_STREQ("宋体", label.GetTextStyle()->GetFaceName().Cstr());
    EXPECT_FALSE(label.GetHasTracktionLine());
    EXPECT_EQ(1.0f, label.GetOpaque());
}
