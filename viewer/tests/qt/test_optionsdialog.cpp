// The settings dialog against the real engine facade and the real user option table.
#include "enginefixture.h"
#include "scriptedprompts.h"

#include "dialog/kvroptionssetdialog.h"
#include "model/kvruseroptionsetmodel.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrprocesslauncher.h"
#include "tool/kvruserconfigdbtool.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpushbutton.h"
#include "window/kvrglobals.h"

#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekhudpanel.h"
#include "ekrawdatatypecachemanager.h"
#include "ekruler.h"
#include "ekscenehud.h"
#include "ekscenerenderers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace EKC;
using namespace KVR;

namespace {

struct Launch
{
    QString program;
    QStringList arguments;
    QString folder;
};

// Replaces the process starter, so that a restart asked for by the dialog ends up as an entry in
// m_launches. The tests operate the dialog's own widgets and then compare the places that must
// agree: the widget, the running engine and the row in the optionsset table.
class OptionsDialog : public StartedEngine
{
protected:
    void SetUp() override
    {
        // The base class has to start the engine first, because the user options are loaded
        // through it on the next line.
        StartedEngine::SetUp();
        engine.InitUserOptionsSet();
        // The starter captures the fixture, so it must be taken out again in TearDown before the
        // fixture is destroyed. Its three parameters fill Launch in declaration order, so the
        // fields of Launch must keep that order.
        KVRProcessLauncher::SetStarter([this](const QString& program, const QStringList& arguments, const QString& folder) {
            m_launches.append({program, arguments, folder});
            return true;
        });
    }

    void TearDown() override
    {
        KVRProcessLauncher::SetStarter(nullptr);
        // The dialog was given a pointer to the engine, so it goes before the base class tears the
        // engine down. After a restart the dialog has already been destroyed and the pointer is
        // null, which delete accepts.
        delete m_dialog.data();
        StartedEngine::TearDown();
    }

    // Destroys the previously opened dialog first, so any raw pointer returned by an earlier call
    // dangles afterwards. Tests that change engine state call this again, because the widgets take
    // their values while the dialog is opening.
    KVROptionsSetDialog* Open()
    {
        delete m_dialog.data();
        m_dialog = new KVROptionsSetDialog(&engine, nullptr);
        return m_dialog;
    }

    static QString Stored(const QString& name)
    {
        KVRUserOptionSetModel model;
        QString value = "<none>";
        model.SelectUserOptionsValue(name, value);
        return value;
    }

    // Writes the row without going through the dialog. Tests plant a value such as "stale" this
    // way and then look whether the dialog kept or replaced it.
    static void Store(const QString& name, const QString& value)
    {
        KVRUserOptionSetModel model;
        model.UpdateUserOptionsSet(name, value);
    }

    // Takes a snapshot of all rows as name to value. QMap orders by key, so two snapshots compare
    // equal whatever order the query returned the rows in.
    static QMap<QString, QString> Table()
    {
        QMap<QString, QString> rows;
        QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
        EXPECT_TRUE(query.exec("select name, uservalue from optionsset"));
        while (query.next())
            rows.insert(query.value(0).toString(), query.value(1).toString());
        return rows;
    }

    // Objects released with deleteLater stay alive until their deferred delete event is delivered.
    // The tests run no event loop of their own at this point, so the events are sent by hand; the
    // null receiver means for all objects.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The program was started once more as it runs, and the windows closed.
    void ExpectRestartedAndClosed(const QPointer<KVROptionsSetDialog>& dialog)
    {
        // Guards the index below: without a launch the helper returns here instead of reading
        // m_launches[0].
        ASSERT_EQ(m_launches.size(), 1);
        EXPECT_EQ(m_launches[0].program, QCoreApplication::applicationFilePath());
        // arguments() begins with the program's own name, which the starter receives separately. A
        // run as {"viewer", "a"} must therefore be repeated with {"a"}.
        EXPECT_EQ(m_launches[0].arguments, QCoreApplication::arguments().mid(1));
        EXPECT_EQ(m_launches[0].folder, QDir::currentPath());
        // A closed dialog that is waiting for its deferred deletion would still be seen through
        // the pointer, so the pending deletions are carried out before it is checked.
        DeleteLaterNow();
        EXPECT_TRUE(dialog.isNull());
    }

    EKGlobe3DScene* Scene() const { return engine.scene; }
    EKRenderArgs* Args() const { return engine.scene->GetRenderArgs(); }

