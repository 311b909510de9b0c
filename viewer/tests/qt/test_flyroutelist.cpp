// The flight-path list: stored routes as rows, playing, deleting, and saving what the editor
// hands back.
#include "enginefixture.h"
#include "dialogprobe.h"
#include "scriptedprompts.h"

#include "dialog/kvrflyanimationdialog.h"
#include "dialog/kvrflyroutedialog.h"
#include "tool/kvrflyroutestore.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrflyrouteoutlinewidget.h"
#include "widget/kvrlabel.h"
#include "widget/kvrlistwidget.h"
#include "widget/kvrpushbutton.h"

#include "ekanimationpage.h"
#include "ekanimationpages.h"
#include "ekglobe3dscene.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Builds a route in memory without storing it. The file name is simply the name plus .zsf, with no
// time stamp, so tests can predict it. With points at 0 the route is empty, which is what the
// deletion test needs.
FlyRouteFile Route(const QString& name, int points)
{
    FlyRouteFile route;
    route.strRouteName = name;
    route.strFilePath = GetFlyRouteFolder() + name + QStringLiteral(".zsf");
    for (int i = 0; i < points; ++i) {
        FlyRouteViewPoint point;
        point.strPointName = QStringLiteral("视点%1").arg(i + 1);
        point.fDuration = 1.0f;
        // Each point lies one degree further east, so the view points differ: 116, 117, 118 for
        // three points.
        point.cameraState.m_dLongitude = 116.0 + i;
        route.lstViewPoints << point;
    }
    return route;
}

// The list dialog and its editors are children of owner, which is how Editor() and TearDown find
// them. Tests store their routes first, call Open() and then work through the buttons, while both
// signals are logged in emitted.
class FlyRouteList : public EngineTest::SceneTest
{
protected:
    void TearDown() override
    {
        // A test may have closed the dialog already; the QPointer is then null and the delete does
        // nothing. Deleting here, and not through owner's destructor, matters because emitted is
        // destroyed before owner and the connected lambdas write to it.
        delete dialog;
        // findChildren returns its own list, so deleting the editors does not disturb the loop.
        for (KVRFlyRouteDialog* editor : owner.findChildren<KVRFlyRouteDialog*>())
            delete editor;
        RunDeferredDeletes();
    }

    // Connects before show(), so a signal sent while the dialog appears would be logged as well.
    KVRFlyAnimationDialog* Open()
    {
        dialog = new KVRFlyAnimationDialog(&engine, &owner);
        // Both signals go into one list, so tests can check their order. The bool is formatted as
        // a number: true gives "gui 1".
        QObject::connect(dialog.data(), &KVRFlyAnimationDialog::SignalSetGUIEnabled, &owner,
                         [this](bool enabled) { emitted << QStringLiteral("gui %1").arg(enabled); });
        QObject::connect(dialog.data(), &KVRFlyAnimationDialog::SignalRecordUserOperation, &owner,
                         [this](const QString& operation) { emitted << operation; });
        dialog->show();
        return dialog;
    }

    // As the assertion sits in a helper, a failed save is recorded but does not end the test that
    // called it.
    void Store(const FlyRouteFile& route) { ASSERT_TRUE(SaveFlyRoute(route)); }

    // Lists files of any type, so a stray temporary file would break the comparisons; sorting
    // makes the result fit a fixed list.
    QStringList StoredFiles() const { return QDir(GetFlyRouteFolder()).entryList(QDir::Files, QDir::Name); }

    // Compares addresses and does not look into the page, so it can be asked about a page that has
    // already been removed.
    bool PagesHold(EKC::EKAnimationPage* page) const
    {
        EKC::EKAnimationPages* pages = scene->GetAnimationPages();
        for (int i = 0; i < pages->GetCount(); ++i)
            if (pages->GetAt(i) == page)
                return true;
        return false;
    }

    // The editor that the list dialog opened last.
    KVRFlyRouteDialog* Editor() const
    {
        // The last child is the newest, because Qt appends children as they are added. An earlier
        // editor may still be waiting for its deferred deletion.
        const QList<KVRFlyRouteDialog*> editors = owner.findChildren<KVRFlyRouteDialog*>();
        return editors.isEmpty() ? nullptr : editors.last();
    }

