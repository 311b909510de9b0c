// A failed engine start, in a process of its own: the render device is made once per process.
#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "widget/kvrrenderwidget.h"
#include "window/kvrprocessexit.h"

#include "ekworkspace.h"
#include "qtmessagerecorder.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Installed as the device factory, so a start of the engine gets no render device at all.
EKC::EKGraphicsDevice* NoDevice()
{
    return nullptr;
}

// Knows whether its paint event is running.
class WatchedWidget : public KVRRenderWidget
{
public:
    using KVRRenderWidget::KVRRenderWidget;
    // Set by paintEvent around the base paint and read by the prompt answerer, which tells a
    // prompt raised inside the paint from one raised after it.
    bool painting = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painting = true;
        KVRRenderWidget::paintEvent(event);
        painting = false;
    }
};

TEST(EngineStartFailure, IsShownAfterThePaintAndEndsTheProgramWithStatusOne)
{
    TestSupport::QtMessageRecorder messages;
    // Comes before the widget is shown, because the start that has to fail is set off by showing
    // it.
    EKC::EKWorkSpace::SetGraphicsDeviceFactory(&NoDevice);
    KVREngine engine;
    WatchedWidget widget(&engine);
    bool initSignalled = false;
    QObject::connect(&widget, &KVRRenderWidget::EngineInitSuccess, [&] { initSignalled = true; });

    QStringList prompts;
    bool promptedWhilePainting = false;
    // Stands in for the message box. The flag is only ever or-ed, so a later prompt outside a
    // paint cannot hide an earlier one inside it.
    KVRPrompt::SetAnswerer([&](const KVRPromptRequest& request) {
        prompts << request.title + "|" + request.text;
        promptedWhilePainting = promptedWhilePainting || widget.painting;
        return QVariant(int(QMessageBox::Ok));
    });
    std::vector<int> codes;
    // Records the status instead of ending the process, so the checks below can still run.
    KVRProcessExit::SetExitFunc([&](int code) {
        // The box has been answered first.
        EXPECT_EQ(prompts.size(), 1);
        codes.push_back(code);
    });

    widget.resize(200, 150);
    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !codes.empty(); }, 10000));
    // Waiting and painting again give a repeated start the chance to prompt or exit a second time.
    // The exact one-element comparisons below would then fail.
    QTest::qWait(20);
    widget.repaint();
    QApplication::processEvents();

    EXPECT_EQ(prompts, QStringList{QStringLiteral("提示|引擎初始化失败")});
    EXPECT_FALSE(promptedWhilePainting);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_GE(messages.CountContaining(QStringLiteral("引擎初始化失败")), 1);
    EXPECT_TRUE(engine.initStarted);
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_FALSE(initSignalled);
    EXPECT_EQ(widget.findChild<QTimer*>(), nullptr);

    // The answerer and the exit function capture locals by reference, so they are taken out before
    // those locals go out of scope.
    KVRPrompt::SetAnswerer({});
    KVRProcessExit::SetExitFunc({});
    EKC::EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
}

} // namespace