    // Turns null by itself when the dialog is destroyed on a restart, which keeps the delete in
    // Open and in TearDown from touching a dead object.
    QPointer<KVROptionsSetDialog> m_dialog;
    // Entries add up over a whole test, so a test that loops over several answers has to clear the
    // list for each round.
    QList<Launch> m_launches;
};

// Each switch: its box, its key, the engine state it drives and whether it asks for a new frame.
struct Switch
{
    // Serves both as the name of the row in the option table and as the trace label in failure
    // messages.
    const char* key;
    // A pointer to member lets the table exist before there is a dialog; the tests apply it to the
    // dialog they have opened with ->*.
    KVRCheckBox* KVROptionsSetDialog::*box;
    // Reads the state from the engine and not from the box, so a click that only changed the
    // widget or the table fails.
    std::function<bool(KVREngine&)> state;
    bool refreshes;
};

// Both switch tests loop over this table, so a row added here is covered for clicking and for
// opening alike. AutoBackup is the one row that must not ask for a new frame: its state is a
// global flag and not part of the scene.
const Switch kSwitches[] = {
    {"Atmosphere", &KVROptionsSetDialog::m_pAtmosphere,
        [](KVREngine& e) { return e.scene->GetAtmosphere()->IsVisible(); }, true},
    {"SunRender", &KVROptionsSetDialog::m_pSunRender, [](KVREngine& e) { return e.scene->GetSunRenderer()->IsVisible(); },
        true},
    {"StarsRender", &KVROptionsSetDialog::m_pStarsRender,
        [](KVREngine& e) { return e.scene->GetStarsRenderer()->IsVisible(); }, true},
    {"LatLonGrid", &KVROptionsSetDialog::m_pLatLonGrid, [](KVREngine& e) { return e.scene->GetLatLonGrid()->IsVisible(); },
        true},
    {"StatusBar", &KVROptionsSetDialog::m_pStatusBar, [](KVREngine& e) { return e.scene->GetStatusBar()->IsVisible(); },
        true},
    {"ControlPlane", &KVROptionsSetDialog::m_pControlPlane,
        [](KVREngine& e) { return e.scene->GetControlPanel()->IsVisible(); }, true},
    {"ScalerControl", &KVROptionsSetDialog::m_pScalerControl,
        [](KVREngine& e) { return e.scene->GetScalerControl()->IsVisible(); }, true},
    {"Antialiasing", &KVROptionsSetDialog::m_pAntialiasing,
        [](KVREngine& e) { return e.scene->GetRenderArgs()->IsAntialiasing(); }, true},
    {"HudPanelToolBar", &KVROptionsSetDialog::m_pHudPanelToolBar, [](KVREngine& e) { return e.hudToolBar->IsVisible(); },
        true},
    {"EditSnapObject", &KVROptionsSetDialog::m_pEditSnapObject,
        [](KVREngine& e) { return e.scene->GetRenderArgs()->m_bObjectSnap == 1; }, true},
    {"MouseOverHighlight", &KVROptionsSetDialog::m_pMouseOverHighlight,
        [](KVREngine& e) {
            const bool highlight = e.window->GetFeatureMouseOverHighlight();
            // This box stands for two window flags. A click must bring both to the same value, so
            // the row checks that they agree before it reports one of them.
            EXPECT_EQ(e.window->GetFeatureMouseOverEnable(), highlight);
            return highlight;
        },
        true},
    {"AutoBackup", &KVROptionsSetDialog::m_pAutoBackup, [](KVREngine&) { return g_bAutoBackup; }, false},
};

// Two clicks per box cover switching on as well as off, whatever state the engine happened to
// start in.
TEST_F(OptionsDialog, EverySwitchClickAppliesAndStoresItsState)
{
    KVROptionsSetDialog* dialog = Open();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.key);
        KVRCheckBox* box = dialog->*s.box;
        for (int click = 0; click < 2; ++click) {
            // Counted anew before each click, so that refreshes caused by opening the dialog or by
            // the click before are left out.
            const int refreshes = engine.window->GetRefreshCount();
            box->click();
            // The expected state is read back from the box after the click, which spares the table
            // a starting value for each switch.
            const bool on = box->isChecked();
            EXPECT_EQ(s.state(engine), on);
            EXPECT_EQ(Stored(s.key), on ? "1" : "0");
            // Compares two truth values, so the row with refreshes set to false also fails if its
            // click does ask for a frame.
            EXPECT_EQ(engine.window->GetRefreshCount() > refreshes, s.refreshes);
        }
    }
}

