/*
 * Pins down three start-up decisions: which graphics card warning follows from card count, version
 * text and type text, how two tips are joined, and which systems count as older than Windows 7.
 * The first two are called with plain values. The last one reads process-wide state, which the
 * test overrides for each row and has to reset at the end.
 */
#include "tool/kvroperatingsystem.h"
#include "window/kvrstarttips.h"

#include <gtest/gtest.h>

using namespace KVR;

namespace {

const QString kIntegrated = QString::fromUtf8("您电脑是Intel的集成显卡，KVR运行可能会出现异情况！");
const QString kNonNvidia = QString::fromUtf8("您电脑目前使用的是非NVIDIA显卡，建议使用N卡，运行效果更佳！");
const QString kOldDriver = QString::fromUtf8("您的显卡驱动版本过低，建议升级显卡驱动！");

} // namespace

TEST(StartTips, VideoCardTipByCountTypeAndVersion)
{
    struct Case
    {
        const char* name;
        int count;
        const char* version;
        const char* type;
        QString tip;
    };
    // The Intel rule holds for a count of 0 or 1 and beats the driver rule, so Intel HD with 3.3
    // gives kIntegrated. Versions 1.4, 2.1 and 3.3 count as old and 4.5 does not, whatever text
    // follows the number. An empty version gives no tip.
    const Case cases[] = {
        {"one Intel card", 1, "4.6", "Intel(R) HD Graphics 620", kIntegrated},
        {"no card counted, Intel", 0, "4.6", "Intel", kIntegrated},
        {"Intel is matched case-sensitively", 1, "4.6", "intel hd", QString()},
        {"Intel wins over an old driver", 1, "3.3", "Intel HD", kIntegrated},
        {"two Intel cards are no integrated tip", 2, "4.6", "Intel HD", QString()},
        {"two cards, ATI", 2, "4.6", "ATI Radeon HD 5450", kNonNvidia},
        {"one ATI card is not the two-card rule", 1, "4.6", "ATI Radeon", QString()},
        {"one ATI card with an old driver", 1, "2.1", "ATI Radeon", kOldDriver},
        {"version 3.3 on another card", 1, "3.3", "NVIDIA GeForce", kOldDriver},
        {"version 1.4", 3, "1.4 Mesa", "llvmpipe", kOldDriver},
        {"version 4.5", 1, "4.5 (Core Profile) Mesa", "llvmpipe", QString()},
        {"no texts at all", 1, "", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tip, VideoCardTip(c.count, QString::fromUtf8(c.version), QString::fromUtf8(c.type)));
    }
}

TEST(StartTips, TipsAreJoinedGraphicsCardFirst)
{
    EXPECT_EQ(QString(), JoinStartTips(QString(), QString()));
    EXPECT_EQ(QString("gpu"), JoinStartTips("gpu", QString()));
    EXPECT_EQ(QString("os"), JoinStartTips(QString(), "os"));
    // The newline stands only between two non-empty tips, so a single tip has no stray line break.
    EXPECT_EQ(QString("gpu\nos"), JoinStartTips("gpu", "os"));
}

TEST(StartTips, OnlyAWindowsOlderThanSevenIsOld)
{
    struct Case
    {
        const char* name;
        QOperatingSystemVersion version;
        bool old;
    };
    // The boundary lies at version 6.1, which is Windows 7. The unknown system has major version
    // 1, below that boundary, so it is refused by its type and not by its number.
    const Case cases[] = {
        {"Windows XP", QOperatingSystemVersion(QOperatingSystemVersion::Windows, 5, 1), true},
        {"Windows Vista", QOperatingSystemVersion(QOperatingSystemVersion::Windows, 6, 0), true},
        {"Windows 7", QOperatingSystemVersion::Windows7, false},
        {"Windows 10", QOperatingSystemVersion::Windows10, false},
        {"macOS 10.4 is no Windows", QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 10, 4), false},
        {"an unknown system", QOperatingSystemVersion(QOperatingSystemVersion::Unknown, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the product name, which shows that the override supplies both
        // values.
        KVROperatingSystem::SetForTest(c.version, c.name);
        EXPECT_EQ(c.old, KVROperatingSystem::IsOlderThanWindows7());
        EXPECT_EQ(QString(c.name), KVROperatingSystem::PrettyProductName());
    }
    // Without the reset the last override would still answer the check below.
    KVROperatingSystem::ResetForTest();
    // This machine runs Linux.
    EXPECT_FALSE(KVROperatingSystem::IsOlderThanWindows7());
}
