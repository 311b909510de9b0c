/*
 * Runs real modal Qt dialogs and checks that a queue of prepared answers closes them without a
 * user. Each test arms its answers first, because exec() and the static dialog calls block until
 * the dialog ends, and answers are used in the order they were armed. Afterwards the tests read
 * what was answered and what is still pending. The helper reports its own problems as gtest
 * failures, so tests that provoke one wrap the blocking call in EXPECT_NONFATAL_FAILURE.
 */
#include "promptautoanswer.h"
#include "testfiles.h"

#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace TestSupport;

// The two blocks give each helper its own lifetime, so the first is gone before the second is
// armed.
TEST(PromptAutoAnswer, ClicksMessageBoxButtonByTextOrStandardButton)
{
    {
        PromptAutoAnswer answers;
        answers.Arm(PromptAnswer::ButtonText("确定"));
        QMessageBox box(QMessageBox::Question, "提示", "是否继续？");
        QPushButton* ok = box.addButton("确定", QMessageBox::AcceptRole);
        box.addButton("取消", QMessageBox::RejectRole);
        box.exec();
        EXPECT_EQ(box.clickedButton(), ok);
        // Stops the test here on a wrong count, since the next lines index the first entry.
        ASSERT_EQ(answers.Answered().size(), 1);
        EXPECT_EQ(answers.Answered()[0].className, "QMessageBox");
        EXPECT_EQ(answers.Answered()[0].title, "提示");
        EXPECT_EQ(answers.Answered()[0].text, "是否继续？");
    }
    {
        PromptAutoAnswer answers;
        answers.Arm(PromptAnswer::Button(QMessageBox::No));
        EXPECT_EQ(QMessageBox::question(nullptr, "提示", "删除吗？", QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    }
}

TEST(PromptAutoAnswer, PicksRedInColorDialog)
{
    PromptAutoAnswer answers;
    // The dialog starts at white and a cancelled one returns an invalid colour, so red can only
    // come from this answer.
    answers.Arm(PromptAnswer::Color(Qt::red));
    const QColor picked = QColorDialog::getColor(Qt::white, nullptr, "选择颜色");
    EXPECT_EQ(picked, QColor(Qt::red));
    ASSERT_EQ(answers.Answered().size(), 1);
    EXPECT_EQ(answers.Answered()[0].title, "选择颜色");
}

TEST(PromptAutoAnswer, FillsInputDialogsOrCancels)
{
    PromptAutoAnswer answers;
    // Three answers wait at once, and each dialog below takes the next one: text, then number,
    // then cancel.
    answers.Arm(PromptAnswer::Text("新图层"));
    answers.Arm(PromptAnswer::Int(42));
    answers.Arm(PromptAnswer::Cancel());
    bool ok = false;
    EXPECT_EQ(QInputDialog::getText(nullptr, "重命名", "名称：", QLineEdit::Normal, "旧", &ok), "新图层");
    EXPECT_TRUE(ok);
    EXPECT_EQ(QInputDialog::getInt(nullptr, "级别", "级别：", 1, 0, 100, 1, &ok), 42);
    EXPECT_TRUE(ok);
    // ok is still true from the calls above, so the false checked next must have been written by
    // this cancelled dialog. The returned text does not matter here.
    QInputDialog::getText(nullptr, "重命名", "名称：", QLineEdit::Normal, "旧", &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(answers.Answered().size(), 3);
    EXPECT_EQ(answers.Answered()[1].text, "级别：");
}

TEST(PromptAutoAnswer, ChoosesPathInFileDialogs)
{
    QTemporaryDir dir(QDir::homePath() + "/files-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.path() + "/已有.kml";
    ASSERT_TRUE(WriteFile(existing, "<kml/>"));
    // Only a name: the file is not created, so saving to it needs no overwrite confirmation.
    const QString fresh = dir.path() + "/新的.kml";

    PromptAutoAnswer answers;
    answers.Arm(PromptAnswer::Path(existing));
    answers.Arm(PromptAnswer::Path(fresh));
    // Saving over a file opens the dialog's own confirmation while the first answer is applied.
    answers.Arm(PromptAnswer::Path(existing));
    // Fourth answer for three calls: the last save takes the path first, then this button for the
    // confirmation it opens.
    answers.Arm(PromptAnswer::Button(QMessageBox::Yes));
    EXPECT_EQ(QFileDialog::getOpenFileName(nullptr, "打开", dir.path(), "KML (*.kml)"), existing);
    EXPECT_EQ(QFileDialog::getSaveFileName(nullptr, "保存", dir.path(), "KML (*.kml)"), fresh);
    EXPECT_EQ(QFileDialog::getSaveFileName(nullptr, "保存", dir.path(), "KML (*.kml)"), existing);
    ASSERT_EQ(answers.Answered().size(), 4);
    // Entries 0 to 2 are the file dialogs. The confirmation comes after the dialog that opened it,
    // at index 3.
    EXPECT_EQ(answers.Answered()[3].className, "QMessageBox");
}

TEST(PromptAutoAnswer, UnarmedPromptFailsWithinTwoSeconds)
{
    PromptAutoAnswer answers;
    QMessageBox box(QMessageBox::Warning, "提示", "没有人回答");
    box.addButton(QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    // With nothing armed, exec() returns only because the helper gives up and closes the box. The
    // failure text must name the class, title and message, so that a stuck test can be traced to
    // its prompt.
    EXPECT_NONFATAL_FAILURE(box.exec(), "No armed answer for QMessageBox \"提示\": \"没有人回答\"");
    // The lower bound proves the helper waited its full time before giving up; the upper one
    // allows 1000 ms for closing the box.
    EXPECT_GE(clock.elapsed(), PromptAutoAnswer::kUnansweredTimeoutMs);
    EXPECT_LT(clock.elapsed(), PromptAutoAnswer::kUnansweredTimeoutMs + 1000);
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(answers.Answered().isEmpty());
}

TEST(PromptAutoAnswer, AnswerThatDoesNotFitFailsAndRejects)
{
    PromptAutoAnswer answers;
    // A number cannot answer a message box. The box must still be closed, or exec() would block
    // the test.
    answers.Arm(PromptAnswer::Int(3));
    QMessageBox box(QMessageBox::Information, "提示", "完成");
    box.addButton(QMessageBox::Ok);
    EXPECT_NONFATAL_FAILURE(box.exec(), "\"int\" does not fit QMessageBox");
    EXPECT_FALSE(box.isVisible());
}

TEST(PromptAutoAnswer, LeavesModalProgressDialogsAlone)
{
    PromptAutoAnswer answers;
    // Acts as bait: if the helper took the progress dialog for a prompt, it would use this answer
    // and cancel the work.
    answers.Arm(PromptAnswer::Cancel());
    QProgressDialog progress("导入中", "取消", 0, 100);
    progress.setMinimumDuration(0);
    // Ends exec() by accepting after 200 ms, which leaves wasCanceled() false.
    QTimer::singleShot(200, &progress, [&progress] { progress.accept(); });
    progress.exec();
    EXPECT_FALSE(progress.wasCanceled());
    EXPECT_EQ(answers.PendingCount(), 1);
    // Empties the queue, because a helper destroyed with armed answers reports a failure.
    answers.TakeNext();
}

TEST(PromptAutoAnswer, UnusedAnswersAreReported)
{
    // The helper lives inside the statement, so its destructor reports the unused answer while the
    // macro is still catching failures.
    EXPECT_NONFATAL_FAILURE(
        {
            PromptAutoAnswer answers;
            answers.Arm(PromptAnswer::Cancel());
        },
        "1 armed prompt answer(s) never used");
}

TEST(PromptAutoAnswer, TakeNextHandsOutKindAndValue)
{
    const PromptAnswer armed[] = {
        PromptAnswer::Button(QMessageBox::Yes), PromptAnswer::ButtonText("确定"), PromptAnswer::Text("名称"),
        PromptAnswer::Int(-5),                  PromptAnswer::Path("/tmp/a.kml"), PromptAnswer::Color(Qt::red),
        PromptAnswer::Cancel(),
    };
    PromptAutoAnswer answers;
    for (const PromptAnswer& answer : armed)
        answers.Arm(answer);
    EXPECT_EQ(answers.PendingCount(), 7);
    for (const PromptAnswer& answer : armed) {
        // Answers leave the queue first in, first out, as a map with "kind" and "value" that
        // FromVariant turns back into the same answer.
        const QVariant next = answers.TakeNext();
        const QVariantMap map = next.toMap();
        EXPECT_EQ(map.value("kind").toString(), PromptAnswer::KindName(answer.kind));
        EXPECT_EQ(map.value("value"), answer.value);
        PromptAnswer back;
        ASSERT_TRUE(PromptAnswer::FromVariant(next, &back));
        EXPECT_EQ(back.kind, answer.kind);
        EXPECT_EQ(back.value, answer.value);
    }
    // An empty queue yields an invalid variant and no failure.
    EXPECT_FALSE(answers.TakeNext().isValid());

    PromptAnswer unused;
    // FromVariant refuses both a variant that is not a map and a map whose kind is unknown.
    EXPECT_FALSE(PromptAnswer::FromVariant(QVariant("text"), &unused));
    EXPECT_FALSE(PromptAnswer::FromVariant(QVariantMap{{"kind", "maybe"}}, &unused));
}