    // Opens a new route in the editor, names it, adds view points and saves it.
    void CreateRoute(const QString& name, int points)
    {
        // The click has to come first, since SaveInEditor works on the editor that is open at that
        // moment.
        dialog->GetCreateButton()->click();
        SaveInEditor(name, points);
    }

    // Names the route of the open editor, adds view points and saves it.
    void SaveInEditor(const QString& name, int points)
    {
        KVRFlyRouteDialog* editor = Editor();
        // Ends this helper, not the test, when no editor is open; the caller's own checks then
        // fail.
        ASSERT_NE(editor, nullptr);
        editor->GetNameEdit()->setText(name);
        for (int i = 0; i < points; ++i)
            editor->GetAddButton()->click();
        editor->GetSaveButton()->click();
        // Carries out pending deleteLater calls before the test looks at rows or asks for another
        // editor.
        RunDeferredDeletes();
    }

    QWidget owner;
    // A QPointer because the dialog can delete itself on closing; it then turns null, which tests
    // use as proof.
    QPointer<KVRFlyAnimationDialog> dialog;
    QStringList emitted;
};

TEST_F(FlyRouteList, WithoutStoredRoutesTheCaptionsShowAndTheListIsHidden)
{
    Open();
    // 230 is the height with captions and no rows; once there are rows the tests expect 400.
    EXPECT_EQ(dialog->size(), QSize(300, 230));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->GetTitleCaption()->isVisible());
    EXPECT_TRUE(dialog->GetHintCaption()->isVisible());
    EXPECT_EQ(dialog->GetHintCaption()->text(), QStringLiteral("编辑飞行路径，您即可在zozo4中遨游"));
    EXPECT_FALSE(dialog->GetListWidget()->isVisible());
    EXPECT_EQ(dialog->GetCreateButton()->text(), QStringLiteral("创建飞行路径"));
}

// Four files go in and three remain, but there are only two rows. b holds no view points and is
// deleted. d also yields none, yet it is kept because its content is damaged and may still be
// worth something to the user.
TEST_F(FlyRouteList, StoredRoutesBecomeRowsAndEmptyOnesAreDeletedUnlessDamaged)
{
    Store(Route(QStringLiteral("a"), 2));
    Store(Route(QStringLiteral("b"), 0));
    Store(Route(QStringLiteral("c"), 3));
    const QString damaged = GetFlyRouteFolder() + QStringLiteral("d.zsf");
    {
        // The extra scope closes the file, so its bytes are on disk before Open() reads the
        // folder.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text breaks off inside the first view point. The reader drops that point and marks
        // the file suspect, so d looks empty in the same way as b.
        file.write("<FlyRoute><RouteName>d</RouteName><ViewPoint><Duration>1");
    }
    Open();
    EXPECT_EQ(StoredFiles(), (QStringList{"a.zsf", "c.zsf", "d.zsf"}));
    ASSERT_EQ(dialog->GetListWidget()->count(), 2);
    EXPECT_TRUE(dialog->GetListWidget()->isVisible());
    EXPECT_FALSE(dialog->GetTitleCaption()->isVisible());
    EXPECT_FALSE(dialog->GetHintCaption()->isVisible());
    EXPECT_EQ(dialog->size(), QSize(300, 400));
    const char* names[] = {"a", "c"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        KVRFlyRouteOutlineWidget* row = dialog->GetRow(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetNameLabel()->text(), QString::fromLatin1(names[i]));
        EXPECT_EQ(dialog->GetListWidget()->item(i)->sizeHint(), QSize(250, 35));
        // Each row has its own page, and that page must be registered with the scene for the route
        // to play.
        EXPECT_TRUE(PagesHold(row->GetAnimationPage()));
        EXPECT_EQ(row->GetPlayButton()->toolTip(), QStringLiteral("播放"));
        EXPECT_EQ(row->GetPlayButton()->size(), QSize(24, 24));
    }
}