// Opening must show what the engine does at that moment, not what the table says, and must not
// write the switches back.
TEST_F(OptionsDialog, OpeningShowsTheEngineStateAndWritesOnlyTheCacheSize)
{
    // With one of the two flags on and the other off the box has to appear unchecked; the first
    // click further down then switches both on.
    engine.window->SetFeatureMouseOverHighlight(true);
    engine.window->SetFeatureMouseOverEnable(false);
    Scene()->GetAtmosphere()->SetVisible(false);
    Scene()->GetStarsRenderer()->SetVisible(true);
    Args()->SetAntialiasing(true);
    Args()->m_bObjectSnap = 1;
    engine.hudToolBar->SetVisible(false);
    g_bAutoBackup = false;
    // "stale" is neither "0" nor "1", so a write of any switch during opening would replace it and
    // be noticed.
    for (const Switch& s : kSwitches)
        Store(s.key, "stale");

    KVROptionsSetDialog* dialog = Open();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(Stored(s.key), "stale");
    }
    EXPECT_FALSE(dialog->m_pMouseOverHighlight->isChecked());
    EXPECT_FALSE(dialog->m_pAtmosphere->isChecked());
    EXPECT_TRUE(dialog->m_pAntialiasing->isChecked());
    EXPECT_TRUE(dialog->m_pEditSnapObject->isChecked());
    EXPECT_FALSE(dialog->m_pHudPanelToolBar->isChecked());
    EXPECT_FALSE(dialog->m_pAutoBackup->isChecked());

    dialog->m_pMouseOverHighlight->click();
    EXPECT_TRUE(engine.window->GetFeatureMouseOverHighlight());
    EXPECT_TRUE(engine.window->GetFeatureMouseOverEnable());

    // With both flags on, a newly opened dialog shows the box checked. Open destroys the earlier
    // dialog, so the local pointer must not be used after this.
    engine.window->SetFeatureMouseOverEnable(true);
    EXPECT_TRUE(Open()->m_pMouseOverHighlight->isChecked());
}

// A radio's id is its place in the button group and not the engine's mode. Clicking lon-lat id 0,
// for instance, must store "2" and set mode 2, and distance id 1 must give mode 3.
TEST_F(OptionsDialog, RadioIdsStoreTheEngineModes)
{
    struct Case
    {
        QButtonGroup* KVROptionsSetDialog::*group;
        int id;
        const char* key;
        int mode;
        std::function<int(KVREngine&)> engineMode;
    };
    const auto lonLat = [](KVREngine& e) { return e.scene->GetStatusBar()->GetLonLatShowMode(); };
    const auto distance = [](KVREngine& e) { return e.scene->GetRulerDistance()->GetUnitMode(); };
    const auto area = [](KVREngine& e) { return e.scene->GetRulerArea()->GetUnitMode(); };
    // Within each group consecutive rows name different ids, so every click after a group's first
    // one really moves the selection to another button.
    const Case cases[] = {
        {&KVROptionsSetDialog::m_pLonLatGroup, 3, "StatusBarLonLatShowMode", 3, lonLat},
        {&KVROptionsSetDialog::m_pLonLatGroup, 0, "StatusBarLonLatShowMode", 2, lonLat},
        {&KVROptionsSetDialog::m_pLonLatGroup, 1, "StatusBarLonLatShowMode", 0, lonLat},
        {&KVROptionsSetDialog::m_pLonLatGroup, 2, "StatusBarLonLatShowMode", 1, lonLat},
        {&KVROptionsSetDialog::m_pDistanceGroup, 1, "RulerDistanceUnitMode", 3, distance},
        {&KVROptionsSetDialog::m_pDistanceGroup, 2, "RulerDistanceUnitMode", 4, distance},
        {&KVROptionsSetDialog::m_pDistanceGroup, 0, "RulerDistanceUnitMode", 0, distance},
        {&KVROptionsSetDialog::m_pAreaGroup, 2, "RulerAreaUnitMode", 2, area},
        {&KVROptionsSetDialog::m_pAreaGroup, 1, "RulerAreaUnitMode", 1, area},
        {&KVROptionsSetDialog::m_pAreaGroup, 0, "RulerAreaUnitMode", 0, area},
    };
    KVROptionsSetDialog* dialog = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " id " + std::to_string(c.id));
        const int refreshes = engine.window->GetRefreshCount();
        (dialog->*c.group)->button(c.id)->click();
        EXPECT_EQ(Stored(c.key), QString::number(c.mode));
        EXPECT_EQ(c.engineMode(engine), c.mode);
        EXPECT_GT(engine.window->GetRefreshCount(), refreshes);
    }
}

