// Right click and left click on the running globe: the context menu as it is trimmed for what
// lies under the click, copying the clicked place, and what a clicked feature opens.
#include "dialog/kvrsrtm3configdialog.h"
#include "dialog/kvrthumbdialog.h"
#include "ek3dwindow.h"
#include "ekfeature.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekmemorylayer.h"
#include "eklayer.h"
#include "eklayers.h"
#include "engine/kvrengine.h"
#include "tool/kvrballoonpictures.h"
#include "tool/kvrscreenpositiontool.h"
#include "widget/kvrbubblewebview.h"
#include "widget/kvrrenderwidget.h"
#include "window/kvrglobals.h"
#include "window/kvrmainwindow.h"

#include "mainwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

using namespace KVR;

namespace {

// Watches for the popup menu a call opens, keeps its action texts and closes it, so the modal
// menu returns to the test.
class PopupCatcher
{
public:
    // The catcher must exist before the call that opens the menu. That call blocks until the menu
    // closes, and only the timer, served by the menu's own event loop, gets to run meanwhile.
    PopupCatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Null until a popup is open, so the early ticks do nothing. A popup that is not a
            // menu is left alone as well.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            m_shown = true;
            // Separators carry no entry of their own and would add empty texts. Texts gather over
            // all menus caught, so each menu under test gets a new catcher.
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    m_texts << action->text();
            }
            // Runs while the menu is still open, so a test can trigger an entry or note the order
            // of events before the blocked call returns.
            if (m_onShown)
                m_onShown();
            menu->close();
        });
        m_timer.start();
    }

    bool Shown() const { return m_shown; }
    QStringList Texts() const { return m_texts; }
    // Holds one callback, and a later call replaces it. It has to be set before the menu opens.
    void OnShown(std::function<void()> onShown) { m_onShown = std::move(onShown); }

private:
    QTimer m_timer;
    bool m_shown = false;
    QStringList m_texts;
    std::function<void()> m_onShown;
};

// The entries that act on an object: copy, cut, save as, properties and delete. They may appear
// only when the click hit a feature from a file.
const QStringList kObjectActions = {QStringLiteral("复制"), QStringLiteral("剪切"), QStringLiteral("另存为"),
                                    QStringLiteral("属性"), QStringLiteral("删除")};

// Compares whole entries, not parts of them, so the entry for copying coordinates does not count
// as the plain copy entry although its text begins the same way.
bool HasAny(const QStringList& texts, const QStringList& wanted)
{
    for (const QString& text : wanted) {
        if (texts.contains(text))
            return true;
    }
    return false;
}

// Adds to the fixture a running engine, one ordered log of the feature signals, and helpers to
// place markers and find balloons.
class MainWindowPickingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
        // Both signals write to one list, so a test can check their order as well as their
        // arrival. The prefix tells them apart.
        QObject::connect(m_window.get(), &KVRMainWindow::SignalSetCurrentItemByFeature, &m_context,
                         [this](EKC::EKFeature* f) { m_events << "item:" + Name(f); });
        QObject::connect(m_window.get(), &KVRMainWindow::SignalSetCurrentFeatureHighLight, &m_context,
                         [this](EKC::EKFeature* f) { m_events << "highlight:" + Name(f); });
        // The clicked place is a global, set to zero here so that a test can see whether a click
        // wrote to it.
        g_pntRightMenuPosition = EKPoint3d(0, 0, 0);
    }
    void TearDown() override
    {
        g_pntRightMenuPosition = EKPoint3d(0, 0, 0);
        MainWindowFixture::TearDown();
    }

    static QString Name(EKC::EKFeature* f) { return f ? QString::fromUtf8(f->GetName().Cstr()) : "null"; }

    KVREngine& Engine() { return *m_window->GetEngine(); }
    // In the view's own pixels, with integer division: a view 801 wide gives x 400.
    EKPoint2i Centre() const
    {
        const KVRRenderWidget* view = m_window->GetRenderWidget();
        return EKPoint2i(view->width() / 2, view->height() / 2);
    }

    // Draws frames until the start-up flight has ended and the view's centre stays on one
    // place; that place.
    EKPoint3d WaitForStillCentre()
    {
        // No longitude or latitude reaches 1000, so the first frame can never count as standing
        // still.
        EKPoint3d last(1000, 1000, 0), now;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            Engine().Render();
            QTest::qWait(20);
            // Two frames in a row must give exactly the same place; a tolerance could accept a
            // slow end of the flight.
            if (GetTerrainPositionAtScreenPoint(Centre().x, Centre().y, now, &Engine()) && now.x == last.x
                && now.y == last.y)
                return now;
            last = now;
        }
        // Reports the failure but does not stop the test, since a function that returns a value
        // cannot use the fatal assertions.
        ADD_FAILURE() << "the camera keeps moving";
        return now;
    }

    // A new, empty KML layer at path in the scene, as the program opens one.
    EKC::EKLayer* AddLayer(const QString& path)
    {
        return Engine().scene->GetLayers()->AddLayer(path.toLocal8Bit().constData(), "", 0);
    }
    // A placemark with that name and description, handed to layer (which then owns it).
    static EKC::EKFeature* AddMarker(EKC::EKLayer* layer, const char* name, const QString& description,
                                     const EKPoint3d& position = EKPoint3d(100, 30, 0))
    {
        auto* feature = new EKC::EKFeature;
        feature->SetName(name);
        feature->SetDescription(description.toLocal8Bit().constData());
        feature->SetGeometryDirectly(new EKC::EKGeoMarker);
        // The position is set through the feature's geometry, so the geometry has to be attached
        // first.
        feature->GetGeometry()->SetPosition(position);
        // A non-fatal check, because the fatal ones work only in functions returning void.
        EXPECT_TRUE(layer->AddFeature(feature));
        return feature;
    }

    // Balloons are windows of their own, so they are looked for among the application's top-level
    // widgets. The list is built anew on every call, so a deleted balloon is simply absent from
    // it.
    static QList<KVRBubbleWebView*> Balloons()
    {
        QList<KVRBubbleWebView*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* balloon = qobject_cast<KVRBubbleWebView*>(widget))
                found << balloon;
        }
        return found;
    }
    // Objects given to deleteLater go when the event loop gets to them. This delivers those
    // deletions at once, for every object, so a test can check the result without waiting.
    static void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QObject m_context;
    QStringList m_events;
};

} // namespace

