// Contours from an elevation file: the input checks, the run on the worker with its progress,
// the attribute repair of shapefiles, the answers to the closing question, smoothing and closing
// while a worker runs.
#include "contourfiles.h"
#include "dialogprobe.h"
#include "enginefixture.h"
#include "scriptedprompts.h"

#include "dialog/kvrcontourgeneratedialog.h"
#include "thread/kvrsetcontourslinessmooththread.h"
#include "thread/kvrupdateprogressbarthread.h"
#include "tool/kvrlayertool.h"

#include "ekdatahubutility.h"
#include "ekglobe3dscene.h"
#include "eklayers.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using KVR::KVRContourGenerateDialog;
using KVR::KVRPromptRequest;

namespace {

// The filter texts and prompts have to match the dialog's wording exactly, because answers are
// looked up by the full prompt text.
const char* const kShpFilter = "ShpFile格式(*.shp)";
const char* const kKmlFilter = "KML格式(*.kml)";
const char* const kDone = "生成完毕，是否打开数据？";
const char* const kBusy = "当前正在生成等高线请稍后退出！点击继续退出会释放资源后自动关闭当前窗口，点击取消返回。";
const char* const kSmoothing = "等高线平滑尚未结束请稍后退出！点击继续退出会无法保存等高线平滑效果，点击取消返回。";

// Gives an empty array when the file cannot be opened, so two unreadable files would compare
// equal; check for content where that matters.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the dialog on a real scene with an elevation file written for the test. Every prompt is
// answered by the reply function from openAnswer, saveAnswer and boxAnswers, so a test sets those
// before it triggers the step that asks.
class ContourGenerateDialog : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        dem = dir.filePath("dem.tif");
        ASSERT_TRUE(ContourTest::WriteConeDem(dem, 64));
        // The kind of request is checked first: file dialogs get the prepared path, and messages
        // without buttons get Ok. For a question, the hook runs before the answer is looked up, so
        // it sees the dialog as it is while the question is open and may still change the answer.
        // A text without an entry gets an invalid QVariant.
        prompts.SetReply([this](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::OpenFile)
                return openAnswer;
            if (request.kind == KVRPromptRequest::SaveFile)
                return saveAnswer;
            if (request.buttons.isEmpty())
                return int(QMessageBox::Ok);
            if (onBox)
                onBox(request);
            return boxAnswers.value(request.text);
        });
    }

    void TearDown() override
    {
        // Covers tests that leave the dialog open; the pointer is null if it has already closed
        // itself.
        delete dialog.data();
        RunDeferredDeletes();
    }

    // A dialog as the Tools tab makes it: deleted when it closes, records and layers kept.
    KVRContourGenerateDialog* Open()
    {
        dialog = new KVRContourGenerateDialog();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetEngine(&engine);
        QObject::connect(dialog, &KVRContourGenerateDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { records << code; });
        // The signal has two overloads, one for file paths and one for a finished layer. They are
        // collected apart so that a test can tell which way the result was handed over.
        QObject::connect(dialog, QOverload<QStringList>::of(&KVRContourGenerateDialog::SignalAddGenerateLayerToTree),
                         [this](QStringList paths) { emittedPaths << paths; });
        QObject::connect(dialog, QOverload<EKC::EKLayer*>::of(&KVRContourGenerateDialog::SignalAddGenerateLayerToTree),
                         [this](EKC::EKLayer* layer) { emittedLayers << layer; });
        // valueChanged fires only when the value really changes, so repeated equal progress leaves
        // no entry.
        QObject::connect(dialog->GetProgressBar(), &QProgressBar::valueChanged, [this](int v) { barValues << v; });
        dialog->show();
        return dialog;
    }

    // Chooses the input and the output through the two file dialogs.
    void Choose(const QString& input, const QString& output, const char* filter = kShpFilter)
    {
        openAnswer = input;
        // The buttons' released signal is emitted directly, so no mouse event is needed. The input
        // comes first because the dialog derives its proposal for the output name from it.
        dialog->GetOpenButton()->released();
        saveAnswer = ScriptedPrompts::SaveAnswer(output, QString::fromUtf8(filter));
        dialog->GetSaveButton()->released();
    }

    bool Asked(const char* text) const { return prompts.Texts().contains(QString::fromUtf8(text)); }
    // An earlier question with the same text ends the wait at once, so loops clear the prompts
    // before each run.
    bool WaitForQuestion() { return WaitUntil([this] { return Asked(kDone); }); }

    QTemporaryDir dir;
    QString dem;
    ScriptedPrompts prompts;
    QVariant openAnswer;
    QVariant saveAnswer;
    QMap<QString, QVariant> boxAnswers;
    // Called for prompts that have buttons, before their answer is given.
    std::function<void(const KVRPromptRequest&)> onBox;
    QPointer<KVRContourGenerateDialog> dialog;
    QStringList records;
    QList<QStringList> emittedPaths;
    QList<EKC::EKLayer*> emittedLayers;
    QList<int> barValues;
};