// The opposite direction to the click test: the modes are set in the engine and the dialog has to
// find the matching radios when it opens.
TEST_F(OptionsDialog, EngineModesCheckTheirRadios)
{
    struct Case
    {
        int lonLatMode;
        int lonLatId;
        int distanceMode;
        int distanceId;
        // Area modes and radio ids are the same numbers from 0 to 2, so this field is also the
        // expected id.
        int areaMode;
    };
    // The rows run through distance modes 0 to 4. Modes 1 and 2 have no radio of their own and
    // show id 0, while mode 3 checks id 1 and mode 4 checks id 2.
    const Case cases[] = {
        {2, 0, 0, 0, 0},
        {0, 1, 1, 0, 1},
        {1, 2, 2, 0, 2},
        {3, 3, 3, 1, 0},
        {2, 0, 4, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1/%2/%3").arg(c.lonLatMode).arg(c.distanceMode).arg(c.areaMode).toStdString());
        Scene()->GetStatusBar()->SetLonLatShowMode(c.lonLatMode);
        Scene()->GetRulerDistance()->SetUnitMode(c.distanceMode);
        Scene()->GetRulerArea()->SetUnitMode(c.areaMode);
        KVROptionsSetDialog* dialog = Open();
        EXPECT_EQ(dialog->m_pLonLatGroup->checkedId(), c.lonLatId);
        EXPECT_EQ(dialog->m_pDistanceGroup->checkedId(), c.distanceId);
        EXPECT_EQ(dialog->m_pAreaGroup->checkedId(), c.areaMode);
        // Showing a mode changes nothing in the engine.
        EXPECT_EQ(Scene()->GetRulerDistance()->GetUnitMode(), c.distanceMode);
    }
}

TEST_F(OptionsDialog, TheSliderSetsTenthsWithoutStoringThem)
{
    KVROptionsSetDialog* dialog = Open();
    // Taken after opening, because opening itself writes the cache size row.
    const auto before = Table();
    struct Case
    {
        int value;
        const char* text;
        double exaggeration;
    };
    // One slider step is a tenth: 37 gives 3.7 and 1 gives 0.1. The text keeps one decimal below
    // ten, so 10 reads "1.0", but 100 reads "10".
    const Case cases[] = {{100, "10", 10.0}, {99, "9.9", 9.9}, {10, "1.0", 1.0}, {1, "0.1", 0.1}, {37, "3.7", 3.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        dialog->m_pTerrainSlider->setValue(c.value);
        EXPECT_EQ(dialog->m_pTerrainEdit->text(), c.text);
        EXPECT_DOUBLE_EQ(Args()->GetTerrainExaggerate(), c.exaggeration);
    }
    // Comparing the whole table catches a write under any name, not just under one expected key.
    EXPECT_EQ(Table(), before);
    EXPECT_TRUE(dialog->m_pTerrainEdit->isReadOnly());
}

TEST_F(OptionsDialog, OpeningRoundsTheExaggerationToTenths)
{
    // 1.25 is 12.5 slider steps, which rounds up to 13. The slider then sets 1.3 in the engine, so
    // merely opening the dialog can change an exaggeration that is finer than a tenth.
    Args()->SetTerrainExaggerate(1.25);
    KVROptionsSetDialog* dialog = Open();
    EXPECT_EQ(dialog->m_pTerrainSlider->value(), 13);
    EXPECT_EQ(dialog->m_pTerrainEdit->text(), "1.3");
    EXPECT_DOUBLE_EQ(Args()->GetTerrainExaggerate(), 1.3);

    Args()->SetTerrainExaggerate(0.1);
    dialog = Open();
    EXPECT_EQ(dialog->m_pTerrainSlider->value(), 1);
    EXPECT_EQ(dialog->m_pTerrainEdit->text(), "");
    EXPECT_DOUBLE_EQ(Args()->GetTerrainExaggerate(), 0.1);
}

// The manager counts in units 1024 times smaller than the edit: 3072 is shown and stored as "3".
// Opening replaces the planted row but must leave the manager's own limit as it was.
TEST_F(OptionsDialog, OpeningStoresTheCurrentCacheSize)
{
    m_gRawDataTypeCacheManager.SetCacheMaxSize(0, 3072.0);
    Store("CacheSize", "stale");
    KVROptionsSetDialog* dialog = Open();
    EXPECT_EQ(dialog->m_pCacheSizeEdit->text(), "3");
    EXPECT_EQ(Stored("CacheSize"), "3");
    EXPECT_DOUBLE_EQ(m_gRawDataTypeCacheManager.GetCacheMaxSize(0), 3072.0);
}

// The rows build on each other: a refused text keeps the size accepted last. That is why "0"
// occurs twice, once leaving 2048 and, after "12" was taken, once leaving 12288.
TEST_F(OptionsDialog, OnlyAPositiveFiniteCacheSizeIsTaken)
{
    m_gRawDataTypeCacheManager.SetCacheMaxSize(0, 2048.0);
    KVROptionsSetDialog* dialog = Open();
    struct Case
    {
        const char* text;
        double megabytes;
        const char* stored;
    };
    // "1e40" fits a double but is beyond the range of a float, and it is refused like the infinite
    // values. "0.5" becomes 0.5 * 1024 = 512, and "1." is stored as "1", so the row holds the
    // number and not the typed text.
    const Case cases[] = {
        {"", 2048.0, "2"},
        {"abc", 2048.0, "2"},
        {"0", 2048.0, "2"},
        {"-1", 2048.0, "2"},
        {"inf", 2048.0, "2"},
        {"nan", 2048.0, "2"},
        {"1e40", 2048.0, "2"},
        {"12", 12288.0, "12"},
        {"0", 12288.0, "12"},
        {"0.5", 512.0, "0.5"},
        {"1.", 1024.0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Setting the text is enough to apply it, without Enter or a change of focus; the distance
        // edit behaves differently and waits until it is left.
        dialog->m_pCacheSizeEdit->setText(c.text);
        EXPECT_DOUBLE_EQ(m_gRawDataTypeCacheManager.GetCacheMaxSize(0), c.megabytes);
        EXPECT_EQ(Stored("CacheSize"), c.stored);
    }
}

TEST_F(OptionsDialog, TheDistanceIsCheckedWhenItsEditIsLeft)
{
    // Has to be set before the dialog opens, since the edit is filled from this global at that
    // moment.
    g_dMaxVisibleDistance = 50000.0;
    KVROptionsSetDialog* dialog = Open();
    EXPECT_EQ(dialog->m_pDistanceEdit->text(), "50000");
    // Attached after opening, so it counts just the signals that result from the edits below.
    QSignalSpy distances(dialog, &KVROptionsSetDialog::SignalSetLabelMaxVisibleDistance);
    ScriptedPrompts prompts;
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case refused[] = {
        {"", "最大可见距离不能为空"},
        {"0", "请设置有效的最大可见距离"},
        {"-1", "请设置有效的最大可见距离"},
        {"abc", "请设置有效的最大可见距离"},
        {"inf", "请设置有效的最大可见距离"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        // Forgets the prompts of the row before, so that a size of one means exactly one message
        // for this text.
        prompts.Clear();
        dialog->m_pDistanceEdit->setText(c.text);
        // setText does not emit editingFinished, so the test emits it in place of the user leaving
        // the edit.
        emit dialog->m_pDistanceEdit->editingFinished();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).title, "提示");
        EXPECT_EQ(prompts.Requests().at(0).text, c.message);
        EXPECT_EQ(Stored("MaxVisibleDistance"), "50000");
        EXPECT_EQ(g_dMaxVisibleDistance, 50000.0);
    }
    // A refused distance must not reach listeners either, besides leaving the table and the global
    // alone.
    EXPECT_EQ(distances.count(), 0);

    prompts.Clear();
    dialog->m_pDistanceEdit->setText("20000");
    emit dialog->m_pDistanceEdit->editingFinished();
    // An accepted distance raises no message and arrives in three places with the same value: the
    // table, the global and the signal's argument.
    EXPECT_TRUE(prompts.Requests().isEmpty());
    EXPECT_EQ(Stored("MaxVisibleDistance"), "20000");
    EXPECT_EQ(g_dMaxVisibleDistance, 20000.0);
    ASSERT_EQ(distances.count(), 1);
    EXPECT_EQ(distances.at(0).at(0).toDouble(), 20000.0);
}

// The new folder takes effect in the table and in the engine's path in both rounds; the answer
// decides only whether the program restarts at once or the dialog stays open.
TEST_F(OptionsDialog, ACacheFolderIsStoredAndRestartIsOffered)
{
    const QString folder = m_pAppData->Path() + "/tiles";
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        const char* answer;
        bool restarts;
    };
    const Case cases[] = {{"稍后重启", false}, {"马上重启", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_launches.clear();
        Store("CachePath", "before");
        // Held through a QPointer because the second round destroys the dialog, and the check
        // afterwards needs to see that.
        QPointer<KVROptionsSetDialog> dialog = Open();
        dialog->show();
        // One click raises two requests in turn. The folder request gets the path and the question
        // about restarting gets the text of the button to press, told apart by the kind of
        // request.
        ScriptedPrompts prompts([&](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::Folder)
                return folder;
            return QString(c.answer);
        });
        dialog->m_pCachePathButton->click();

        ASSERT_EQ(prompts.Requests().size(), 2);
        EXPECT_EQ(prompts.Requests().at(0).title, "选择缓存路径");
        EXPECT_EQ(prompts.Requests().at(1).title, "提示");
        EXPECT_EQ(prompts.Requests().at(1).text, "缓存路径的设置需要重新启动程序!");
        EXPECT_EQ(prompts.Requests().at(1).buttons, QStringList({"马上重启", "稍后重启"}));
        EXPECT_EQ(prompts.Requests().at(1).initial.toInt(), -1);
        // The folder is kept with a closing slash although the chooser returned it without one:
        // ".../tiles" becomes ".../tiles/".
        EXPECT_EQ(Stored("CachePath"), folder + "/");
        EXPECT_EQ(QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr()), folder + "/");
        if (!c.restarts) {
            EXPECT_TRUE(m_launches.isEmpty());
            EXPECT_EQ(dialog->m_pCachePathEdit->text(), folder + "/");
            EXPECT_TRUE(dialog->isVisible());
            continue;
        }
        ExpectRestartedAndClosed(dialog);
    }
}

