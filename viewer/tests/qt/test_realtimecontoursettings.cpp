// Live contour settings over a started engine's grid and options: what the first load shows,
// the fourteen options a save writes, the restore of every other way of closing, and the inputs.
#include "dialogprobe.h"
#include "enginefixture.h"
#include "scriptedprompts.h"

#include "dialog/kvrrealtimecontourspreviewdialog.h"
#include "model/kvruseroptionsetmodel.h"
#include "tool/kvruserconfigdbtool.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrinputtextwidget.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrsetcolorwidget.h"
#include "window/kvrglobals.h"

#include "ekcolor3.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekrenderargs.h"

#include <QPointer>
#include <QSqlQuery>
#include <QTest>

#include <functional>

using namespace KVR;
using Dialog = KVRRealTimeContoursPreviewDialog;

namespace {

// The option rows the dialog owns. The classes come in the order index, intermediate,
// half-interval, extra, which is also the order of class numbers 0 to 3 in the tests.
const QStringList kKeys = {"ContourInterval", "SelectedContourColor", "IndexContourColor",
    "IntermediateContourColor", "HalfIntervalContourColor", "ExtraContourColor", "IndexContourWidth",
    "IntermediateContourWidth", "HalfIntervalContourWidth", "ExtraContourWidth", "IndexContourVisible",
    "IntermediateContourVisible", "HalfIntervalContourVisible", "ExtraContourVisible"};

EKC::EKColor3 Rgba(int red, int green, int blue, int alpha)
{
    EKC::EKColor3 color;
    color.SetValue4i(red, green, blue, alpha);
    return color;
}

// The options keep a colour as the decimal text of its packed RGBA value, so transparent black is
// stored as "0".
QString ColorText(const EKC::EKColor3& color)
{
    return QString::number(color.GetAsRGBA());
}

// What the grid holds for a class that is switched off: the lines vanish through zero alpha, while
// the class's own colour stays in the dialog.
const EKC::EKColor3 kHidden(0.0f, 0.0f, 0.0f, 0.0f);

// The grid's contour settings and the visibility flags, compared as a whole.
struct Settings
{
    float interval;
    EKC::EKColor3 selected;
    EKC::EKColor3 colors[4];
    float widths[4];
    bool visible[4];

    // Floats are compared exactly on purpose: closing without saving has to bring back the very
    // same values, not close ones.
    bool operator==(const Settings& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (colors[i] != o.colors[i] || widths[i] != o.widths[i] || visible[i] != o.visible[i])
                return false;
        return interval == o.interval && selected == o.selected;
    }
};

// Runs the dialog against a real grid and option table. Only the prompts are scripted, and the
// dialog's signals are gathered as text in the log so that their order can be checked.
class RealTimeContourSettings : public StartedEngine
{
protected:
    void SetUp() override
    {
        // The engine has to be started first, because loading the options writes into its grid.
        StartedEngine::SetUp();
        // The option loading of the start: a new table with its defaults, applied to the grid.
        engine.InitUserOptionsSet();
        // The reply reads colorAnswer when the prompt comes, not now. Other kinds of prompt get an
        // empty answer.
        prompts.SetReply([this](const KVRPromptRequest& request) -> QVariant {
            return request.kind == KVRPromptRequest::Color ? QVariant(colorAnswer) : QVariant();
        });
    }

    void TearDown() override
    {
        // The dialog goes before the engine it points to; if it has already gone, the pointer is
        // null and the delete does nothing.
        delete dialog.data();
        RunDeferredDeletes();
        // These flags are globals and outlive the fixture. Without the reset to their starting
        // values, the next test would begin with whatever this one switched.
        g_bIndexContourVisible = g_bIntermediateContourVisible = true;
        g_bHalfIntervalContourVisible = g_bExtraContourVisible = false;
        StartedEngine::TearDown();
    }

    EKC::EKGGrid* Grid() const { return engine.scene->GetRenderArgs()->GetGGrid(); }

    Settings Current() const
    {
        EKC::EKGGrid* g = Grid();
        // The values follow the member order of Settings. The visibility flags come from the
        // globals, the rest from the grid.
        return {g->m_fContourInterval,
                g->m_SelectedContourColor,
                {g->GetIndexContourColor(), g->GetIntermediateContourColor(), g->GetHalfIntervalContourColor(),
                 g->GetExtraContourColor()},
                {g->GetIndexContourWidth(), g->GetIntermediateContourWidth(), g->GetHalfIntervalContourWidth(),
                 g->GetExtraContourWidth()},
                {g_bIndexContourVisible, g_bIntermediateContourVisible, g_bHalfIntervalContourVisible,
                 g_bExtraContourVisible}};
    }

    QMap<QString, QString> Options() const
    {
        QMap<QString, QString> rows;
        QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
        // A failed query is reported but does not stop the test; the map then comes back empty.
        EXPECT_TRUE(query.exec("select name, uservalue from optionsset"));
        while (query.next())
            rows.insert(query.value(0).toString(), query.value(1).toString());
        return rows;
    }