TEST_F(ContourGenerateDialog, RefusesMissingOrExistingFilesAndIntervalsNotAboveZero)
{
    const QString existing = dir.filePath("existing.shp");
    // Creates an empty file: it is enough that the path exists.
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* name;
        QString input;
        QString output;
        const char* interval;
        const char* told;
    };
    // Each case breaks one condition and keeps the others valid, so the message can come only from
    // that check. An interval that is not a number is told the same as one not above zero.
    const Case cases[] = {
        {"no output", dem, QString(), "20", "未选择保存路径，或者已存在同名文件，请重新选择"},
        {"existing output", dem, existing, "20", "未选择保存路径，或者已存在同名文件，请重新选择"},
        {"missing input", dir.filePath("none.tif"), dir.filePath("a.shp"), "20",
         "未选择文件，或者文件不存在，请重新选择"},
        {"interval 0", dem, dir.filePath("a.shp"), "0", "等高线间距必须大于0！"},
        {"negative interval", dem, dir.filePath("a.shp"), "-1", "等高线间距必须大于0！"},
        {"interval not a number", dem, dir.filePath("a.shp"), "abc", "等高线间距必须大于0！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        if (!c.input.isEmpty()) {
            openAnswer = c.input;
            dialog->GetOpenButton()->released();
        }
        if (!c.output.isEmpty()) {
            saveAnswer = ScriptedPrompts::SaveAnswer(c.output, QString::fromUtf8(kShpFilter));
            dialog->GetSaveButton()->released();
        }
        dialog->GetIntervalEdit()->setText(QString::fromUtf8(c.interval));
        // Drops the file dialogs' requests, so the one left after the start is the refusal.
        prompts.Clear();
        dialog->GetStartButton()->released();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(prompts.Requests()[0].text, QString::fromUtf8(c.told));
        // A refusal must leave the dialog ready for another try: no thread, the controls enabled
        // and the typed interval unchanged.
        EXPECT_FALSE(dialog->GetGenerateThread()->isRunning());
        EXPECT_TRUE(dialog->GetStartButton()->isEnabled());
        EXPECT_TRUE(dialog->GetIntervalEdit()->isEnabled());
        EXPECT_EQ(dialog->GetIntervalEdit()->text(), QString::fromUtf8(c.interval));
        EXPECT_TRUE(records.isEmpty());
        delete dialog.data();
    }
}

