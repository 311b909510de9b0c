/*
 * Checks the extrusion settings page: which parts are shown for a feature kind, which are enabled,
 * and what it reports when edited. The feature kind decides between an end line and an end face,
 * and the extrusion check box switches the other controls, subject to the switches of the nested
 * style pages. Values can be set and read back at once, but edits are reported only after
 * ConnectSignals. That call belongs after the initial values and should happen once per page,
 * because each call adds another set of connections.
 */
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrstretchpropertyinfo.h"

#include "fieldinput.h"
#include "stylepagefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

using KVR::KVRStretchPropertyInfo;

namespace {

class ExtrusionPage : public StylePageTest::SceneFixture
{
protected:
    // Declared before the spy, which needs a constructed page to attach to.
    KVRStretchPropertyInfo page{engine, nullptr};
    QSignalSpy values{&page, &KVRStretchPropertyInfo::SignalStretchValueChanged};
};

// The area page's own colour field (its outline page has another).
KVR::KVRClickedLineEdit* ColorFieldOf(KVR::KVRAreaStyleInfo* area)
{
    // A recursive search could return the nested outline page's colour field instead.
    return area->findChild<KVR::KVRClickedLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST_F(ExtrusionPage, FeatureKindShowsTheEndLineOrTheEndFace)
{
    const struct
    {
        int kind;
        bool endLineHidden;
        bool endAreaHidden;
    } cases[] = {{0, false, true}, {1, true, false}};
    // Kind 0 shows the end line controls and hides the end face; kind 1 does the reverse. The side
    // wall page is shown for both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        KVRStretchPropertyInfo kindPage(engine, nullptr);
        kindPage.SetFeatureKind(c.kind);
        EXPECT_EQ(kindPage.GetFeatureKind(), c.kind);
        // The page itself is not shown, so isVisible would be false for everything; isHidden tells
        // what was hidden explicitly.
        EXPECT_EQ(kindPage.GetEndLineCheckBox()->isHidden(), c.endLineHidden);
        EXPECT_EQ(kindPage.GetEndLineSeparator()->isHidden(), c.endLineHidden);
        EXPECT_EQ(kindPage.GetEndLinePage()->isHidden(), c.endLineHidden);
        EXPECT_EQ(kindPage.GetEndAreaPage()->isHidden(), c.endAreaHidden);
        EXPECT_FALSE(kindPage.GetSideAreaPage()->isHidden());
    }
}

TEST_F(ExtrusionPage, EnablingFollowsTheCustomStyleSwitches)
{
    page.ConnectSignals();
    KVR::KVRAreaStyleInfo* side = page.GetSideAreaPage();
    EXPECT_EQ(side->GetCustomStyleCheckBox()->text(), QString("自定义立面风格"));
    EXPECT_EQ(page.GetEndAreaPage()->GetCustomStyleCheckBox()->text(), QString("自定义末端面风格"));
    QSignalSpy switched(&page, &KVRStretchPropertyInfo::SignalStretchIsCheckChanged);

    // Qt emits no toggle when a box is set to the state it already has, so it is switched on first
    // to make switching off take effect.
    page.GetStretchCheckBox()->setChecked(true);
    page.GetStretchCheckBox()->setChecked(false);
    for (QWidget* widget : {static_cast<QWidget*>(page.GetValueEdit()), static_cast<QWidget*>(page.GetModeBox()),
             static_cast<QWidget*>(page.GetHeadCheckBox()), static_cast<QWidget*>(page.GetSideCheckBox()),
             static_cast<QWidget*>(side), static_cast<QWidget*>(page.GetEndLineCheckBox()),
             static_cast<QWidget*>(page.GetEndLinePage()), static_cast<QWidget*>(page.GetEndAreaPage())})
        EXPECT_FALSE(widget->isEnabled());

    page.GetStretchCheckBox()->setChecked(true);
    // On, off and on again: one report per toggle.
    EXPECT_EQ(switched.count(), 3);
    EXPECT_TRUE(page.GetValueEdit()->isEnabled());
    EXPECT_TRUE(side->isEnabled());
    EXPECT_TRUE(side->GetCustomStyleCheckBox()->isEnabled());
    // Extrusion enables the side page and its custom switch, but the colour field and the outline
    // page also wait for that switch, which is still off.
    EXPECT_FALSE(ColorFieldOf(side)->isEnabled());
    EXPECT_FALSE(side->GetOutlinePage()->isEnabled());
    EXPECT_FALSE(ColorFieldOf(page.GetEndAreaPage())->isEnabled());
    EXPECT_TRUE(page.GetEndLineCheckBox()->isEnabled());
    // The end line page follows its own check box, which extrusion has only made available.
    EXPECT_FALSE(page.GetEndLinePage()->isEnabled());

    QSignalSpy endLine(&page, &KVRStretchPropertyInfo::SignalStretchModuanLineIsCheckChanged);
    page.GetEndLineCheckBox()->setChecked(true);
    EXPECT_TRUE(page.GetEndLinePage()->isEnabled());
    page.GetEndLineCheckBox()->setChecked(false);
    EXPECT_FALSE(page.GetEndLinePage()->isEnabled());
    EXPECT_EQ(endLine.count(), 2);

    // With its custom switch on, the side-wall page's editing widgets come back with extrusion.
    side->GetCustomStyleCheckBox()->setChecked(true);
    page.GetStretchCheckBox()->setChecked(false);
    page.GetStretchCheckBox()->setChecked(true);
    EXPECT_TRUE(ColorFieldOf(side)->isEnabled());
}

TEST_F(ExtrusionPage, ValueFieldTakesTenDigitsAndSixDecimals)
{
    const struct
    {
        const char* typed;
        // The eleventh digit and the seventh decimal are refused, and so is any digit after a
        // leading zero, hence 007 becomes 0. The sign does not count as a digit.
        const char* shown;
    } cases[] = {{"55555555555", "5555555555"}, {"007", "0"}, {"5555555555.5", "5555555555.5"},
        {"-12.125", "-12.125"}, {"1.1234567", "1.123456"}, {"-0", "-0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FieldInput::Typed(page.GetValueEdit(), c.typed), QString(c.shown));
    }
}

TEST_F(ExtrusionPage, ReportsOnlyAfterConnectSignals)
{
    // The arguments are value, mode, then head, end and side visibility. The report carries the
    // same five in the same order.
    page.SetStretchValue("25", 2, true, false, true);
    page.GetStretchCheckBox()->setChecked(true);
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(page.GetStretchValue(), QString("25"));
    EXPECT_EQ(page.GetStretchStyle(), 2);
    EXPECT_TRUE(page.IsHeadVisible());
    EXPECT_FALSE(page.IsEndVisible());
    EXPECT_TRUE(page.IsSideVisible());

    page.ConnectSignals();
    page.GetValueEdit()->setText("30.5");
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0), (QList<QVariant>{"30.5", 2, true, false, true}));

    page.GetValueEdit()->clear();
    ASSERT_EQ(values.count(), 2);
    // Clearing the field is reported as an empty string, not skipped or turned into 0.
    EXPECT_EQ(values.at(1).at(0).toString(), QString(""));

    page.GetModeBox()->setCurrentIndex(0);
    page.GetEndCheckBox()->setChecked(true);
    ASSERT_EQ(values.count(), 4);
    // The mode and the end box each send their own report, and each carries the full set of
    // values. The last one therefore holds both changes along with the cleared value.
    EXPECT_EQ(values.at(3), (QList<QVariant>{"", 0, true, true, true}));
}

TEST_F(ExtrusionPage, EveryConnectSignalsCallConnectsAgain)
{
    page.ConnectSignals();
    page.ConnectSignals();
    page.GetHeadCheckBox()->setChecked(true);
    // Connections are not unique: after two calls a single toggle is reported twice.
    EXPECT_EQ(values.count(), 2);
}

} // namespace