    // The signals are connected before the engine is set, so the log also catches what the first
    // load sends. Tests clear the log when they want the closing alone.
    Dialog* Open()
    {
        dialog = new Dialog(nullptr);
        QObject::connect(dialog, &Dialog::SignalRecordUserOperation,
                         [this](QString code, QString status, QString target) {
                             // The target follows the status without a space, so an empty target
                             // leaves no trace in the text, as in "record 0228 01".
                             log << QStringLiteral("record %1 %2%3").arg(code, status, target);
                         });
        QObject::connect(dialog, &Dialog::SignalSetGUIEnabled,
                         [this](bool on) { log << QStringLiteral("gui %1").arg(on); });
        dialog->SetEngine(&engine);
        dialog->show();
        return dialog;
    }

    static void Type(KVRInputTextWidget* input, const char* text)
    {
        // With the old text selected, the first key replaces it. Real key events are used because
        // setText() would bypass a validator; an empty text sends no key and would leave the old
        // one standing.
        input->m_pLineEdit->selectAll();
        QTest::keyClicks(input->m_pLineEdit, text);
    }

    void Choose(KVRSetColorWidget* widget, const QColor& color)
    {
        // The answer must be in place before the signal, as the colour prompt is answered while
        // the signal is being handled.
        colorAnswer = color;
        emit widget->m_pLineEdit->clicked();
    }

    ScriptedPrompts prompts;
    QColor colorAnswer;
    // Becomes null when the dialog is destroyed, which is how the tests see that it deleted
    // itself.
    QPointer<Dialog> dialog;
    QStringList log;
};

TEST_F(RealTimeContourSettings, TheFirstLoadShowsTheGridsNumbersAndTheStoredColours)
{
    // The class colours come from the options, whatever the grid holds.
    Grid()->SetIndexContourColor(Rgba(1, 2, 3, 4));
    // 12.25 is exact in binary, so this is a true tie: showing 12.3 needs the half rounded up,
    // where rounding to even would give 12.2.
    Grid()->m_fContourInterval = 12.25f;
    Open();
    EXPECT_EQ(dialog->GetIntervalInput()->m_pLineEdit->text(), QStringLiteral("12.3"));
    const char* widths[] = {"2.5", "1.8", "1.0", "1.0"};
    // The widgets show the stored colours of the hidden classes too, although the grid has them
    // transparent.
    const QColor colors[] = {{85, 255, 0, 100}, {255, 170, 0, 100}, {255, 255, 255, 50}, {255, 255, 255, 20}};
    const bool visible[] = {true, true, false, false};
    for (int i = 0; i < Dialog::CLASS_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog->GetWidthInput(i)->m_pLineEdit->text(), QString::fromUtf8(widths[i]));
        EXPECT_EQ(dialog->GetClassColorWidget(i)->m_color, colors[i]);
        EXPECT_EQ(dialog->GetVisibleBox(i)->isChecked(), visible[i]);
        // Colour and width can be edited only while the class is switched on.
        EXPECT_EQ(dialog->GetClassColorWidget(i)->isEnabled(), visible[i]);
        EXPECT_EQ(dialog->GetWidthInput(i)->isEnabled(), visible[i]);
    }
    EXPECT_EQ(dialog->GetSelectedColorWidget()->m_color, QColor(252, 222, 111, 255));
    // Loading replaces the 1, 2, 3, 4 set above with the stored colour, so the load itself writes
    // to the grid.
    EXPECT_EQ(Grid()->GetIndexContourColor(), Rgba(85, 255, 0, 100));
    EXPECT_EQ(Grid()->GetHalfIntervalContourColor(), kHidden);
    EXPECT_EQ(Grid()->GetExtraContourColor(), kHidden);
}

