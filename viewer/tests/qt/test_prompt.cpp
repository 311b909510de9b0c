/*
 * Checks KVRPrompt in its two modes. With no answerer set, real Qt dialogs open, and a
 * PromptAutoAnswer armed beforehand answers them and records their class, title and text. With an
 * answerer set, each call is turned into a KVRPromptRequest, no window is shown, and the returned
 * QVariant becomes the call's result, an invalid one meaning cancel. The answerer is static state
 * shared by the whole program, so a test sets it before the calls it checks and the fixture clears
 * it afterwards.
 */
#include "dialog/kvrprompt.h"
#include "promptautoanswer.h"
#include "scriptedprompts.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using KVR::KVRPrompt;
using KVR::KVRPromptRequest;
using TestSupport::PromptAnswer;
using TestSupport::PromptAutoAnswer;

namespace {

// Counts windows that become visible while it lives.
class WindowShowCounter : public QObject
{
public:
    // A filter on the application object sees the events of all widgets, so a dialog created
    // inside KVRPrompt is counted without a pointer to it.
    WindowShowCounter() { qApp->installEventFilter(this); }
    ~WindowShowCounter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isWindow() leaves out child widgets, so a box with two buttons counts once and not once
        // per button. The isWidgetType() test must stay ahead of the cast, because plain QObjects
        // pass through this filter too.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++m_shown;
        // False lets the event go on to its receiver; true would swallow it and change the
        // behaviour being watched.
        return false;
    }

    int m_shown = 0;
};

class PromptService : public ::testing::Test
{
protected:
    // The function set by Script() captures this, and the static setting would outlive the fixture
    // object. An empty function removes it, so the next test starts with real dialogs.
    void TearDown() override { KVRPrompt::SetAnswerer({}); }

    // Scripted mode: every request is kept and answered with the next queued value.
    void Script(QList<QVariant> answers)
    {
        // A second Script() in the same test replaces the queue but leaves m_requests alone, so
        // request indices keep counting across calls.
        m_answers = std::move(answers);
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            m_requests.append(request);
            // An exhausted queue answers with an invalid QVariant, which reads as cancel;
            // takeFirst() must not be called on an empty list.
            return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
        });
    }

    // Consumed from the front, one per prompt, so the order has to match the order of the calls.
    QList<QVariant> m_answers;
    QList<KVRPromptRequest> m_requests;
};

} // namespace

TEST_F(PromptService, RealMessageBoxAnsweredByTheAutoAnswer)
{
    PromptAutoAnswer answers;
    // Armed before the call, because the call returns only once the box has been answered; nothing
    // after it could supply the click.
    answers.Arm(PromptAnswer::Button(QMessageBox::Ok));
    EXPECT_EQ(KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("x")), QMessageBox::Ok);
    ASSERT_EQ(answers.Answered().size(), 1);
    EXPECT_EQ(answers.Answered().at(0).className, QStringLiteral("QMessageBox"));
    EXPECT_EQ(answers.Answered().at(0).title, QStringLiteral("提示"));
    EXPECT_EQ(answers.Answered().at(0).text, QStringLiteral("x"));
}

TEST_F(PromptService, RealFileDialogIsTheNonNativeOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file does not exist yet, as is usual for a save dialog, and the non-ASCII name has to
    // survive the round trip through the dialog.
    const QString path = dir.filePath(QStringLiteral("新建.kml"));
    PromptAutoAnswer answers;
    answers.Arm(PromptAnswer::Path(path));
    EXPECT_EQ(KVRPrompt::GetSaveFileName(nullptr, QStringLiteral("另存为"), dir.path(), QStringLiteral("KML(*.kml)")),
        path);
    ASSERT_EQ(answers.Answered().size(), 1);
    // A native dialog would not appear as a QFileDialog widget, so this class name shows that Qt's
    // own dialog was used.
    EXPECT_EQ(answers.Answered().at(0).className, QStringLiteral("QFileDialog"));
    EXPECT_EQ(answers.Answered().at(0).title, QStringLiteral("另存为"));
}