TEST_F(ContourGenerateDialog, OffersANameBesideTheInputAndAddsTheChosenFiltersExtension)
{
    Open();
    EXPECT_TRUE(dialog->GetGuideEdit()->toPlainText().contains(QStringLiteral("详细说明，请参考帮助文档：")));
    openAnswer = dem;
    dialog->GetOpenButton()->released();
    EXPECT_EQ(dialog->GetDemPathEdit()->text(), dem);
    struct Case
    {
        const char* chosen;
        const char* filter;
        const char* expected;
    };
    // The filter adds an extension only where the name has none: "lines.KML" stays KML under the
    // shapefile filter, and "upper.SHP" stays a shapefile under the KML filter, with its extension
    // lowered.
    const Case cases[] = {
        {"dem_out", kShpFilter, "dem_out.shp"},
        {"dem_out", kKmlFilter, "dem_out.kml"},
        {"lines.KML", kShpFilter, "lines.KML"},
        // The shapefile writer names its files in lower case.
        {"upper.SHP", kKmlFilter, "upper.shp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        prompts.Clear();
        saveAnswer = ScriptedPrompts::SaveAnswer(dir.filePath(c.chosen), QString::fromUtf8(c.filter));
        dialog->GetSaveButton()->released();
        ASSERT_EQ(prompts.Requests().size(), 1);
        const KVRPromptRequest& asked = prompts.Requests()[0];
        // The dialog's title arrives in the request's text field.
        EXPECT_EQ(asked.text, QStringLiteral("等高线生成"));
        EXPECT_EQ(asked.filter, QStringLiteral("ShpFile格式(*.shp);;KML格式(*.kml)"));
        // The last-open folder is the input's, and accepting the proposal gives a shapefile.
        EXPECT_EQ(asked.initial.toString(), dir.path() + "/dem_Contour.shp");
        EXPECT_EQ(dialog->GetOutPathEdit()->text(), dir.filePath(c.expected));
    }
}

TEST_F(ContourGenerateDialog, GeneratesOnTheWorkerWithABarThatOnlyGrowsAndRepairsShapefiles)
{
    // The bar keeps its value when the progress read is lower.
    Open();
    KVR::KVRUpDateProgressBarThread* thread = dialog->GetGenerateThread();
    // The slot reads the thread's progress field, so the test can set it without starting a run.
    // 0.5 gives 50, 0.3 is lower and leaves 50, and 0.755 is cut to 75, not rounded to 76.
    for (const auto& step : {std::make_pair(0.5f, 50), std::make_pair(0.3f, 50), std::make_pair(0.755f, 75)}) {
        thread->m_fProgress = step.first;
        dialog->SlotUpDateProgressBar();
        EXPECT_FALSE(dialog->GetProgressBar()->isHidden());
        EXPECT_EQ(dialog->GetProgressBar()->value(), step.second);
    }
    delete dialog.data();

    struct Case
    {
        const char* chosen;
        const char* filter;
        const char* written;
        bool repaired;
    };
    // The third name has no extension and takes .kml from the filter. Only shapefiles have their
    // attributes repaired.
    const Case cases[] = {
        {"dem_out", kShpFilter, "dem_out.shp", true},
        {"upper.SHP", kShpFilter, "upper.shp", true},
        {"lines", kKmlFilter, "lines.kml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        barValues.clear();
        records.clear();
        prompts.Clear();
        Open();
        // Without smoothing, the file on disk stays as the run and the repair left it.
        dialog->GetSmoothBox()->setChecked(false);
        Choose(dem, dir.filePath(c.chosen), c.filter);
        const QString written = dir.filePath(c.written);
        // Checked before the start, because the reads below rely on this exact path.
        ASSERT_EQ(dialog->GetOutPathEdit()->text(), written);
        dialog->GetStartButton()->released();
        // The run ends on the worker; its end reaches the dialog through the event loop.
        EXPECT_FALSE(Asked(kDone));
        // The controls are locked as soon as the run starts, so its settings cannot change and it
        // cannot be started twice.
        EXPECT_FALSE(dialog->GetStartButton()->isEnabled());
        EXPECT_FALSE(dialog->GetIntervalEdit()->isEnabled());
        EXPECT_FALSE(dialog->GetSmoothBox()->isEnabled());
        EXPECT_EQ(records, QStringList{"0095"});
        ASSERT_TRUE(WaitForQuestion());
        EXPECT_FALSE(dialog->GetStartButton()->isEnabled());
        ASSERT_FALSE(barValues.isEmpty());
        EXPECT_EQ(barValues.last(), 100);
        // Together with the last value of 100 this proves that the bar never moved back during the
        // run.
        EXPECT_TRUE(std::is_sorted(barValues.begin(), barValues.end()));
        // The question has no prepared answer here, so nothing may be added to the scene.
        EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 0);

        if (c.repaired) {
            const ContourTest::LineFile file = ContourTest::ReadLineFile(written);
            // Guards the loop below: with no lines, or fewer layer values than lines, its checks
            // could pass without proving anything.
            ASSERT_GT(file.features, 5);
            ASSERT_EQ(file.layerValues.size(), file.features);
            for (const QString& value : file.layerValues) {
                EXPECT_FALSE(value.contains(", ")) << value.toStdString();
                EXPECT_TRUE(value.startsWith("Contour Line_")) << value.toStdString();
            }
        } else {
            // Byte for byte what the generator writes.
            ASSERT_TRUE(QDir(dir.path()).mkpath("direct"));
            const QString direct = dir.filePath(QStringLiteral("direct/") + c.written);
            float progress = 0.0f;
            // The interval 20 has to equal the dialog's initial value, since this test never sets
            // the interval edit.
            EKC::EKDataHubUtility::EKGenerateContourFromDem(dem.toUtf8().constData(), direct.toUtf8().constData(),
                                                            progress, 20.0f);
            // Needed because two missing files would also compare equal.
            EXPECT_FALSE(Read(written).isEmpty());
            EXPECT_EQ(Read(written), Read(direct));
        }
        delete dialog.data();
    }
}

TEST_F(ContourGenerateDialog, AYesWithoutSmoothingHandsThePathToTheTree)
{
    boxAnswers.insert(QString::fromUtf8(kDone), QStringLiteral("确定"));
    Open();
    dialog->GetSmoothBox()->setChecked(false);
    const QString out = dir.filePath("plain.shp");
    Choose(dem, out);
    dialog->GetStartButton()->released();
    ASSERT_TRUE(WaitForQuestion());
    const KVRPromptRequest& question = prompts.Requests().last();
    EXPECT_EQ(question.title, QStringLiteral("提示"));
    EXPECT_EQ(question.buttons, (QStringList{"确定", "取消"}));
    EXPECT_EQ(question.initial.toInt(), -1);
    // Without smoothing the dialog creates no layer of its own; the tree gets the path and has to
    // open the file itself.
    EXPECT_EQ(emittedPaths, QList<QStringList>{QStringList{out}});
    EXPECT_TRUE(emittedLayers.isEmpty());
    EXPECT_EQ(dialog->GetResultLayer(), nullptr);
}

// A cone of many long lines keeps the smoothing thread busy past the question.
class ContourSmoothing : public ContourGenerateDialog
{
protected:
    void SetUp() override
    {
        ContourGenerateDialog::SetUp();
        // Replaces the smaller elevation file from the base set-up. The larger size and the
        // interval of 2 below make many more contour lines.
        ASSERT_TRUE(ContourTest::WriteConeDem(dem, 300));
        Open();
        out = dir.filePath("smooth.shp");
        Choose(dem, out);
        dialog->GetIntervalEdit()->setText("2");
        // Takes a snapshot while the closing question is open, before its answer has any effect.
        // The saved bytes and line counts are what the tests later compare with the final file.
        onBox = [this](const KVRPromptRequest& request) {
            if (request.text != QString::fromUtf8(kDone))
                return;
            // The thread may not exist yet, so the pointer is tested first.
            smoothingAtQuestion = dialog->GetSmoothThread() && dialog->GetSmoothThread()->isRunning();
            layerAtQuestion = dialog->GetResultLayer();
            atQuestion = ContourTest::ReadLineFile(out);
            shpAtQuestion = Read(out);
        };
    }

    QString out;
    bool smoothingAtQuestion = false;
    EKC::EKLayer* layerAtQuestion = nullptr;
    ContourTest::LineFile atQuestion;
    QByteArray shpAtQuestion;
};

TEST_F(ContourSmoothing, AnEarlyYesShowsTheLayerOnlyOnceTheSmoothedLinesAreSaved)
{
    boxAnswers.insert(QString::fromUtf8(kDone), QStringLiteral("确定"));
    bool visibleAtEmit = false;
    bool finishedAtEmit = false;
    ContourTest::LineFile atEmit;
    // The state is read inside the signal because the order is what matters: at the moment the
    // layer is handed over it must be visible, the thread finished and the file already saved.
    QObject::connect(dialog, QOverload<EKC::EKLayer*>::of(&KVRContourGenerateDialog::SignalAddGenerateLayerToTree),
                     [&](EKC::EKLayer* layer) {
                         visibleAtEmit = layer->IsVisible();
                         finishedAtEmit = dialog->GetSmoothThread()->isFinished();
                         atEmit = ContourTest::ReadLineFile(out);
                     });
    dialog->GetStartButton()->released();
    ASSERT_TRUE(WaitForQuestion());
    // If smoothing had already ended at the question, the answer would not be early and the test
    // would prove nothing.
    ASSERT_TRUE(smoothingAtQuestion);
    ASSERT_NE(layerAtQuestion, nullptr);
    // The layer exists but stays hidden as long as its lines are unfinished.
    EXPECT_FALSE(layerAtQuestion->IsVisible());
    ASSERT_TRUE(WaitUntil([this] { return !emittedLayers.isEmpty(); }));
    EXPECT_EQ(emittedLayers, QList<EKC::EKLayer*>{layerAtQuestion});
    EXPECT_TRUE(visibleAtEmit);
    EXPECT_TRUE(finishedAtEmit);
    // Saved before it was handed over: the same lines, each with more vertices.
    EXPECT_EQ(atEmit.features, atQuestion.features);
    // Smoothing adds vertices to the lines: more than twice as many as at the question, with the
    // number of lines unchanged.
    EXPECT_GT(atEmit.vertices, 2 * atQuestion.vertices);
    EXPECT_TRUE(emittedPaths.isEmpty());
    EXPECT_EQ(scene->GetLayers()->GetIndexInGroup(layerAtQuestion), 0);
}

TEST_F(ContourSmoothing, LeavingDuringSmoothingKeepsTheGeneratedFile)
{
    struct Case
    {
        const char* answer;
        bool layerKept;
    };
    // "确定" while smoothing still ran is honoured on leaving, as the layer would have been shown.
    const auto recordAtQuestion = onBox;
    // The first pass uses the dialog from SetUp and ends with it deleted, so the second pass has
    // to open its own.
    for (const Case& c : {Case{"取消", false}, Case{"确定", true}}) {
        SCOPED_TRACE(c.answer);
        if (!dialog)
            Open();
        // The start refuses an output file that already exists, and the first pass leaves one
        // behind.
        QFile::remove(out);
        Choose(dem, out);
        dialog->GetIntervalEdit()->setText("2");
        emittedLayers.clear();
        prompts.Clear();
        boxAnswers.clear();
        boxAnswers.insert(QString::fromUtf8(kDone), QString::fromUtf8(c.answer));
        boxAnswers.insert(QString::fromUtf8(kSmoothing), QStringLiteral("继续退出"));
        QPointer<KVR::KVRSetContoursLinesSmoothThread> thread;
        // Keeps the snapshot and adds a close request. The call is queued so that the close comes
        // after the question has been answered, not from inside it.
        onBox = [&](const KVRPromptRequest& request) {
            recordAtQuestion(request);
            if (request.text == QString::fromUtf8(kDone)) {
                thread = dialog->GetSmoothThread();
                QMetaObject::invokeMethod(dialog, "close", Qt::QueuedConnection);
            }
        };
        dialog->GetStartButton()->released();
        // The dialog is gone only after it has asked about the unfinished smoothing and been told
        // to leave.
        ASSERT_TRUE(WaitUntil([&] { return dialog.isNull(); }));
        ASSERT_TRUE(smoothingAtQuestion);
        EXPECT_TRUE(Asked(kSmoothing));
        RunDeferredDeletes();
        // The smoothing thread must not outlive the dialog.
        EXPECT_TRUE(thread.isNull());
        // The file is the repaired generator output: the smoothed lines were not saved.
        EXPECT_EQ(Read(out), shpAtQuestion);
        // With "确定" the layer is handed over on leaving, visible although unsmoothed on disk. With
        // "取消" it is taken out of the scene again.
        if (c.layerKept) {
            EXPECT_EQ(emittedLayers, QList<EKC::EKLayer*>{layerAtQuestion});
            EXPECT_TRUE(layerAtQuestion->IsVisible());
            EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 1);
            // A kept layer stays in the scene after the dialog is gone, so the test removes it
            // itself.
            KVR::KVRLayerTool(&engine).RemoveLayer(layerAtQuestion);
        } else {
            EXPECT_TRUE(emittedLayers.isEmpty());
            EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 0);
        }
    }
}