TEST_F(OptionsDialog, ACancelledFolderChoiceChangesNothing)
{
    const QString before = QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr());
    KVROptionsSetDialog* dialog = Open();
    // No answer function is given, so the folder request yields no folder, which counts as
    // cancelling. The single request also shows that the question about restarting is skipped.
    ScriptedPrompts prompts;
    dialog->m_pCachePathButton->click();
    EXPECT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(Stored("CachePath"), before);
    EXPECT_EQ(QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr()), before);
    EXPECT_EQ(dialog->m_pCachePathEdit->text(), before);
    // The edit is disabled: it displays the path, and the button is the way to change it.
    EXPECT_FALSE(dialog->m_pCachePathEdit->isEnabled());
}

TEST_F(OptionsDialog, ClearingTheCacheNeedsItsConfirmation)
{
    int cleared = 0;
    // Clearing is observed through a counting handler, so the test needs no cached data of its
    // own.
    const int handler = m_gRawDataTypeCacheManager.AddClearHandler([&cleared] { ++cleared; });
    KVROptionsSetDialog* dialog = Open();
    struct Case
    {
        const char* answer;
        int cleared;
    };
    // The answer is the text of the button pressed. Cancelling must leave the counter at 0, and
    // confirming must run the handlers exactly once.
    for (const Case& c : {Case{"取消", 0}, Case{"确定", 1}}) {
        SCOPED_TRACE(c.answer);
        cleared = 0;
        ScriptedPrompts prompts([&](const KVRPromptRequest&) { return QVariant(QString(c.answer)); });
        dialog->m_pClearCacheButton->click();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).text, "是否确定清除缓存?");
        EXPECT_EQ(prompts.Requests().at(0).buttons, QStringList({"确定", "取消"}));
        EXPECT_EQ(cleared, c.cleared);
    }
    // The manager is global and the handler refers to a local counter, so it is taken out before
    // the function ends.
    m_gRawDataTypeCacheManager.RemoveClearHandler(handler);
}

