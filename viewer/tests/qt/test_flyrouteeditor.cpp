// The flight-path editor: view-point rows, preview and handing the route back.
#include "enginefixture.h"
#include "dialogprobe.h"

#include "dialog/kvrflyroutedialog.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrlistwidget.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtextedit.h"
#include "widget/kvrtoolbuttonex.h"
#include "widget/kvrviewpointwidget.h"

#include "ekanimationpage.h"
#include "ekanimationpages.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <QListWidgetItem>
#include <QPointer>
#include <QScreen>
#include <QValidator>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// A dialog under test may delete itself on saving, so it is held in a QPointer, and TearDown's
// delete then does nothing. Pending deferred deletions are run there so that none is left over
// once the scene goes.
class FlyRouteEditor : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        owner.resize(1000, 700);
        editor = new KVRFlyRouteDialog(&owner);
        editor->SetEngineAndItem(&engine, nullptr);
        QObject::connect(editor.data(), &KVRFlyRouteDialog::SignalReturnToFlyList, &owner,
                         [this](bool closeFlag, QListWidgetItem* item, const FlyRouteFile& route) {
                             // The route arrives by reference and is copied, so it can still be
                             // checked after the editor is gone.
                             returned.append({closeFlag, item, route});
                         });
        editor->show();
    }
    void TearDown() override
    {
        delete editor;
        RunDeferredDeletes();
    }

    void LookAt(double lon, double lat)
    {
        EKC::EKCameraState state;
        state.m_dLongitude = lon;
        state.m_dLatitude = lat;
        state.m_dDistance = 3000.0;
        scene->GetSphereCamera()->JumpTo(state, false);
    }

    // A folded row is 35 high. An open one is 100 as the first row and 130 further down, where the
    // line for the time is shown as well.
    QList<int> RowHeights() const
    {
        QList<int> heights;
        for (int i = 0; i < editor->GetListWidget()->count(); ++i)
            heights << editor->GetListWidget()->item(i)->sizeHint().height();
        return heights;
    }

    // Fields stand in the order of the signal's arguments, since the lambda in SetUp fills them by
    // position.
    struct Returned
    {
        bool closeFlag;
        QListWidgetItem* item;
        FlyRouteFile route;
    };

    QWidget owner;
    QPointer<KVRFlyRouteDialog> editor;
    QList<Returned> returned;
};

TEST_F(FlyRouteEditor, ANewEditorIsEmptyWithItsNameSelected)
{
    EXPECT_EQ(editor->size(), QSize(300, 280));
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->GetNameEdit()->text(), QStringLiteral("未命名的飞行路径"));
    // With the default name selected, typing replaces it at once.
    EXPECT_EQ(editor->GetNameEdit()->selectedText(), QStringLiteral("未命名的飞行路径"));
    EXPECT_TRUE(editor->GetEmptyLabel()->isVisible());
    EXPECT_EQ(editor->GetEmptyLabel()->text(), QStringLiteral("您还未新增视点，无法预览"));
    EXPECT_FALSE(editor->GetListWidget()->isVisible());
    EXPECT_EQ(editor->GetPreviewButton()->text(), QStringLiteral("预览"));
    // There is nothing to play until the first view point has been added.
    EXPECT_FALSE(editor->GetPreviewButton()->isEnabled());
    EXPECT_TRUE(editor->GetHelpText()->toPlainText().startsWith(QStringLiteral("将zozo调整至")));
    EXPECT_EQ(editor->GetHelpText()->height(), 90);
}

TEST_F(FlyRouteEditor, AddedViewPointsTakeTheCameraAndOnlyLaterOnesHaveATime)
{
    LookAt(116.0, 39.0);
    editor->GetAddButton()->click();
    EXPECT_EQ(editor->height(), 600);
    // Centred across the owner, (1000 - 300) / 2 = 350, but vertically on the whole screen area,
    // using the grown height of 600.
    EXPECT_EQ(editor->pos(), QPoint((1000 - 300) / 2, (editor->screen()->virtualGeometry().height() - 600) / 2));
    EXPECT_TRUE(editor->GetListWidget()->isVisible());
    EXPECT_FALSE(editor->GetEmptyLabel()->isVisible());
    EXPECT_TRUE(editor->GetPreviewButton()->isEnabled());
    KVRViewPointWidget* first = editor->GetRow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHeaderButton()->text(), QStringLiteral("视点1"));
    // No flight leads to the first point, so its time is hidden, though the field still holds a
    // value of 1.
    EXPECT_TRUE(first->GetDurationEdit()->isHidden());
    EXPECT_TRUE(first->GetTimeLabel()->isHidden());
    EXPECT_EQ(first->GetDurationEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(RowHeights(), QList<int>{100});

    LookAt(121.0, 31.0);
    editor->GetAddButton()->click();
    KVRViewPointWidget* second = editor->GetRow(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetHeaderButton()->text(), QStringLiteral("视点2"));
    EXPECT_FALSE(second->GetDurationEdit()->isHidden());
    EXPECT_FALSE(second->GetSecondLabel()->isHidden());
    EXPECT_EQ(second->GetDurationEdit()->text(), QStringLiteral("2"));
    // Adding commits the open first row, which folds.
    EXPECT_TRUE(first->IsSaved());
    EXPECT_TRUE(first->GetEditorPanel()->isHidden());
    EXPECT_EQ(RowHeights(), (QList<int>{35, 130}));
    EXPECT_EQ(editor->GetListWidget()->currentRow(), 1);

    EKC::EKCameraState eye;
    scene->GetSphereCamera()->GetEyeCameraState(eye);
    // A row stores the eye's state read from the camera, not the look-at state passed to JumpTo.
    // The first row must keep its own after the camera has moved on.
    EXPECT_EQ(second->GetViewPoint().cameraState, eye);
    EXPECT_NE(first->GetViewPoint().cameraState, eye);
    EXPECT_EQ(first->GetViewPoint().fDuration, 1.0f);

    // Reopening a folded row gives it its open height back.
    first->GetEditButton()->click();
    EXPECT_EQ(RowHeights(), (QList<int>{100, 130}));
}

