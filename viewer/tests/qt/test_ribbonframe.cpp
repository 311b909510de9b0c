/*
 * Checks the parts a ribbon tab is built from, without an engine or a server: the style sheet
 * builders, the tool button's padding and clicks, and the groups and their tab. Buttons are added
 * to a group and groups to a tab, which lines them up in a splitter. FinishGroups locks the
 * handles present at that moment, so the order of AddGroup and FinishGroups decides which groups
 * can be dragged. The tests share no state, and each builds its own widgets.
 */
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrribbontabwidget.h"

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// The %1 takes the menu's width in pixels. The texts are compared character by character, so the
// spacing and the commented-out colour belong to the expectation.
const char* const kMenuHead =
    "QMenu{background:white;border:0px;border-radius:3px;width:%1px;font-size:12px; font-weight:normal; "
    "font-family:'Microsoft YaHei'; /*color:#333;*/}";

} // namespace

TEST(RibbonFrame, StyleSheetBuildersGiveTheExactTexts)
{
    struct Case {
        QString actual;
        QString expected;
    };
    const QString icon = QStringLiteral(":/Images/a.png");
    // Both tool button builders begin with this text, and the menu variant only appends the rule
    // for its indicator.
    const QString buttonHead =
        QStringLiteral("QToolButton{background:url(:/Images/a.png) top center no-repeat;border:0px;min-width: 48px;"
                       "padding-top: 26px;margin-top:0px;}QToolButton:hover{background-color:#c4c4c4;}"
                       "QToolButton:pressed{background:#c4c4c4 url(:/Images/a.png)top center no-repeat;}");
    // The menu builder is tried with two widths, so a fixed number in the text would fail one of
    // them.
    const Case cases[] = {
        {GetMenuStyleSheet(120),
         QString::fromLatin1(kMenuHead).arg(120)
             + "QMenu::item{height:35px;}QMenu::item:selected:enabled{background:#499afb;color:white;}"
               "QMenu::item:selected:!enabled{background:transparent;}"},
        {GetMenuStyleSheet(105),
         QString::fromLatin1(kMenuHead).arg(105)
             + "QMenu::item{height:35px;}QMenu::item:selected:enabled{background:#499afb;color:white;}"
               "QMenu::item:selected:!enabled{background:transparent;}"},
        {GetIconMenuStyleSheet(186),
         QString::fromLatin1(kMenuHead).arg(186)
             + "QMenu::item{padding:0px 65px 0px 50px;height:35px;}QMenu::item:selected{background:#499afb;"
               "color:white;}QMenu::icon{position: absolute;left: 20px;}"},
        {GetToolButtonStyleSheet(icon), buttonHead},
        {GetMenuToolButtonStyleSheet(icon),
         buttonHead + "QToolButton::menu-indicator{subcontrol-position: right center;}"},
    };
    // Standard strings are compared because a failing test then prints them as readable text.
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.toStdString(), c.expected.toStdString());
}

TEST(RibbonFrame, BothPaddingFormsSetTheSameStyleSheet)
{
    const QString expected = QStringLiteral(
        "QToolButton{background:transparent;}QToolButton{border:0px;padding-left: 4px;padding-right: 11px;}"
        "QToolButton:hover,select{background-color:#dddddd;}");
    // A bare widget shows that the static form works on others than this button class.
    QWidget other;
    KVRControlToolButton::SetPadding(&other, 4, 11);
    KVRControlToolButton button(QString{});
    button.SetPadding(4, 11);
    EXPECT_EQ(other.styleSheet(), expected);
    EXPECT_EQ(button.styleSheet(), expected);
}

TEST(RibbonFrame, ControlToolButtonClicksOnlyOnALeftPress)
{
    KVRControlToolButton button(QString{});
    // The simulated clicks land in the middle of the button, so it is given a definite size first.
    button.resize(40, 40);
    QSignalSpy clicks(&button, &QToolButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(&button, Qt::RightButton);
    QTest::mouseClick(&button, Qt::MiddleButton);
    // The count stays at the one left click, and the check below makes sure that no other button
    // leaves it pressed.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button.isDown());
}

TEST(RibbonFrame, FinishedGroupsCannotBeDraggedAndRemovingEmptiesThePage)
{
    KVRRibbonTabWidget tab;
    for (const char* title : {"a", "b", "c"}) {
        auto* group = new KVRRibbonTabGroupWidget(QString::fromLatin1(title));
        group->AddButton(new KVRRibbonButton(QStringLiteral("x"), QString{}));
        tab.AddGroup(group);
    }
    tab.FinishGroups();
    QSplitter* splitter = tab.GetSplitter();
    // A splitter has a handle for each widget, handle i lying before widget i. Qt keeps handle 0
    // hidden, but it is checked all the same.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(splitter->handle(i)->isEnabled()) << i;

    auto* extra = new KVRRibbonTabGroupWidget(QStringLiteral("d"));
    tab.AddGroup(extra);
    // Added after FinishGroups, this group has a handle that can still be dragged.
    EXPECT_TRUE(splitter->handle(3)->isEnabled());
    EXPECT_EQ(extra->GetTitle(), QStringLiteral("d"));

    tab.RemoveAllGroups();
    EXPECT_EQ(splitter->count(), 0);
}

TEST(RibbonFrame, ClearGroupDeletesButtonsAndTitle)
{
    KVRRibbonTabGroupWidget group(QStringLiteral("g"));
    QPointer<QWidget> button = new KVRRibbonButton(QStringLiteral("x"), QString{});
    group.AddButton(button);
    group.ClearGroup();
    // No events are processed in between, so the pointer is null only if ClearGroup deletes the
    // button at once and not later.
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(group.findChildren<QPushButton*>().isEmpty());
    // The layout must be empty as well, with no item left over from the deleted widgets.
    EXPECT_EQ(group.layout()->count(), 0);
}