TEST_F(OptionsDialog, TheHostsRepairNeedsElevationAndNeverEditsTheSystemFile)
{
    // Size, modification time and content are noted before any click and compared after the last
    // one, because two of the rows leave the repair to the dialog's own code.
    struct stat before {};
    const bool hostsExist = stat("/etc/hosts", &before) == 0;
    QFile hosts("/etc/hosts");
    const QByteArray hostsBytes = hosts.open(QIODevice::ReadOnly) ? hosts.readAll() : QByteArray();
    hosts.close();

    struct Case
    {
        const char* name;
        // Replaceable checks: a function set here is asked by the dialog, while nullptr leaves the
        // dialog's built-in behaviour in place.
        KVROptionsSetDialog::SystemCheck elevated;
        KVROptionsSetDialog::SystemCheck repair;
        const char* message;
    };
    // Elevation is asked first, the repair runs only after a yes, and its result picks the
    // message. With the built-in repair even an elevated run reports failure here. The last row
    // uses the built-in elevation check as well, so its expected text depends on whether the tests
    // run as root, that is with effective user id 0.
    const Case cases[] = {
        {"not elevated", [] { return false; }, [] {
             // Reached only if the dialog starts the repair although elevation was denied, which
             // fails the test.
             ADD_FAILURE() << "hosts edited without elevation";
             return true;
         },
            "权限不足！当前不是管理员权限，请关闭OrvantaViewer后，右键以管理员权限运行"},
        {"elevated, real edit", [] { return true; }, nullptr, "谷歌数据访问修复失败，请尝试手动修复"},
        {"elevated, edit done", [] { return true; }, [] { return true; },
            "谷歌数据访问已修复。请重新启动Orvanta Viewer并确认添加谷歌影像和谷歌地形"},
        {"this process", nullptr, nullptr,
            geteuid() == 0 ? "谷歌数据访问修复失败，请尝试手动修复"
                           : "权限不足！当前不是管理员权限，请关闭OrvantaViewer后，右键以管理员权限运行"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog per row keeps the checks set for one row from reaching the next.
        KVROptionsSetDialog* dialog = Open();
        dialog->SetElevationCheck(c.elevated);
        dialog->SetHostsRepair(c.repair);
        ScriptedPrompts prompts;
        dialog->m_pHostsButton->click();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).title, "提示");
        EXPECT_EQ(prompts.Requests().at(0).text, c.message);
    }

    struct stat after {};
    // The file must not have been created either, if it did not exist at the start.
    ASSERT_EQ(stat("/etc/hosts", &after) == 0, hostsExist);
    if (hostsExist) {
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        // Nanoseconds are compared too, so that even writing back identical bytes within the same
        // second can be noticed.
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_size, before.st_size);
        ASSERT_TRUE(hosts.open(QIODevice::ReadOnly));
        EXPECT_EQ(hosts.readAll(), hostsBytes);
    }
}

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system files are asked for explicitly, so that a leftover dot file would show up.
    // Only files are listed, so an empty folder does not appear.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

