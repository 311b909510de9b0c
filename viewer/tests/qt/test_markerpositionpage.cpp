/*
 * Checks the position page, which shows one longitude and latitude as decimal degrees, as degrees
 * and minutes, and as degrees, minutes and seconds. Leaving an edited field parses its notation,
 * rewrites the others and emits the new position once, while filling from code emits nothing. The
 * first fill also connects the fields, so it has to come before any simulated entry. The
 * constructor's number selects the layout: 1 gives the tabs with the three notations, 2 gives
 * plain decimal fields with an anchor box.
 */
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpointsapceinfo.h"

#include "fieldinput.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using FieldInput::Enter;
using FieldInput::Leave;
using KVR::KVRPointSapceInfo;

namespace {

class MarkerPositionPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // This first fill connects the fields; without it the entries in the tests would emit
        // nothing.
        page.SetLonLat(0.0, 45.0);
        page.SetHeight(0.0);
    }

    // Returned as text and not as numbers, because "-0" carries a sign that an integer would lose.
    QStringList DmsLon() const
    {
        const KVR::DFMTab* tab = page.GetDFMTab();
        return {tab->m_pLonDegreeEdit->text(), tab->m_pLonMinuteEdit->text(), tab->m_pLonSecondEdit->text()};
    }
    QStringList DmLon() const
    {
        return {page.GetDFTab()->m_pLonDegreeEdit->text(), page.GetDFTab()->m_pLonMinuteEdit->text()};
    }

    KVRPointSapceInfo page{1, nullptr};
    // Declared after page because the spies attach to it during construction. The fills in SetUp
    // are silent, so both start at 0.
    QSignalSpy moved{&page, &KVRPointSapceInfo::SignalLonLatVauleChanged};
    QSignalSpy raised{&page, &KVRPointSapceInfo::SignalHeiValueChanged};
};