TEST_F(FlyRouteEditor, DeletingTheFirstRowMakesTheNextOneFirst)
{
    for (int i = 0; i < 3; ++i)
        editor->GetAddButton()->click();
    // The first row's widget is destroyed, so it is watched by a QPointer; the second must survive
    // as the same object.
    QPointer<KVRViewPointWidget> first = editor->GetRow(0);
    KVRViewPointWidget* second = editor->GetRow(1);
    ASSERT_TRUE(first && second);
    first->GetDeleteButton()->click();
    // The deleted row only disappears once deferred deletions have run.
    RunDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(editor->GetListWidget()->count(), 2);
    EXPECT_EQ(editor->GetRow(0), second);
    // Having moved to the front, the row hides its time and shows 1, as a first row does.
    EXPECT_TRUE(second->GetDurationEdit()->isHidden());
    EXPECT_EQ(second->GetDurationEdit()->text(), QStringLiteral("1"));
    // What it stored changes only when it is saved again.
    EXPECT_EQ(second->GetViewPoint().fDuration, 2.0f);
}

TEST_F(FlyRouteEditor, PreviewTogglesAndPlaysTheSamePageAgain)
{
    editor->GetAddButton()->click();
    editor->GetAddButton()->click();
    QPushButton* preview = editor->GetPreviewButton();
    preview->click();
    EKC::EKAnimationPage* page = editor->GetPreviewPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsPlaying());
    EXPECT_EQ(preview->text(), QStringLiteral("停止"));
    // With durations 1 and 2 the effects last (1 + 1) * 60 = 120 and (1 + 2) * 60 = 180 frames,
    // 300 together.
    EXPECT_EQ(page->GetFrameCount(), 60 * 2 + 60 * 3);
    preview->click();
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_EQ(preview->text(), QStringLiteral("预览"));
    preview->click();
    // Stopping keeps the page, so playing again must reuse it instead of adding another to the
    // scene.
    EXPECT_EQ(editor->GetPreviewPage(), page);
    EXPECT_TRUE(page->IsPlaying());
    EXPECT_EQ(preview->text(), QStringLiteral("停止"));
}

TEST_F(FlyRouteEditor, PreviewWithoutViewPointsPlaysNothing)
{
    editor->GetAddButton()->click();
    editor->GetRow(0)->GetDeleteButton()->click();
    RunDeferredDeletes();
    // The list is empty again after the deletion, so the click must neither create a page nor
    // switch the text to stop.
    editor->GetPreviewButton()->click();
    EXPECT_EQ(editor->GetPreviewPage(), nullptr);
    EXPECT_EQ(editor->GetPreviewButton()->text(), QStringLiteral("预览"));
}