// Creates the missing parent folders first, because opening a file does not. Returns false if the
// file can't be opened or if fewer bytes were taken than given.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST_F(OptionsDialog, TheResetRemovesTheUserDataButTheServiceSettings)
{
    const QString root = m_pAppData->Path() + "/Orvanta";
    // Non-ASCII text and a control character are included so that the comparison after the reset
    // is about the exact bytes and not just about readable settings.
    const QByteArray services("[Update]\nBaseUrl=http://127.0.0.1:1/\n\xe4\xb8\xad=\x01\n");
    ASSERT_TRUE(WriteFile(KVROnlineSettings::FilePath(), services));
    ASSERT_TRUE(WriteFile(root + "/Cache/0/1.tile", "tile"));
    ASSERT_TRUE(WriteFile(root + "/UserData/other.txt", "x"));
    // Lies beside the root and not inside it, to show that the deletion stays within the root.
    ASSERT_TRUE(WriteFile(m_pAppData->Path() + "/outside.txt", "kept"));
    ASSERT_TRUE(QFileInfo::exists(KVRUserConfigDBTool::GetDataBasePath()));

    struct Case
    {
        const char* answer;
        bool resets;
    };
    // Cancelling comes first, because the confirmed reset removes the files that the cancelled
    // round has to find unchanged.
    for (const Case& c : {Case{"取消", false}, Case{"继续重置", true}}) {
        SCOPED_TRACE(c.answer);
        const QStringList before = FilesBelow(root);
        QPointer<KVROptionsSetDialog> dialog = Open();
        dialog->show();
        ScriptedPrompts prompts([&](const KVRPromptRequest&) { return QVariant(QString(c.answer)); });
        dialog->m_pResetButton->click();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).title, "提示");
        EXPECT_TRUE(prompts.Requests().at(0).text.contains("一键重置会删除所有的用户数据并重启OrvantaViewer"));
        EXPECT_EQ(prompts.Requests().at(0).buttons, QStringList({"继续重置", "取消"}));
        EXPECT_EQ(prompts.Requests().at(0).initial.toInt(), -1);
        if (!c.resets) {
            EXPECT_EQ(FilesBelow(root), before);
            EXPECT_TRUE(m_launches.isEmpty());
            EXPECT_TRUE(dialog->isVisible());
            continue;
        }
        // Comparing the complete list means that cache tiles, other user files and anything else
        // below the root must be gone, with the service settings as the only file left.
        EXPECT_EQ(FilesBelow(root), QStringList({"UserData/Services.ini"}));
        QFile kept(KVROnlineSettings::FilePath());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), services);
        EXPECT_TRUE(QFileInfo::exists(m_pAppData->Path() + "/outside.txt"));
        ExpectRestartedAndClosed(dialog);
    }
}