TEST_F(PromptService, ScriptedAnswersOpenNoWindow)
{
    WindowShowCounter windows;
    // Eight answers for the eight calls below: No, a path, then six invalid variants that cancel
    // the second save, the warning, the text, the number, the colour and the file list.
    Script({int(QMessageBox::No), QStringLiteral("/data/out.kml"), QVariant(), QVariant(), QVariant(), QVariant(),
        QVariant(), QVariant()});

    EXPECT_EQ(KVRPrompt::Question(nullptr, QStringLiteral("注意"), QStringLiteral("确定移除该数据? ")),
        QMessageBox::No);
    EXPECT_EQ(KVRPrompt::GetSaveFileName(nullptr, QStringLiteral("保存"), QStringLiteral("/data"),
                  QStringLiteral("KML(*.kml)")),
        QStringLiteral("/data/out.kml"));
    EXPECT_EQ(KVRPrompt::GetSaveFileName(nullptr, QStringLiteral("保存")), QString());

    // Cancels, one per kind.
    EXPECT_EQ(KVRPrompt::Warning(nullptr, QStringLiteral("提示"), QStringLiteral("w")), QMessageBox::Cancel);
    // Starts as true so that false afterwards proves the cancelled call wrote to it.
    bool ok = true;
    // A cancelled text prompt gives an empty string and not the initial "旧".
    EXPECT_EQ(KVRPrompt::GetText(nullptr, QStringLiteral("t"), QStringLiteral("名称"), QLineEdit::Normal,
                  QStringLiteral("旧"), &ok),
        QString());
    EXPECT_FALSE(ok);
    ok = true;
    // Unlike GetText, a cancelled GetInt hands back its initial value, here 7, so only ok tells a
    // cancel from a user who accepted 7.
    EXPECT_EQ(KVRPrompt::GetInt(nullptr, QStringLiteral("t"), QStringLiteral("n"), 7, 0, 10, 1, &ok), 7);
    EXPECT_FALSE(ok);
    // Cancel gives an invalid colour, not the initial red.
    EXPECT_FALSE(KVRPrompt::GetColor(Qt::red, nullptr, QStringLiteral("c")).isValid());
    EXPECT_TRUE(KVRPrompt::GetOpenFileNames(nullptr, QStringLiteral("o")).isEmpty());

    EXPECT_EQ(windows.m_shown, 0);

    // Asserted, not just expected, because the lines below index up to 7.
    ASSERT_EQ(m_requests.size(), 8);
    // The reference stays valid only while nothing is appended to m_requests, so no further prompt
    // may run before its last use.
    const KVRPromptRequest& question = m_requests.at(0);
    EXPECT_EQ(question.kind, KVRPromptRequest::Question);
    EXPECT_EQ(question.title, QStringLiteral("注意"));
    EXPECT_EQ(question.text, QStringLiteral("确定移除该数据? "));
    // The call named no buttons, so this pins the default pair.
    EXPECT_EQ(question.standardButtons, QMessageBox::Yes | QMessageBox::No);
    const KVRPromptRequest& save = m_requests.at(1);
    EXPECT_EQ(save.kind, KVRPromptRequest::SaveFile);
    EXPECT_EQ(save.title, QStringLiteral("保存"));
    EXPECT_EQ(save.initial.toString(), QStringLiteral("/data"));
    EXPECT_EQ(save.filter, QStringLiteral("KML(*.kml)"));
    // Index 3 is the warning: the question is 0 and the two save prompts are 1 and 2.
    EXPECT_EQ(m_requests.at(3).icon, QMessageBox::Warning);
    EXPECT_EQ(m_requests.at(4).initial.toString(), QStringLiteral("旧"));
    EXPECT_EQ(m_requests.at(5).kind, KVRPromptRequest::Int);
    EXPECT_EQ(m_requests.at(6).kind, KVRPromptRequest::Color);
    EXPECT_EQ(m_requests.at(7).kind, KVRPromptRequest::OpenFiles);
}

TEST_F(PromptService, ScriptedValues)
{
    // Each answer has the type its call returns: string, int, colour, string list, then two plain
    // strings for the folder and the single file.
    Script({QStringLiteral("新名称"), 12, QColor(Qt::green), QStringList{QStringLiteral("/a.shp"), QStringLiteral("/b.shp")},
        QStringLiteral("/data"), QStringLiteral("/in.kml")});
    // Starts as false, the reverse of the cancel test, so true can only come from the call.
    bool ok = false;
    EXPECT_EQ(KVRPrompt::GetText(nullptr, QStringLiteral("t"), QStringLiteral("l"), QLineEdit::Normal, QString(), &ok),
        QStringLiteral("新名称"));
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(KVRPrompt::GetInt(nullptr, QStringLiteral("t"), QStringLiteral("l"), 0, 0, 100, 1, &ok), 12);
    EXPECT_TRUE(ok);
    EXPECT_EQ(KVRPrompt::GetColor(), QColor(Qt::green));
    EXPECT_EQ(KVRPrompt::GetOpenFileNames(), (QStringList{QStringLiteral("/a.shp"), QStringLiteral("/b.shp")}));
    EXPECT_EQ(KVRPrompt::GetExistingDirectory(), QStringLiteral("/data"));
    EXPECT_EQ(KVRPrompt::GetOpenFileName(), QStringLiteral("/in.kml"));
    // Folder and single-file prompts both return one string; the kind is what tells the answerer
    // which was asked.
    EXPECT_EQ(m_requests.at(4).kind, KVRPromptRequest::Folder);
    EXPECT_EQ(m_requests.at(5).kind, KVRPromptRequest::OpenFile);
}