// The page stops at once, but the button of the stopped row follows later. Each row has a 500 ms
// timer that compares its button with the page, so for up to one tick the first row still shows
// the pause tip.
TEST_F(FlyRouteList, StartingOneRowStopsTheOtherWhoseButtonTurnsBackOnItsNextTick)
{
    Store(Route(QStringLiteral("a"), 2));
    Store(Route(QStringLiteral("b"), 2));
    Open();
    KVRFlyRouteOutlineWidget* first = dialog->GetRow(0);
    KVRFlyRouteOutlineWidget* second = dialog->GetRow(1);
    ASSERT_TRUE(first && second);

    first->GetPlayButton()->click();
    EXPECT_TRUE(first->GetAnimationPage()->IsPlaying());
    EXPECT_EQ(first->GetPlayButton()->toolTip(), QStringLiteral("暂停"));
    EXPECT_TRUE(first->GetPlayTimer()->isActive());
    EXPECT_EQ(first->GetPlayTimer()->interval(), 500);

    second->GetPlayButton()->click();
    EXPECT_FALSE(first->GetAnimationPage()->IsPlaying());
    EXPECT_TRUE(second->GetAnimationPage()->IsPlaying());
    EXPECT_EQ(first->GetPlayButton()->toolTip(), QStringLiteral("暂停"));
    // Calls the slot by name instead of waiting half a second. invokeMethod returns false when no
    // such slot exists, so a renamed slot fails here and not in the checks below.
    ASSERT_TRUE(QMetaObject::invokeMethod(first, "SlotPlayTimeout"));
    EXPECT_EQ(first->GetPlayButton()->toolTip(), QStringLiteral("播放"));
    EXPECT_FALSE(first->GetPlayTimer()->isActive());
    // The same tick on a row that is still playing must leave its button alone.
    ASSERT_TRUE(QMetaObject::invokeMethod(second, "SlotPlayTimeout"));
    EXPECT_EQ(second->GetPlayButton()->toolTip(), QStringLiteral("暂停"));

    // Pausing keeps the page where it is.
    second->GetPlayButton()->click();
    EXPECT_FALSE(second->GetAnimationPage()->IsPlaying());
    EXPECT_EQ(second->GetPlayButton()->toolTip(), QStringLiteral("播放"));
    EXPECT_FALSE(second->GetPlayTimer()->isActive());
    // One code for each click: start the first, start the second, pause the second. Stopping the
    // first row as a side effect adds none.
    EXPECT_EQ(emitted, (QStringList{"0227", "0227", "0227"}));
}

TEST_F(FlyRouteList, DeletingTheLastRowRestoresTheCaptionsAndRemovesFileAndPage)
{
    const FlyRouteFile route = Route(QStringLiteral("a"), 2);
    Store(route);
    Open();
    // Held in a QPointer so the test can see the row widget go away.
    QPointer<KVRFlyRouteOutlineWidget> row = dialog->GetRow(0);
    ASSERT_NE(row, nullptr);
    // Counted after Open(), when the row's page is already included, so deletion must lower it by
    // exactly one.
    const int pages = scene->GetAnimationPages()->GetCount();
    EKC::EKAnimationPage* page = row->GetAnimationPage();
    // Deletion happens while the route is playing, the harder case, since both page and timer are
    // in use.
    row->GetPlayButton()->click();

    row->GetDeleteButton()->click();
    RunDeferredDeletes();
    EXPECT_TRUE(row.isNull());
    EXPECT_FALSE(QFile::exists(route.strFilePath));
    EXPECT_EQ(scene->GetAnimationPages()->GetCount(), pages - 1);
    EXPECT_FALSE(PagesHold(page));
    EXPECT_EQ(dialog->GetListWidget()->count(), 0);
    // The emptied list stays visible beside the captions, unlike after opening without stored
    // routes, where it is hidden.
    EXPECT_TRUE(dialog->GetListWidget()->isVisible());
    EXPECT_TRUE(dialog->GetTitleCaption()->isVisible());
    EXPECT_TRUE(dialog->GetHintCaption()->isVisible());
    EXPECT_EQ(dialog->size(), QSize(300, 230));
}

TEST_F(FlyRouteList, ClosingStopsPlayingRoutesAndGivesTheInterfaceBack)
{
    Store(Route(QStringLiteral("a"), 2));
    Open();
    // Fetched before closing, so the check afterwards does not have to go through a row of the
    // closed dialog.
    EKC::EKAnimationPage* page = dialog->GetRow(0)->GetAnimationPage();
    dialog->GetRow(0)->GetPlayButton()->click();
    dialog->close();
    EXPECT_FALSE(page->IsPlaying());
    // The first entry comes from the play click; closing then adds the signal that enables the
    // interface again.
    EXPECT_EQ(emitted, (QStringList{"0227", "gui 1"}));
}

