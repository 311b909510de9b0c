// The red frame over the 3D view while files are dragged onto it.
#include "widget/kvrhighlightwidget.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "window/kvrmainwindow.h"

#include "mainwindowfixture.h"

#include <QPointer>

using namespace KVR;

using MainWindowDropHighlightTest = MainWindowFixture;

TEST_F(MainWindowDropHighlightTest, TheFrameCoversTheViewAndEveryFrameGoesAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    KVRMainWindow& window = *m_window;
    const KVRRenderWidget* view = window.GetRenderWidget();

    // A drag that enters twice leaves two frames; both go.
    emit window.GetRenderWidget()->SignalHighLightRender();
    emit window.GetRenderWidget()->SignalHighLightRender();
    const QList<KVRHighlightWidget*> frames = window.findChildren<KVRHighlightWidget*>();
    ASSERT_EQ(2, frames.size());
    const KVRHighlightWidget* frame = frames.first();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(QSize(view->width() + 1, view->height() + 1), frame->size());
    EXPECT_EQ(QPoint(window.x() + window.GetLeftControlWidget()->width() + 12,
                     window.y() + window.GetRibbonControlWidget()->height() + 29),
              frame->pos());

    QPointer<const KVRHighlightWidget> first(frames.at(0)), second(frames.at(1));
    emit window.GetRenderWidget()->SignalDestroyHighLight();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(window.findChildren<KVRHighlightWidget*>().isEmpty());
    // Nothing else of the window goes with them.
    EXPECT_NE(nullptr, window.GetRenderWidget());
    EXPECT_TRUE(window.GetRibbonControlWidget()->isVisible());
}