// The slot must give up before it looks up the clicked place, which is why the global is checked
// along with the menu.
TEST_F(MainWindowPickingTest, NoMenuWhileADrawingToolHasTheMouse)
{
    Engine().window->SetAction(EKC::EKEA_DRAW_LINE);
    PopupCatcher popup;
    m_window->SlotShowRightMenu(Centre());
    // Five ticks of the catcher's timer, enough to notice a menu that opened without blocking the
    // slot.
    QTest::qWait(50);
    EXPECT_FALSE(popup.Shown());
    EXPECT_EQ(0.0, g_pntRightMenuPosition.x);
    EXPECT_EQ(0.0, g_pntRightMenuPosition.y);
}

TEST_F(MainWindowPickingTest, EmptyGlobeGivesTheMenuWithoutObjectActionsAndItsPlaceCanBeCopied)
{
    // A click during the start-up flight would hit a place that moves on, so the expected one is
    // taken once the view is still.
    const EKPoint3d expected = WaitForStillCentre();
    QSignalSpy records(m_window.get(), &KVRMainWindow::SignalRecordUserOperation);
    PopupCatcher popup;
    // Chosen from the menu as a user would.
    popup.OnShown([this] { m_window->GetGlobeContextMenu().copyCoordinates->trigger(); });

    // Returns only when the catcher has closed the menu, so the copy entry has already been
    // triggered when the checks start.
    m_window->SlotShowRightMenu(Centre());

    ASSERT_TRUE(popup.Shown());
    EXPECT_TRUE(popup.Texts().contains(QStringLiteral("复制坐标"))) << popup.Texts().join(',').toStdString();
    EXPECT_TRUE(popup.Texts().contains(QStringLiteral("设为起点")));
    EXPECT_FALSE(HasAny(popup.Texts(), kObjectActions)) << popup.Texts().join(',').toStdString();
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(',').toStdString();
    EXPECT_NEAR(expected.x, g_pntRightMenuPosition.x, 1e-9);
    EXPECT_NEAR(expected.y, g_pntRightMenuPosition.y, 1e-9);

    // The clipboard holds x, then y, with ten decimals and no space between: 100.5 and 30 would
    // read 100.5000000000,30.0000000000. It is compared with the stored place, not the expected
    // one, as the text must match to the last digit.
    EXPECT_EQ(QString::asprintf("%.10f,%.10f", g_pntRightMenuPosition.x, g_pntRightMenuPosition.y),
              QGuiApplication::clipboard()->text());
    ASSERT_EQ(1, records.count());
    EXPECT_EQ(QStringLiteral("0210"), records.at(0).at(0).toString());
}