TEST_F(MarkerPositionPage, EachNotationRewritesTheOthersAndEmits)
{
    KVRPointSapceInfo& p = page;
    const struct
    {
        const char* name;
        std::function<void()> enter;
        double emitted;
        QStringList dms;
        QStringList dm;
    } cases[] = {
        {"decimal -0.5", [&p] { Enter(p.GetXSTab()->m_pLonEdit, "-0.5"); }, -0.5, {"-0", "30", "0.0000"},
            {"-0", "30.0000"}},
        {"dms -0 30 0",
            [&p] {
                // The first fields are set without being left, so only the last one commits the
                // entry and a single signal results. The sign comes from the text "-0": -(0 +
                // 30/60) = -0.5.
                p.GetDFMTab()->m_pLonDegreeEdit->setText("-0");
                p.GetDFMTab()->m_pLonMinuteEdit->setText("30");
                Enter(p.GetDFMTab()->m_pLonSecondEdit, "0");
            },
            -0.5, {"-0", "30", "0.0000"}, {"-0", "30.0000"}},
        {"decimal 200 is clamped", [&p] { Enter(p.GetXSTab()->m_pLonEdit, "200"); }, 180.0, {"180", "0", "0.0000"},
            {"180", "0.0000"}},
        {"dms 200 is not",
            [&p] {
                p.GetDFMTab()->m_pLonMinuteEdit->setText("0");
                p.GetDFMTab()->m_pLonSecondEdit->setText("0");
                // Only the decimal field limits longitude to 180; the same 200 entered here passes
                // through unchanged.
                Enter(p.GetDFMTab()->m_pLonDegreeEdit, "200");
            },
            200.0, {"200", "0", "0.0000"}, {"200", "0.0000"}},
        {"dm -12 30",
            [&p] {
                p.GetDFTab()->m_pLonDegreeEdit->setText("-12");
                Enter(p.GetDFTab()->m_pLonMinuteEdit, "30");
            },
            -12.5, {"-12", "30", "0.0000"}, {"-12", "30.0000"}},
        {"dms 12 90 0 is normalised",
            [&p] {
                p.GetDFMTab()->m_pLonDegreeEdit->setText("12");
                p.GetDFMTab()->m_pLonSecondEdit->setText("0");
                // Minutes above 59 carry over: 12 + 90/60 = 13.5, which is written back as 13
                // degrees 30 minutes.
                Enter(p.GetDFMTab()->m_pLonMinuteEdit, "90");
            },
            13.5, {"13", "30", "0.0000"}, {"13", "30.0000"}},
        {"unparsable decimal counts as 0", [&p] { Enter(p.GetXSTab()->m_pLonEdit, "east"); }, 0.0,
            {"0", "0", "0.0000"}, {"0", "0.0000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts from a longitude that no case produces, so leftovers of the previous case
        // cannot pass as a result.
        page.SetLonLat(1.0, 45.0);
        moved.clear();
        c.enter();
        ASSERT_EQ(moved.count(), 1);
        EXPECT_DOUBLE_EQ(moved.at(0).at(0).toDouble(), c.emitted);
        // An edited longitude is sent together with the untouched latitude.
        EXPECT_DOUBLE_EQ(moved.at(0).at(1).toDouble(), 45.0);
        EXPECT_EQ(DmsLon(), c.dms);
        EXPECT_EQ(DmLon(), c.dm);
        EXPECT_EQ(page.GetXSTab()->m_pLonEdit->text(), QString::number(c.emitted, 'f', 10));
    }
}

TEST_F(MarkerPositionPage, WritesSecondsAndDecimalMinutesWithFourDecimals)
{
    page.SetLonLat(11.315103, -39.2296);
    // 0.315103 x 60 = 18.90618, shown as 18.9062 in decimal minutes. The remaining 0.90618 x 60
    // gives 54.3708 seconds.
    EXPECT_EQ(DmsLon(), (QStringList{"11", "18", "54.3708"}));
    EXPECT_EQ(DmLon(), (QStringList{"11", "18.9062"}));
    EXPECT_EQ(page.GetXSTab()->m_pLonEdit->text(), QString("11.3151030000"));
    EXPECT_EQ(page.GetDFMTab()->m_pLatDegreeEdit->text(), QString("-39"));
    // The degree field alone holds the sign; the minutes are positive: 0.2296 x 60 = 13.776.
    EXPECT_EQ(page.GetDFTab()->m_pLatMinuteEdit->text(), QString("13.7760"));

    moved.clear();
    // Decimal latitude is limited to 90 in either direction's magnitude, so -95 becomes -90.
    Enter(page.GetXSTab()->m_pLatEdit, "-95");
    ASSERT_EQ(moved.count(), 1);
    EXPECT_DOUBLE_EQ(moved.at(0).at(0).toDouble(), 11.315103);
    EXPECT_DOUBLE_EQ(moved.at(0).at(1).toDouble(), -90.0);
}

TEST_F(MarkerPositionPage, FillingIsSilentAndFieldsStayConnectedOnce)
{
    KVRPointSapceInfo fresh(1, nullptr);
    QSignalSpy freshMoved(&fresh, &KVRPointSapceInfo::SignalLonLatVauleChanged);
    Enter(fresh.GetXSTab()->m_pLonEdit, "5");
    EXPECT_EQ(freshMoved.count(), 0) << "fields are connected by the first fill";

    // Repeated fills would expose a connection added anew each time: the single entry below would
    // then emit more than once. The last pass has i = 19, hence a height of 190.
    for (int i = 0; i < 20; ++i) {
        page.SetLonLat(i, i / 2.0);
        page.SetHeight(i * 10.0);
    }
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(raised.count(), 0);
    EXPECT_EQ(page.GetHeightEdit()->text(), QString("190.0000000000"));

    Enter(page.GetHeightEdit(), "12.5");
    ASSERT_EQ(raised.count(), 1);
    EXPECT_DOUBLE_EQ(raised.at(0).at(0).toDouble(), 12.5);
    EXPECT_EQ(page.GetHeightEdit()->text(), QString("12.5000000000"));
    EXPECT_EQ(moved.count(), 0);

    // The rewrite after that entry kept the field connected once.
    Enter(page.GetHeightEdit(), "3");
    EXPECT_EQ(raised.count(), 2);
}

TEST_F(MarkerPositionPage, ReturnTakesNothingUntilTheFieldIsLeft)
{
    KVR::KVREnteredLineEdit* field = page.GetXSTab()->m_pLonEdit;
    field->setText("7.25");
    // Return and the keypad's Enter are separate keys in Qt, so both are tried.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(moved.count(), 0);
    Leave(field);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_DOUBLE_EQ(moved.at(0).at(0).toDouble(), 7.25);
}

TEST(ModelPositionPage, ShowsDecimalFieldsAndAnAnchor)
{
    KVRPointSapceInfo page(2, nullptr);
    // isHidden() is used because the page is never shown; isVisible() would be false for every
    // child.
    EXPECT_TRUE(page.GetTabWidget()->isHidden());
    EXPECT_FALSE(page.GetLonEdit()->isHidden());
    EXPECT_FALSE(page.GetLatEdit()->isHidden());
    EXPECT_FALSE(page.GetHeightEdit()->isEnabled());
    ASSERT_NE(page.GetAnchorBox(), nullptr);

    QSignalSpy moved(&page, &KVRPointSapceInfo::SignalLonLatVauleChanged);
    page.SetLonLat(12.5, 30.0);
    EXPECT_EQ(page.GetLonEdit()->text(), QString("12.5000000000"));
    Enter(page.GetLatEdit(), "31.75");
    ASSERT_EQ(moved.count(), 1);
    EXPECT_DOUBLE_EQ(moved.at(0).at(0).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(moved.at(0).at(1).toDouble(), 31.75);

    // Values 0, 1 and 2 map to entries 0, 2 and 1, so value and index must not be mixed up. Other
    // values, here 3 and -1, fall back to entry 1.
    const struct
    {
        int align;
        int index;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        page.SetAnchorAlign(c.align);
        EXPECT_EQ(page.GetAnchorBox()->currentIndex(), c.index);
    }
    EXPECT_EQ(page.GetAnchorBox()->itemText(1), QString("顶部中心"));

    KVRPointSapceInfo marker(1, nullptr);
    EXPECT_TRUE(marker.GetLonEdit()->isHidden());
    EXPECT_FALSE(marker.GetTabWidget()->isHidden());
    // The marker layout has no anchor box at all, so callers must expect null.
    EXPECT_EQ(marker.GetAnchorBox(), nullptr);
}

} // namespace