TEST_F(FlyRouteList, ANewRouteIsSavedUnderItsNameAndTimeAndEditingRewritesTheSameFile)
{
    Open();
    dialog->GetCreateButton()->click();
    // The list hides while the editor is open and comes back after saving.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(emitted, QStringList{"0229"});
    SaveInEditor(QStringLiteral("长安街"), 2);
    ASSERT_EQ(StoredFiles().size(), 1);
    const QString fileName = StoredFiles()[0];
    // The 17 digits are date, time and milliseconds, as built by NewFlyRoutePath.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^长安街-\\d{17}\\.zsf$")).match(fileName).hasMatch())
        << fileName.toStdString();
    ASSERT_EQ(dialog->GetListWidget()->count(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(300, 400));
    EXPECT_FALSE(dialog->GetTitleCaption()->isVisible());
    KVRFlyRouteOutlineWidget* row = dialog->GetRow(0);
    // The row must know the new path; without it a later edit could not rewrite the same file.
    EXPECT_EQ(row->GetFlyRoute().strFilePath, GetFlyRouteFolder() + fileName);
    EXPECT_EQ(row->GetFlyRoute().lstViewPoints.size(), 2);

    row->GetEditButton()->click();
    KVRFlyRouteDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(editor->GetNameEdit()->text(), QStringLiteral("长安街"));
    editor->GetNameEdit()->setText(QStringLiteral("长安街东段"));
    editor->GetAddButton()->click();
    editor->GetSaveButton()->click();
    RunDeferredDeletes();

    // The file keeps the name from its first save although the route was renamed, so file name and
    // route name may differ from here on.
    EXPECT_EQ(StoredFiles(), QStringList{fileName});
    ASSERT_EQ(dialog->GetListWidget()->count(), 1);
    // The row is fetched again, since the pointer from before the edit need not be valid any more.
    EXPECT_EQ(dialog->GetRow(0)->GetNameLabel()->text(), QStringLiteral("长安街东段"));
    QList<FlyRouteFile> routes;
    LoadFlyRoutes(routes);
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].strRouteName, QStringLiteral("长安街东段"));
    // Two points from the first save plus the one added while editing.
    EXPECT_EQ(routes[0].lstViewPoints.size(), 3);
}

TEST_F(FlyRouteList, ANameWithFolderPartsIsSavedInsideTheFolder)
{
    Open();
    CreateRoute(QStringLiteral("../x/y"), 1);
    const QStringList files = StoredFiles();
    ASSERT_EQ(files.size(), 1);
    // The same cleaning as in NewFlyRoutePath: "../x/y" becomes "_x_y" before the dash and the
    // stamp.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("_x_y-"))) << files[0].toStdString();
    EXPECT_FALSE(QDir(GetFlyRouteFolder() + QStringLiteral("../x")).exists());
    QList<FlyRouteFile> routes;
    LoadFlyRoutes(routes);
    ASSERT_EQ(routes.size(), 1);
    // Only the file name is cleaned; the name inside the file stays as typed.
    EXPECT_EQ(routes[0].strRouteName, QStringLiteral("../x/y"));
}

TEST_F(FlyRouteList, AFailedSaveIsReportedAndAddsNoRow)
{
    // Has to exist before the save, so that the message is recorded in Requests() for the checks
    // below.
    ScriptedPrompts prompts;
    QDir().mkpath(sceneEngine.appData.Path() + QStringLiteral("/Orvanta"));
    {
        // Opening for writing creates an empty file where the Temp folder belongs, which makes
        // every later save fail.
        QFile blocker(sceneEngine.appData.Path() + QStringLiteral("/Orvanta/Temp"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Open();
    CreateRoute(QStringLiteral("a"), 1);
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts.Requests()[0].text, QStringLiteral("飞行路径保存失败！"));
    EXPECT_EQ(dialog->GetListWidget()->count(), 0);
    // The list must return after a failed save too, or the user would be left with neither window.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(300, 230));
}

TEST_F(FlyRouteList, ClosingTheEditorWithoutSavingClosesTheListToo)
{
    Open();
    dialog->GetCreateButton()->click();
    KVRFlyRouteDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // Adds a point, so there is unsaved work when the editor is closed; it must not reach the
    // folder.
    editor->GetAddButton()->click();
    TitleCloseButton(editor)->click();
    RunDeferredDeletes();
    // The list dialog deletes itself here, and the last signal gives the interface back.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(StoredFiles().isEmpty());
    EXPECT_EQ(emitted, (QStringList{"0229", "gui 1"}));
}

} // namespace