// In full screen the start and end points of a route are left out, while the entry for copying
// coordinates stays.
TEST_F(MainWindowPickingTest, FullScreenMenuLeavesOutTheRoutePoints)
{
    m_window->showFullScreen();
    ASSERT_TRUE(m_window->isFullScreen());
    // The menu needs the globe under the click: let the start-up flight end first.
    WaitForStillCentre();
    PopupCatcher popup;
    m_window->SlotShowRightMenu(Centre());
    ASSERT_TRUE(popup.Shown());
    EXPECT_TRUE(popup.Texts().contains(QStringLiteral("复制坐标")));
    EXPECT_FALSE(HasAny(popup.Texts(), {QStringLiteral("设为起点"), QStringLiteral("设为终点")}));
}

TEST_F(MainWindowPickingTest, RightClickOnAPlacemarkTakesItsOwnPlaceAndSelectsItBeforeTheMenu)
{
    // The placemark stands on the ground two pixels left of the view's centre with its name
    // beside it: a right click on the centre hits its label, and its own place differs from the
    // ground under the click.
    WaitForStillCentre();
    EKPoint3d place;
    ASSERT_TRUE(GetTerrainPositionAtScreenPoint(Centre().x - 2, Centre().y, place, &Engine()));
    // The marker is placed at height 0, and the same 0 is expected back as the clicked height,
    // which shows that the place is the marker's own.
    place.z = 0.0;
    EKC::EKMemoryLayer* memory = Engine().scene->GetMemoryLayer();
    const QString folder = m_appData.Path();
    struct Case
    {
        const char* name;
        bool memoryLayer;
        bool objectActions;
    };
    // The same marker is tried in two owners. In a file layer the object entries are offered; in
    // the scene's memory layer the menu opens without them.
    for (const Case c : {Case{"in a file", false, true}, Case{"in memory", true, false}}) {
        SCOPED_TRACE(c.name);
        EKC::EKLayer* layer = c.memoryLayer ? static_cast<EKC::EKLayer*>(memory)
                                            : AddLayer(folder + "/marks.kml");
        ASSERT_NE(nullptr, layer);
        EKC::EKFeature* mark = AddMarker(layer, "mark", QString(), place);
        static_cast<EKC::EKGeoMarker*>(mark->GetGeometry())->SetText("mark");
        QTest::qWait(100); // frames lay the label out
        // Dropped after the frames have run, so the list holds only what the click causes.
        m_events.clear();
        PopupCatcher popup;
        // While the menu is open the feature shows highlighted (the tree's part).
        popup.OnShown([this, mark] {
            m_events << "menu";
            mark->SetHighlight(true);
        });

        // The highlight signal comes first, then the tree item, and the menu last. The callback's
        // "menu" entry in the same list proves that both were sent before the menu showed.
        m_window->SlotShowRightMenu(Centre());

        ASSERT_TRUE(popup.Shown());
        EXPECT_EQ((QStringList{"highlight:mark", "item:mark", "menu"}), m_events);
        EXPECT_EQ(c.objectActions, HasAny(popup.Texts(), kObjectActions)) << popup.Texts().join(',').toStdString();
        // Compared exactly: the place is copied from the marker, and the ground two pixels away
        // would give other numbers.
        EXPECT_EQ(place.x, g_pntRightMenuPosition.x);
        EXPECT_EQ(place.y, g_pntRightMenuPosition.y);
        EXPECT_EQ(place.z, g_pntRightMenuPosition.z);
        // Closing the menu dropped it.
        EXPECT_FALSE(mark->IsHighlight());
        // Each marker goes before the next case, or both would stand on the same spot and the next
        // click could hit the old one. The memory layer belongs to the scene, so only the feature
        // is removed from it.
        if (c.memoryLayer)
            memory->RemoveFeatureByID(mark->GetID());
        else
            Engine().scene->GetLayers()->RemoveLayer(layer);
        // Draws a frame without the removed marker before the next case adds its own.
        Engine().Render();
    }
}

