// The start-up's translations and native event filter.
#include "window/kvrtranslations.h"
#include "window/myfilter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace KVR;

TEST(Translations, QtsOwnTextsComeOutInChinese)
{
    // With no translator installed the source text comes back, so the Chinese below must come from
    // the translators installed here.
    EXPECT_EQ(QCoreApplication::translate("QProgressDialog", "Cancel"), "Cancel");
    {
        QTranslator qtTranslator;
        QTranslator widgetsTranslator;
        // The caller owns both translators and only lends them, so their scope decides how long
        // the Chinese texts last.
        KVRInstallTranslations(qtTranslator, widgetsTranslator);
        EXPECT_FALSE(qtTranslator.isEmpty());
        EXPECT_EQ(QCoreApplication::translate("QProgressDialog", "Cancel"), QStringLiteral("取消"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    }
    // Destroyed translators uninstall themselves.
    EXPECT_EQ(QCoreApplication::translate("QProgressDialog", "Cancel"), "Cancel");
}

TEST(Translations, TheWidgetsCatalogueIsEmbeddedAndLoads)
{
    // Separates a resource that is missing from one that is there but does not load.
    ASSERT_TRUE(QFile::exists(":/qm/Resources/widgets.qm"));
    QTranslator translator;
    EXPECT_TRUE(translator.load(":/qm/Resources/widgets.qm", QString(), QString(), QString()));
}

TEST(NativeEventFilter, EveryEventGoesOnToQt)
{
    // An xcb event's first byte is its type; 61 was the one message an older filter consumed.
    const struct
    {
        const char* eventType;
        uint8_t firstByte;
    } cases[] = {
        {"xcb_generic_event_t", 61}, {"xcb_generic_event_t", 60}, {"xcb_generic_event_t", 0},
        {"xcb_generic_event_t", 2},  {"windows_generic_MSG", 61}, {"", 61},
    };
    MyFilter filter;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.eventType) + " " + std::to_string(c.firstByte));
        // Zeroed and longer than the one byte that varies, so a filter that reads further meets
        // defined values.
        unsigned char event[64] = {};
        event[0] = c.firstByte;
        // Offset 4 holds 61 in every row, lowest byte first, so a filter that looked for it there
        // would be noticed as well.
        std::memcpy(event + 4, "\x3d\0\0\0", 4);
        // The marker shows that the filter leaves the result alone besides returning false.
        long result = -7;
        EXPECT_FALSE(filter.nativeEventFilter(c.eventType, event, &result));
        EXPECT_EQ(result, -7);
    }
}