TEST_F(ContourGenerateDialog, ClosingDuringGenerationAsksAndLeavesNoThreadRunning)
{
    // A large input and a small interval, so that the run is still going at both close attempts.
    ASSERT_TRUE(ContourTest::WriteConeDem(dem, 300));
    Open();
    Choose(dem, dir.filePath("busy.shp"));
    dialog->GetIntervalEdit()->setText("2");
    // Held in a QPointer to show later that the thread was deleted along with the dialog.
    QPointer<KVR::KVRUpDateProgressBarThread> thread = dialog->GetGenerateThread();

    // "取 消" keeps the dialog and the run.
    boxAnswers.insert(QString::fromUtf8(kBusy), QStringLiteral("取 消"));
    dialog->GetStartButton()->released();
    // The close asks its question only during a run, so this has to hold first.
    ASSERT_TRUE(thread->isRunning());
    dialog->close();
    ASSERT_TRUE(Asked(kBusy));
    const KVRPromptRequest& box = prompts.Requests().last();
    EXPECT_EQ(box.title, QStringLiteral("提示"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, (QStringList{"继续退出", "取 消"}));
    RunDeferredDeletes();
    // The close was refused, so running the deferred deletes must not remove the dialog.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // reject is the other way out, the one the Escape key takes, and it must not get past the
    // question.
    dialog->reject();
    RunDeferredDeletes();
    ASSERT_FALSE(dialog.isNull());

    // "继续退出" waits for the run's end, then the dialog goes with its thread.
    boxAnswers.insert(QString::fromUtf8(kBusy), QStringLiteral("继续退出"));
    // The run has to be going still, or this close would not go through the waiting path.
    ASSERT_TRUE(thread->isRunning());
    dialog->close();
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(thread.isNull());
    // Delivers whatever the finished run may have left in the queue; a late end signal must not
    // bring up the closing question for a dialog that is gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Asked(kDone));
}

} // namespace