// The layer's file name sets this case apart: the click on the tile has a description to show, yet
// opens the download dialog and no balloon.
TEST_F(MainWindowPickingTest, TheSrtmGridOpensTheTileDownloadInsteadOfABalloon)
{
    EKC::EKLayer* layer = AddLayer(m_appData.Path() + "/SRTM3Global2.kml");
    ASSERT_NE(nullptr, layer);
    EKC::EKFeature* tile = AddMarker(layer, "N30E100", "<p>tile</p>");
    QDialog guide(m_window.get());
    // The window finds the guide by this object name, so the spelling has to stay exactly as it is
    // on both sides.
    guide.setObjectName("OperateInfomationDialog");
    guide.show();
    QSignalSpy enabled(m_window.get(), &KVRMainWindow::SignalGUIEnabled);

    m_window->SlotFeatureMouseClick(tile, EKPoint2i(10, 10), EKVec3d());

    // A guarded pointer, so the end of the test can tell that the dialog was really deleted and
    // not just hidden.
    QPointer<KVRSRTM3ConfigDialog> dialog = m_window->findChild<KVRSRTM3ConfigDialog*>();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QStringLiteral("N30E100"), dialog->GetTileName());
    EXPECT_EQ(QStringLiteral("<p>tile</p>"), dialog->GetTileDescription());
    EXPECT_EQ(&Engine(), dialog->GetEngine());
    EXPECT_FALSE(guide.isVisible());
    // One signal with false locks the controls while the dialog is open. The second, with true,
    // must come from closing it.
    ASSERT_EQ(1, enabled.count());
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(Balloons().isEmpty());
    // The tile is not announced to the tree either, unlike a feature that opens a balloon.
    EXPECT_TRUE(m_events.isEmpty());

    // Closing hands the controls back and frees the dialog.
    dialog->close();
    ASSERT_EQ(2, enabled.count());
    EXPECT_TRUE(enabled.at(1).at(0).toBool());
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

// At most one balloon is open at a time, and each way of losing it is followed by another click or
// camera move, to show that the window no longer holds on to the old one.
TEST_F(MainWindowPickingTest, ABalloonShowsTheDescriptionAndGoesWhenReplacedClosedOrTheCameraMoves)
{
    EKC::EKLayer* layer = AddLayer(m_appData.Path() + "/places.kml");
    ASSERT_NE(nullptr, layer);
    EKC::EKFeature* alpha = AddMarker(layer, "Alpha", "<p>a</p>");
    EKC::EKFeature* beta = AddMarker(layer, "Beta", "<p>b</p>");
    EKC::EKFeature* silent = AddMarker(layer, "Silent", QString());

    // Without a description there is nothing to show, and the feature is not made the current
    // item.
    m_window->SlotFeatureMouseClick(silent, EKPoint2i(10, 10), EKVec3d());
    EXPECT_TRUE(Balloons().isEmpty());
    EXPECT_TRUE(m_events.isEmpty());

    m_window->SlotFeatureMouseClick(alpha, EKPoint2i(10, 10), EKVec3d());
    ASSERT_EQ(1, Balloons().size());
    QPointer<KVRBubbleWebView> first = Balloons().first();
    EXPECT_EQ(QStringLiteral("Alpha"), first->windowTitle());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(QStringList{"item:Alpha"}, m_events);

    m_window->SlotFeatureMouseClick(beta, EKPoint2i(20, 20), EKVec3d());
    // Replacing a balloon deletes the old one at once: no deferred deletion is run before this
    // check.
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(1, Balloons().size());
    QPointer<KVRBubbleWebView> second = Balloons().first();
    EXPECT_EQ(QStringLiteral("Beta"), second->windowTitle());

    emit m_window->GetRenderWidget()->SignalCameraBeginMove();
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(Balloons().isEmpty());
    // A move with no balloon open must do nothing. It would fail here if the window still used the
    // one just deleted.
    emit m_window->GetRenderWidget()->SignalCameraBeginMove();

    // Closed by the user: it goes once its close event has run, and nothing points at it.
    m_window->SlotFeatureMouseClick(alpha, EKPoint2i(10, 10), EKVec3d());
    // A new balloon for the same feature also shows that losing the first one did not block a
    // second click.
    QPointer<KVRBubbleWebView> third = Balloons().first();
    third->close();
    RunDeferredDeletes();
    EXPECT_TRUE(third.isNull());
    // The user's close bypassed the window's own ways of removing a balloon, so this checks that
    // it noticed.
    emit m_window->GetRenderWidget()->SignalCameraBeginMove();
    m_window->SlotFeatureMouseClick(beta, EKPoint2i(10, 10), EKVec3d());
    EXPECT_EQ(1, Balloons().size());
}