TEST_F(RealTimeContourSettings, SavingWritesTheFourteenOptionsAndTheFlags)
{
    // Marked rows show which were written.
    KVRUserOptionSetModel model;
    // No setting reads "x", so a row the save leaves out keeps the mark and shows up in the
    // comparison.
    for (const QString& key : kKeys)
        model.UpdateUserOptionsSet(key, "x");
    const QMap<QString, QString> before = Options();
    Open();
    Type(dialog->GetIntervalInput(), "25");
    Type(dialog->GetWidthInput(0), "3.5");
    Choose(dialog->GetSelectedColorWidget(), QColor(10, 20, 30, 40));
    dialog->GetVisibleBox(1)->setChecked(false);
    dialog->GetVisibleBox(3)->setChecked(true);
    Choose(dialog->GetClassColorWidget(3), QColor(1, 2, 3, 255));
    log.clear();
    dialog->GetSaveButton()->click();

    // Starts from the complete table, so rows outside the fourteen are checked to be unchanged.
    QMap<QString, QString> expected = before;
    // Numbers are stored without padding: a width shown as "1.0" is written as "1".
    const QMap<QString, QString> written{{"ContourInterval", "25"},
        {"SelectedContourColor", ColorText(Rgba(10, 20, 30, 40))},
        // Stored colours that read as nothing give transparent black; an unchecked class keeps its own.
        {"IndexContourColor", "0"}, {"IntermediateContourColor", "0"}, {"HalfIntervalContourColor", "0"},
        {"ExtraContourColor", ColorText(Rgba(1, 2, 3, 255))}, {"IndexContourWidth", "3.5"},
        {"IntermediateContourWidth", "1.8"}, {"HalfIntervalContourWidth", "1"}, {"ExtraContourWidth", "1"},
        {"IndexContourVisible", "1"}, {"IntermediateContourVisible", "0"}, {"HalfIntervalContourVisible", "0"},
        {"ExtraContourVisible", "1"}};
    for (auto it = written.begin(); it != written.end(); ++it)
        expected[it.key()] = it.value();
    const QMap<QString, QString> stored = Options();
    // Compared row by row so that a failure names its key.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(stored.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // The save may update rows but neither add nor remove one.
    EXPECT_EQ(stored.keys(), expected.keys());
    // Saving is recorded with status 01, the other ways of closing with 03. The record comes
    // first, then the GUI is enabled again, each of them once.
    EXPECT_EQ(log, (QStringList{"record 0228 01", "gui 1"}));
    EXPECT_TRUE(g_bIndexContourVisible);
    EXPECT_FALSE(g_bIntermediateContourVisible);
    EXPECT_FALSE(g_bHalfIntervalContourVisible);
    EXPECT_TRUE(g_bExtraContourVisible);
    EXPECT_FLOAT_EQ(Grid()->m_fContourInterval, 25.0f);
    // The switched-off class is transparent in the grid, while its option row keeps the colour
    // held in the dialog.
    EXPECT_EQ(Grid()->GetIntermediateContourColor(), kHidden);
    // The dialog is destroyed through a deferred delete, so the pointer turns null only after
    // these have run.
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(RealTimeContourSettings, EveryOtherWayOfClosingPutsTheGridBack)
{
    struct Case
    {
        const char* name;
        std::function<void(Dialog*)> close;
    };
    const Case cases[] = {
        {"cancel", [](Dialog* d) { d->GetCancelButton()->click(); }},
        {"title bar", [](Dialog* d) { d->close(); }},
        {"escape", [](Dialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each pass and before the dialog opens, so the load's own writes are
        // covered by the comparison as well.
        const Settings before = Current();
        Open();
        Type(dialog->GetIntervalInput(), "30");
        Type(dialog->GetWidthInput(1), "4");
        Choose(dialog->GetSelectedColorWidget(), QColor(10, 20, 30, 40));
        Choose(dialog->GetClassColorWidget(0), QColor(9, 9, 9, 9));
        dialog->GetVisibleBox(0)->setChecked(false);
        dialog->GetVisibleBox(2)->setChecked(true);
        // Makes sure the edits reached the grid at once; without that, finding the old values
        // after closing would prove nothing.
        ASSERT_FALSE(Current() == before);
        log.clear();
        c.close(dialog);
        EXPECT_TRUE(Current() == before);
        // One record and one GUI signal per closing: a way out that ran through two handlers would
        // log them twice.
        EXPECT_EQ(log, (QStringList{"record 0228 03", "gui 1"}));
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
}

// The cases share one dialog, so the grid's width carries over. "0" is shown but leaves 1.8 alone,
// as only positive values are applied; it has to be typeable for "0.5" to be reached. "1.25" loses
// its second decimal, "01" stops at "0", and an empty box keeps the last good 1.2.
TEST_F(RealTimeContourSettings, InputsTakeOnlyPositiveNumbersOfOneDecimal)
{
    Open();
    struct Case
    {
        const char* typed;
        const char* shown;
        float width;
    };
    const Case cases[] = {
        {"0", "0", 1.8f},
        {"0.5", "0.5", 0.5f},
        {"1.25", "1.2", 1.2f},
        {"01", "0", 1.2f},
        {"", "", 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KVRInputTextWidget* input = dialog->GetWidthInput(1);
        input->m_pLineEdit->selectAll();
        // Clears the box explicitly, because the empty case types nothing and would otherwise keep
        // the previous text.
        QTest::keyClick(input->m_pLineEdit, Qt::Key_Backspace);
        QTest::keyClicks(input->m_pLineEdit, c.typed);
        EXPECT_EQ(input->m_pLineEdit->text(), QString::fromUtf8(c.shown));
        EXPECT_FLOAT_EQ(Grid()->GetIntermediateContourWidth(), c.width);
    }

    // A class switched off is drawn transparent and cannot be edited; on again it has its colour.
    KVRCheckBox* box = dialog->GetVisibleBox(0);
    box->setChecked(false);
    EXPECT_EQ(Grid()->GetIndexContourColor(), kHidden);
    EXPECT_FALSE(dialog->GetClassColorWidget(0)->isEnabled());
    EXPECT_FALSE(dialog->GetWidthInput(0)->isEnabled());
    box->setChecked(true);
    // The colour returns from the dialog, since the grid itself held only transparent black in
    // between.
    EXPECT_EQ(Grid()->GetIndexContourColor(), Rgba(85, 255, 0, 100));
    EXPECT_TRUE(dialog->GetWidthInput(0)->isEnabled());
}

} // namespace