TEST_F(PromptService, ScriptedExecClicksTheChosenButton)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("确定移除该数据? "));
    QPushButton* yes = box.addButton(QStringLiteral("确定"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("取消"), QMessageBox::NoRole);
    WindowShowCounter windows;

    Script({QVariant()});
    // An invalid answer clicks nothing, so there is no button to return.
    EXPECT_EQ(KVRPrompt::Exec(box), nullptr);
    ASSERT_EQ(m_requests.size(), 1);
    EXPECT_EQ(m_requests.at(0).kind, KVRPromptRequest::Question);
    ASSERT_EQ(m_requests.at(0).buttons.size(), 2);
    // Looked up by text instead of assumed to be 0, so the test does not depend on the order in
    // which the box lists its buttons.
    const int yesIndex = m_requests.at(0).buttons.indexOf(QStringLiteral("确定"));
    ASSERT_GE(yesIndex, 0);

    // An int answer is an index into the request's buttons.
    Script({yesIndex});
    EXPECT_EQ(KVRPrompt::Exec(box), yes);
    // The box itself must know the button as well, so callers that read clickedButton() after
    // Exec() work the same in scripted mode.
    EXPECT_EQ(box.clickedButton(), yes);

    // A string answer picks the button with that text.
    Script({QStringLiteral("取消")});
    EXPECT_EQ(KVRPrompt::Exec(box), no);

    // With two buttons the valid indices are 0 and 1; 5 selects nothing and ends like a cancel.
    Script({5});
    EXPECT_EQ(KVRPrompt::Exec(box), nullptr);
    EXPECT_EQ(windows.m_shown, 0);
}

TEST_F(PromptService, ScriptedAnswererCanTakeArmedAnswers)
{
    PromptAutoAnswer answers;
    // Taken in the order armed: a standard button for Question, a button text for Exec, and a
    // cancel for the file prompt.
    answers.Arm(PromptAnswer::Button(QMessageBox::Yes));
    answers.Arm(PromptAnswer::ButtonText(QStringLiteral("取消")));
    answers.Arm(PromptAnswer::Cancel());
    // The lambda refers to a local object, so it must be replaced before the test body ends; the
    // reset further down does that.
    KVRPrompt::SetAnswerer([&answers](const KVRPromptRequest&) { return answers.TakeNext(); });
    EXPECT_EQ(KVRPrompt::Question(nullptr, QStringLiteral("提示"), QStringLiteral("q")), QMessageBox::Yes);

    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("q"));
    box.addButton(QStringLiteral("确定"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("取消"), QMessageBox::NoRole);
    EXPECT_EQ(KVRPrompt::Exec(box), no);
    EXPECT_EQ(KVRPrompt::GetOpenFileName(nullptr, QStringLiteral("打开")), QString());
    EXPECT_EQ(answers.PendingCount(), 0);

    // From here the same object answers a real box instead of feeding the answerer.
    KVRPrompt::SetAnswerer({});
    answers.Arm(PromptAnswer::Button(QMessageBox::No));
    EXPECT_EQ(KVRPrompt::Question(nullptr, QStringLiteral("提示"), QStringLiteral("real")), QMessageBox::No);
    // One and not four: answers handed out by TakeNext() are not recorded, only dialogs that were
    // really answered.
    ASSERT_EQ(answers.Answered().size(), 1);
    EXPECT_EQ(answers.Answered().at(0).text, QStringLiteral("real"));
}

TEST_F(PromptService, AScriptedSaveAnswerCarriesTheSelectedFilter)
{
    const QString filters = QStringLiteral("A (*.grd);;B (*.csv)");
    // SaveAnswer() carries a path together with a filter; the third answer is a bare path, for
    // comparison.
    Script({ScriptedPrompts::SaveAnswer(QStringLiteral("/out/pts"), QStringLiteral("B (*.csv)")),
        ScriptedPrompts::SaveAnswer(QStringLiteral("/out/x"), QStringLiteral("B (*.csv)")), QStringLiteral("/out/y")});
    QString selected = QStringLiteral("A (*.grd)");
    // The path comes back as given: choosing the csv filter adds no suffix to "/out/pts".
    EXPECT_EQ(KVRPrompt::GetSaveFileName(nullptr, QStringLiteral("c"), QString(), filters, &selected),
        QStringLiteral("/out/pts"));
    EXPECT_EQ(selected, QStringLiteral("B (*.csv)"));
    // Without a place for it the filter is dropped; a plain answer leaves the caller's filter.
    EXPECT_EQ(KVRPrompt::GetSaveFileName(nullptr, QStringLiteral("c"), QString(), filters), QStringLiteral("/out/x"));
    // Set back to A, because the first call left B here and an untouched value could not be
    // recognised otherwise.
    selected = QStringLiteral("A (*.grd)");
    EXPECT_EQ(KVRPrompt::GetSaveFileName(nullptr, QStringLiteral("c"), QString(), filters, &selected),
        QStringLiteral("/out/y"));
    EXPECT_EQ(selected, QStringLiteral("A (*.grd)"));
}