// The description names the picture relative to the folder of the layer's file, so .\pic.png has
// to be found as pic.png beside pics.kml.
TEST_F(MainWindowPickingTest, APictureLinkOpensThePictureViewerOnlyWhenItHasPictures)
{
    const QString folder = m_appData.Path() + "/photos";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + "/pic.png"));
    EKC::EKLayer* layer = AddLayer(folder + "/pics.kml");
    ASSERT_NE(nullptr, layer);
    const QString marker = QString::fromLatin1(kBalloonPictureMarker);
    EKC::EKFeature* present = AddMarker(layer, "Present", marker + "<img src=\"x?URL=.\\pic.png;\">");
    // The marker is written in lower case here, so it must be recognised whatever its case. If it
    // were not, a balloon would open for this description.
    EKC::EKFeature* missing = AddMarker(layer, "Missing", marker.toLower() + "<img src=\"x?URL=.\\none.png;\">");

    m_window->SlotFeatureMouseClick(missing, EKPoint2i(10, 10), EKVec3d());
    // A viewer that was made and then given up would be gone after this, so none may be left among
    // the window's children.
    RunDeferredDeletes();
    EXPECT_EQ(nullptr, m_window->findChild<KVRThumbDialog*>());
    // One report for the one missing file. The click still made the feature the current item,
    // although nothing opened.
    EXPECT_EQ(1, m_prompts.Requests().size()); // the missing file was reported
    EXPECT_TRUE(Balloons().isEmpty());
    EXPECT_EQ(QStringList{"item:Missing"}, m_events);

    m_window->SlotFeatureMouseClick(present, EKPoint2i(10, 10), EKVec3d());
    auto* viewer = m_window->findChild<KVRThumbDialog*>();
    ASSERT_NE(nullptr, viewer);
    EXPECT_TRUE(viewer->isVisible());
    // The list holds the full path with forward slashes, resolved from the backslash form in the
    // description.
    EXPECT_EQ(QStringList{folder + "/pic.png"}, viewer->GetPictureList());
    EXPECT_TRUE(Balloons().isEmpty());
}

// Four conditions must hold together: the guide exists, the action is selection, no drawing is
// pending and something is selected. The first row meets them all, and each later row breaks just
// one.
TEST_F(MainWindowPickingTest, DeleteRemovesTheSelectedFeatureOnlyWhileTheSelectionGuideRuns)
{
    EKC::EKLayer* layer = AddLayer(m_appData.Path() + "/selected.kml");
    ASSERT_NE(nullptr, layer);
    EKC::EKFeature* feature = AddMarker(layer, "Chosen", QString());
    // The scene keeps the renderer as its selected object, while the signal carries the feature,
    // so the test needs both.
    EKC::EKFeatureRenderer* renderer = static_cast<EKC::EKFeatureLayer*>(layer)->FindRenderer(feature);
    ASSERT_NE(nullptr, renderer);
    QList<EKC::EKFeature*> deleted;
    QObject::connect(m_window.get(), &KVRMainWindow::SignalDeleteSelectFeature, &m_context,
                     [&deleted](EKC::EKFeature* f) { deleted << f; });

    struct Case
    {
        const char* name;
        bool guide;
        EKC::EKEAction action;
        int pendingDrawKind;
        bool selected;
        bool deletes;
    };
    const Case cases[] = {
        {"selection guide open", true, EKC::EKEA_SELECT, 0, true, true},
        {"no guide", false, EKC::EKEA_SELECT, 0, true, false},
        {"navigating", true, EKC::EKEA_NONE, 0, true, false},
        {"a drawing is pending", true, EKC::EKEA_SELECT, 19, true, false},
        {"nothing selected", true, EKC::EKEA_SELECT, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row. The guide of the row before is deleted here and cannot be found by
        // the next one, which matters for the "no guide" row.
        std::unique_ptr<QDialog> guide;
        if (c.guide) {
            guide.reset(new QDialog(m_window.get()));
            // The guide is never shown: that it exists under this name is enough for the slot.
            guide->setObjectName("OperateInfomationDialog");
        }
        Engine().window->SetAction(c.action);
        Engine().pendingDrawKind = c.pendingDrawKind;
        Engine().scene->SetSelectedObject(c.selected ? renderer : nullptr);
        // Cleared after the state is set up, so that only the slot's own signal is counted.
        deleted.clear();

        // What the 3D view's Delete key reaches; the slot itself checks the state.
        m_window->SlotDeleteSelectFeature();

        // Checks the refusals too: where a condition is missing, no signal at all may go out, not
        // even one with a null feature.
        EXPECT_EQ(c.deletes ? QList<EKC::EKFeature*>{feature} : QList<EKC::EKFeature*>{}, deleted);
    }
    // The last row already selects nothing, but clearing it again keeps teardown independent of
    // the order of the rows.
    Engine().scene->SetSelectedObject(nullptr);
}