TEST_F(FlyRouteEditor, SavingHandsTheRouteBackAndRemovesThePreviewPage)
{
    QListWidget rows;
    auto* item = new QListWidgetItem(&rows);
    // Setting the item again replaces the null one from SetUp. It comes back untouched with the
    // route, so the receiver knows which list entry to update.
    editor->SetEngineAndItem(&engine, item);
    editor->GetNameEdit()->setText(QStringLiteral("环线"));
    editor->GetAddButton()->click();
    editor->GetAddButton()->click();
    // The second row is still open and has not been saved by itself. Saving the route must take
    // over what is typed in it.
    editor->GetRow(1)->GetDurationEdit()->setText(QStringLiteral("4.5"));
    editor->GetRow(1)->GetNameEdit()->setText(QStringLiteral("终点"));
    editor->GetPreviewButton()->click();
    EKC::EKAnimationPages* pages = scene->GetAnimationPages();
    // Counted while the preview page exists, so saving has to bring the number down by one.
    const int count = pages->GetCount();

    editor->GetSaveButton()->click();
    // The editor deletes itself through the event loop, and the QPointer is null only after this.
    RunDeferredDeletes();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(pages->GetCount(), count - 1);
    ASSERT_EQ(returned.size(), 1);
    EXPECT_TRUE(returned[0].closeFlag);
    EXPECT_EQ(returned[0].item, item);
    const FlyRouteFile& route = returned[0].route;
    EXPECT_EQ(route.strRouteName, QStringLiteral("环线"));
    // A route that was not loaded from a file has no path yet.
    EXPECT_TRUE(route.strFilePath.isEmpty());
    ASSERT_EQ(route.lstViewPoints.size(), 2);
    EXPECT_EQ(route.lstViewPoints[0].strPointName, QStringLiteral("视点1"));
    EXPECT_EQ(route.lstViewPoints[0].fDuration, 1.0f);
    EXPECT_EQ(route.lstViewPoints[1].strPointName, QStringLiteral("终点"));
    EXPECT_EQ(route.lstViewPoints[1].fDuration, 4.5f);
}

TEST_F(FlyRouteEditor, ClosingByTheUserHandsTheRouteBackWithoutTheSaveFlag)
{
    editor->GetAddButton()->click();
    TitleCloseButton(editor)->click();
    ASSERT_EQ(returned.size(), 1);
    // The flag is the only hint to the receiver that the user closed the editor instead of saving;
    // the route is handed over either way.
    EXPECT_FALSE(returned[0].closeFlag);
    EXPECT_EQ(returned[0].item, nullptr);
    EXPECT_EQ(returned[0].route.strRouteName, QStringLiteral("未命名的飞行路径"));
}

TEST_F(FlyRouteEditor, AStoredRouteLoadsFoldedAndNumbersNewPointsFromOne)
{
    FlyRouteFile route;
    route.strRouteName = QStringLiteral("旧线");
    route.strFilePath = QStringLiteral("/tmp/old.zsf");
    for (int i = 0; i < 2; ++i) {
        FlyRouteViewPoint point;
        point.strPointName = QStringLiteral("p%1").arg(i);
        // Durations are 3 and 4, and a whole number is shown without decimals, hence "4" in the
        // second row.
        point.fDuration = 3.0f + i;
        point.cameraState.m_dLongitude = 10.0 * i;
        route.lstViewPoints << point;
    }
    editor->SetFlyRoute(route);
    EXPECT_EQ(editor->GetNameEdit()->text(), QStringLiteral("旧线"));
    EXPECT_EQ(editor->height(), 600);
    EXPECT_EQ(RowHeights(), (QList<int>{35, 35}));
    EXPECT_TRUE(editor->GetRow(0)->GetDurationEdit()->isHidden());
    EXPECT_EQ(editor->GetRow(1)->GetDurationEdit()->text(), QStringLiteral("4"));
    editor->GetAddButton()->click();
    // Numbering does not count loaded points, so the third row still gets the number 1.
    EXPECT_EQ(editor->GetRow(2)->GetHeaderButton()->text(), QStringLiteral("视点1"));

    // The header flies the globe to the stored camera.
    editor->GetRow(1)->GetHeaderButton()->click();
    EXPECT_TRUE(scene->GetSphereCamera()->IsFlying());

    editor->close();
    ASSERT_EQ(returned.size(), 1);
    // The path survives the round trip, so the receiver can tell which file the route came from.
    // The point added here is included although it was never saved on its own.
    EXPECT_EQ(returned[0].route.strFilePath, route.strFilePath);
    ASSERT_EQ(returned[0].route.lstViewPoints.size(), 3);
    EXPECT_EQ(returned[0].route.lstViewPoints[1].cameraState, route.lstViewPoints[1].cameraState);
}

// Invalid makes the line edit refuse a change, while Intermediate lets typing go on. Even a
// complete number such as 12 is only Intermediate, and an empty text has to be allowed so that the
// field can be cleared. Negative times are refused.
TEST(FlyRouteDurationField, AdmitsOnlyTextThatCanStillBecomeANumber)
{
    KVRViewPointWidget row;
    const QValidator* validator = row.GetDurationEdit()->validator();
    ASSERT_NE(validator, nullptr);
    const struct
    {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"12", QValidator::Intermediate},  {"+3", QValidator::Intermediate}, {"2.5", QValidator::Intermediate},
        {"", QValidator::Intermediate},    {"abc", QValidator::Invalid},     {"1a", QValidator::Invalid},
        {"1.2.3", QValidator::Invalid},    {"-1", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The validator takes text and position by non-const reference, so both must be local
        // variables.
        QString text = QString::fromLatin1(c.text);
        int pos = text.size();
        EXPECT_EQ(validator->validate(text, pos), c.state);
    }
}

} // namespace
