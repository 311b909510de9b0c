/*
 * Checks how KVRAdvertSchedule decides between reloading and leaving the advert alone. A schedule
 * starts from the last update time, TakeUpdateTime compares each service answer with it and stores
 * the time it accepts, and SetHidden separately keeps ShowAfterLoad false. The stored time and the
 * hide flag are independent, so the table combines them.
 */
#include "widget/kvradvertschedule.h"

#include <gtest/gtest.h>

using namespace KVR;

TEST(AdvertSchedule, UpdateTimeDecidesShowAndReload)
{
    // Times are compared for difference, not order: January's time replaces this December one. An
    // answer also needs code 0 and a time that isn't empty.
    const QString last = "2026-12-17 10:00:00";
    struct Case
    {
        const char* name;
        bool hidden;
        int code;
        QString time;
        bool reload;
    };
    const Case cases[] = {
        {"newer time", false, 0, "2026-12-17 11:00:00", true},
        {"older time also counts", false, 0, "2026-01-01 00:00:00", true},
        {"newer time while hidden by the page", true, 0, "2026-12-17 11:00:00", true},
        {"same time", false, 0, last, false},
        {"same time while hidden", true, 0, last, false},
        {"service error", false, 7, "2026-12-17 11:00:00", false},
        {"no answer", false, -1, QString(), false},
        {"empty time", false, 0, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVRAdvertSchedule schedule(last);
        if (c.hidden)
            schedule.SetHidden();
        EXPECT_EQ(schedule.TakeUpdateTime(c.code, c.time), c.reload);
        EXPECT_EQ(schedule.LastUpdateTime(), c.reload ? c.time : last);
        // Neither answer clears the page's hide flag: the check after the next load hides again.
        EXPECT_EQ(schedule.ShowAfterLoad(), !c.hidden);
        // Once taken, the same time does nothing more.
        EXPECT_FALSE(schedule.TakeUpdateTime(c.code, schedule.LastUpdateTime()));
    }
}

TEST(AdvertSchedule, FirstTimeOfAnEmptyScheduleCounts)
{
    // With no stored time, the first real one differs and counts.
    KVRAdvertSchedule schedule;
    EXPECT_TRUE(schedule.ShowAfterLoad());
    EXPECT_TRUE(schedule.TakeUpdateTime(0, "2026-12-17 10:00:00"));
    schedule.SetHidden();
    EXPECT_FALSE(schedule.ShowAfterLoad());
}

TEST(AdvertSchedule, PageUrlCarriesLocalTime)
{
    // Milliseconds are padded to three digits, so 89 ends the stamp as 089.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::LocalTime);
    EXPECT_EQ(KVRAdvertSchedule::PageUrl("https://svc.example/adv", now), "https://svc.example/adv?time=20260304050607089");
}