// With no settings file to keep, the root folder itself has to disappear, not just its content.
TEST_F(OptionsDialog, TheResetWithoutServiceSettingsLeavesNothing)
{
    const QString root = m_pAppData->Path() + "/Orvanta";
    ASSERT_TRUE(WriteFile(root + "/Temp/a.part", "x"));
    Open()->show();
    ScriptedPrompts prompts([](const KVRPromptRequest&) { return QVariant(QString("继续重置")); });
    m_dialog->m_pResetButton->click();
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(m_launches.size(), 1);
}

TEST_F(OptionsDialog, EnterOutsideTheEditsAsksForTheReset)
{
    KVROptionsSetDialog* dialog = Open();
    dialog->show();
    // Focus and key events need a window that is really on screen, so the test stops here if it
    // does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Without an answer function the question about the reset is recorded but not confirmed, so
    // repeated Enter keys delete nothing and start nothing.
    ScriptedPrompts prompts;
    struct Case
    {
        const char* name;
        QWidget* widget;
        int prompts;
    };
    // From a check box, the slider or a radio, Enter goes on to the dialog's default button, which
    // is the reset. The two edits keep the key for themselves and must raise no question.
    const Case cases[] = {
        {"check box", dialog->m_pSunRender, 1},
        {"slider", dialog->m_pTerrainSlider, 1},
        {"radio", dialog->m_pAreaGroup->button(1), 1},
        {"distance edit", dialog->m_pDistanceEdit, 0},
        {"cache size edit", dialog->m_pCacheSizeEdit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        c.widget->setFocus();
        QTest::keyClick(c.widget, Qt::Key_Return);
        EXPECT_EQ(prompts.Requests().size(), c.prompts);
        if (c.prompts) {
            EXPECT_EQ(prompts.Requests().at(0).buttons, QStringList({"继续重置", "取消"}));
        }
    }
    EXPECT_TRUE(m_launches.isEmpty());
    EXPECT_EQ(dialog->m_pResetButton->objectName(), "OptionSetButton");
    // Being the default button is what makes Enter elsewhere in the dialog press it.
    EXPECT_TRUE(dialog->m_pResetButton->isDefault());
}

// The mappings are static functions, so this test needs neither the engine nor a dialog.
TEST(OptionsModes, RadioIdsAndModesMapBothWays)
{
    // The index is the radio id and the value is the engine mode, so id 0 stands for mode 2 and
    // back again.
    const int lonLatModes[] = {2, 0, 1, 3};
    for (int id = 0; id < 4; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(KVROptionsSetDialog::LonLatModeOfId(id), lonLatModes[id]);
        EXPECT_EQ(KVROptionsSetDialog::LonLatIdOfMode(lonLatModes[id]), id);
    }
    const int distanceModes[] = {0, 3, 4};
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(KVROptionsSetDialog::DistanceModeOfId(id), distanceModes[id]);
        EXPECT_EQ(KVROptionsSetDialog::DistanceIdOfMode(distanceModes[id]), id);
    }
    // A mode outside the tables gives -1, which is no id that the groups use.
    EXPECT_EQ(KVROptionsSetDialog::LonLatIdOfMode(7), -1);
    EXPECT_EQ(KVROptionsSetDialog::DistanceIdOfMode(5), -1);
}

} // namespace
