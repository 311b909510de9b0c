// The high-resolution picture dialog over the real scene's viewport, with the picture output recorded.
#include "enginefixture.h"
#include "scriptedprompts.h"
#include "urlopenrecorder.h"

#include "dialog/kvroutputhighpicture.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include "ekglobe3dscene.h"
#include "ekviewport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QKeyEvent>
#include <QWheelEvent>

#include <functional>
#include <vector>

using namespace EKC;
using namespace KVR;

namespace {

// One recorded call of the picture output, with its arguments in order. The path is copied into a
// string of its own, and of the progress function only its presence is kept.
struct OutputCall
{
    EKViewport* viewport;
    bool flag;
    int width;
    int height;
    std::string path;
    bool hasProgress;
    int64_t context;
    int last;
};

// Runs the dialog on a started engine with a 1280 by 720 window. The output function is replaced
// by one that records its arguments and returns m_result, so no picture is written.
class HighPicture : public StartedEngine
{
protected:
    void SetUp() override
    {
        StartedEngine::SetUp();
        // Sized before the dialog is built, because the tests expect the labels to show 1280*720
        // from the start.
        engine.window->OnSize(1280, 720);
        m_target = m_pAppData->Path() + "/shots/view.png";
        QDir().mkpath(m_pAppData->Path() + "/shots");
        m_dialog = new KVROutputHighPicture(&engine, nullptr);
        m_dialog->SetOutputFunc([this](EKViewport* viewport, bool flag, int width, int height, const EKString& path,
                                    EKGlobe3DScene::HighPicProgressFunc progress, int64_t context, int last) {
            m_calls.push_back({viewport, flag, width, height, path.Cstr(), progress != nullptr, context, last});
            return m_result;
        });
        m_dialog->show();
    }

    void TearDown() override
    {
        // The dialog holds a pointer to the engine, so it goes first. After a saved picture it has
        // already deleted itself; the pointer is then null and the delete does nothing.
        delete m_dialog.data();
        StartedEngine::TearDown();
    }

    // Objects given to deleteLater() are freed only when their deferred-delete events are handled.
    // The tests do not return to an event loop, so they handle these events here.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Chooses the target through "..." (a null path cancels the chooser).
    void Choose(const QString& path)
    {
        ScriptedPrompts prompts([path](const KVRPromptRequest&) { return path.isNull() ? QVariant() : QVariant(path); });
        m_dialog->m_pPathButton->click();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).kind, KVRPromptRequest::SaveFile);
        EXPECT_EQ(prompts.Requests().at(0).title, "高清截屏路径");
        EXPECT_EQ(prompts.Requests().at(0).filter, "(*.png);;(*.jpg);;(*.jpeg);;(*.bmp)");
    }

    // Becomes null when the dialog deletes itself, which lets the tests tell a closed dialog from
    // a kept one.
    QPointer<KVROutputHighPicture> m_dialog;
    QString m_target;
    std::vector<OutputCall> m_calls;
    // The answer of the recorded output function; a test sets it to false to play a failed output.
    bool m_result = true;
};

TEST_F(HighPicture, SizesFollowTheViewportAndTheMultiple)
{
    EKViewport* viewport = engine.scene->GetViewport();
    ASSERT_NE(viewport, nullptr);
    // The expected sizes below are worked out from 1280 by 720, so the test stops here if the
    // viewport differs.
    ASSERT_EQ(viewport->GetActualWidth(), 1280);
    ASSERT_EQ(viewport->GetActualHeight(), 720);
    EXPECT_EQ(m_dialog->m_pCurrentSizeLabel->text(), "1280*720");
    EXPECT_EQ(m_dialog->m_pOutputSizeLabel->text(), "1280*720");
    EXPECT_EQ(m_dialog->m_pMultipleCombo->currentData().toInt(), 1);

    // Row 1 is the multiple 2: 1280 * 2 = 2560 and 720 * 2 = 1440. The label for the current size
    // must not follow.
    m_dialog->m_pMultipleCombo->setCurrentIndex(1);
    EXPECT_EQ(m_dialog->m_pOutputSizeLabel->text(), "2560*1440");
    EXPECT_EQ(m_dialog->m_pCurrentSizeLabel->text(), "1280*720");

    Choose(m_target);
    EXPECT_EQ(m_dialog->m_pPathEdit->text(), m_target);
    EXPECT_EQ(g_strLastOpenFilePath, m_pAppData->Path() + "/shots");
    // With a failed output the dialog stays open; the prompts object below takes the message box
    // that follows.
    m_result = false;
    ScriptedPrompts prompts;
    m_dialog->m_pOkButton->click();
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].viewport, viewport);
    EXPECT_FALSE(m_calls[0].flag);
    // The function receives the multiplied size in pixels, not the viewport size plus a multiple.
    EXPECT_EQ(m_calls[0].width, 2560);
    EXPECT_EQ(m_calls[0].height, 1440);
    EXPECT_EQ(QString::fromStdString(m_calls[0].path), m_target);
    EXPECT_FALSE(m_calls[0].hasProgress);
    EXPECT_EQ(m_calls[0].context, 0);
    EXPECT_EQ(m_calls[0].last, -1);
}

TEST_F(HighPicture, WithoutATargetNothingIsRenderedOrRecorded)
{
    QSignalSpy records(m_dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
    struct Case
    {
        const char* name;
        QStringList choices;
    };
    // Both cases use the same dialog, so the one that chooses nothing has to run first. In the
    // second, the null string cancels the chooser, and the cancel must drop the target chosen
    // before it.
    const Case cases[] = {{"never chosen", {}}, {"chosen, then cancelled", {m_target, QString()}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& choice : c.choices)
            Choose(choice);
        ScriptedPrompts prompts;
        m_dialog->m_pOkButton->click();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).title, "提示");
        EXPECT_EQ(prompts.Requests().at(0).text, "请选择输出路径");
    }
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(records.count(), 0);
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(HighPicture, AFailedOutputKeepsTheDialogAndIsStillRecorded)
{
    QSignalSpy records(m_dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
    Choose(m_target);
    m_result = false;
    ScriptedPrompts prompts;
    // Pressed twice to show that a failure leaves the dialog usable: each press adds one message
    // and one record, so both counts equal the press number.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        m_dialog->m_pOkButton->click();
        ASSERT_EQ(prompts.Requests().size(), press);
        EXPECT_EQ(prompts.Requests().last().title, "提示");
        EXPECT_EQ(prompts.Requests().last().text, "系统暂不支持这么大的图");
        ASSERT_EQ(records.count(), press);
        EXPECT_EQ(records.last(), QList<QVariant>({"0146", "", ""}));
    }
    // A deletion that was merely scheduled would go unnoticed without this, since the dialog would
    // still exist at the next check.
    DeleteLaterNow();
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(HighPicture, ASavedPictureOffersItsFolder)
{
    struct Case
    {
        const char* answer;
        int opened;
    };
    for (const Case& c : {Case{"打开所在文件夹", 1}, Case{"确定", 0}}) {
        SCOPED_TRACE(c.answer);
        // The first pass ends with the dialog deleted, so the second builds its own, with an
        // output function that simply succeeds.
        if (m_dialog.isNull()) {
            m_dialog = new KVROutputHighPicture(&engine, nullptr);
            m_dialog->SetOutputFunc([](EKViewport*, bool, int, int, const EKString&,
                                        EKGlobe3DScene::HighPicProgressFunc, int64_t, int) { return true; });
            m_dialog->show();
        }
        // Made anew in each pass, because a spy is tied to one dialog object.
        QSignalSpy records(m_dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
        Choose(m_target);
        UrlOpenRecorder opened("file");
        // Answers the box with the text of the button to press. The first button opens the
        // picture's folder, the second opens nothing.
        ScriptedPrompts prompts([&](const KVRPromptRequest&) { return QVariant(QString(c.answer)); });
        m_dialog->m_pOkButton->click();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests().at(0).title, "注意");
        EXPECT_EQ(prompts.Requests().at(0).text, "高分辨率图片保存成功！");
        EXPECT_EQ(prompts.Requests().at(0).buttons, QStringList({"打开所在文件夹", "确定"}));
        EXPECT_EQ(prompts.Requests().at(0).initial.toInt(), 0);
        EXPECT_EQ(records.count(), 1);
        ASSERT_EQ(opened.Opened().size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(opened.Opened().at(0), QUrl::fromLocalFile(m_pAppData->Path() + "/shots"));
        }
        // A saved picture closes the dialog through a deferred delete, so the pointer turns null
        // only after this call.
        DeleteLaterNow();
        EXPECT_TRUE(m_dialog.isNull());
    }
}

// The list has six rows, but the user can reach only rows 0 and 1. Each case tries one way of
// getting past row 1.
TEST_F(HighPicture, OnlyTheFirstTwoMultiplesCanBeChosen)
{
    KVRComboBox* combo = m_dialog->m_pMultipleCombo;
    ASSERT_EQ(combo->count(), 6);
    const QList<int> data = {1, 2, 3, 4, 5, 9999};
    for (int row = 0; row < combo->count(); ++row)
        EXPECT_EQ(combo->itemData(row).toInt(), data[row]);
    EXPECT_EQ(combo->itemText(5), "自定义");

    combo->setFocus();
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"down", [combo] { QTest::keyClick(combo, Qt::Key_Down); }},
        {"end", [combo] { QTest::keyClick(combo, Qt::Key_End); }},
        {"page down", [combo] { QTest::keyClick(combo, Qt::Key_PageDown); }},
        {"typed 3", [combo] { QTest::keyClicks(combo, "3"); }},
        {"typed 自",
            [combo] {
                // The character is carried as text with no key code. A combo box searches its rows
                // by that text, which would lead to row 5, "自定义".
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("自"));
                QCoreApplication::sendEvent(combo, &key);
            }},
        {"wheel",
            [combo] {
                // An angle of -120 is one wheel notch downwards, which would normally select the
                // next row.
                QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(0, -120), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(combo, &wheel);
            }},
        {"popup click",
            [combo] {
                combo->showPopup();
                QAbstractItemView* view = combo->view();
                for (int row = 2; row < combo->count(); ++row) {
                    // visualRect() gives viewport coordinates, so the click is sent to the
                    // viewport and not to the view itself.
                    const QRect rect = view->visualRect(combo->model()->index(row, 0));
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
                }
                combo->hidePopup();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the last row that can be chosen, so a step down would show as row
        // 2 and a changed output size.
        combo->setCurrentIndex(1);
        c.act();
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(m_dialog->m_pOutputSizeLabel->text(), "2560*1440");
    }
}

} // namespace
