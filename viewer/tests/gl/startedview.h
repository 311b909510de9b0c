// A started render widget on its own facade over the real OpenGL device, with the HUD and sky
// hidden and every drawn frame's pixels kept, looking straight down on (116.3, 39.9) or another
// longitude.
#pragma once

#include "engine/kvrengine.h"
#include "widget/kvrrenderwidget.h"

#include "ekcamerastate.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekgraphicsdevice.h"
#include "ekhudcontrol.h"
#include "ekhudpanel.h"
#include "ekrenderwindow.h"
#include "ekspherecamera.h"
#include "ekworkspace.h"
#include "mousedriver.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Tests compare frames: LookAt settles the scene, Snapshot copies the pixels, and ChangedAround
// counts differences against whichever frame was drawn last. Take the reference before the change
// under test.
class StartedView : public testing::Test
{
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override
    {
        // The factory is static, so one set by an earlier test would still be in force here.
        EKC::EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
        m_widget.reset(new KVR::KVRRenderWidget(&m_engine));
        m_widget->resize(kWidth, kHeight);
        m_widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
        // The engine starts with the widget's painting, so being exposed is not enough; allow it
        // up to 10 s.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_engine.IsInitialized(); }, 10000));
        EKC::EKGlobe3DScene* scene = m_engine.scene;
        scene->GetStarsRenderer()->SetVisible(false);
        scene->GetAtmosphere()->SetVisible(false);
        scene->GetStatusBar()->SetVisible(false);
        scene->GetScalerControl()->SetVisible(false);
        scene->GetControlPanel()->SetVisible(false);
        // Three bytes a pixel, 400 * 300 * 3 = 360000. The buffer needs its full size before the
        // callback below writes into it.
        m_pixels.assign((size_t)kWidth * kHeight * 3, 0);
        scene->SetFrameDrawnFunc([this](EKC::EKViewport*) {
            m_engine.window->GetGraphicsDevice()->FetchPixel(m_pixels.data(), kWidth, kHeight);
        });
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        // The widget goes before the window. m_engine is a member and lives on until after
        // TearDown, so its pointers are nulled.
        m_widget.reset();
        delete m_engine.window;
        m_engine.window = nullptr;
        m_engine.scene = nullptr;
    }

    // Looks straight down on (longitude, 39.9) from the distance and draws until every tile and
    // model file is in.
    void LookAt(double distance, double longitude = 116.3)
    {
        EKC::EKCameraState state;
        state.m_dLongitude = longitude;
        state.m_dLatitude = 39.9;
        state.m_dDistance = distance;
        state.m_nAltitudeMode = 2;
        m_engine.scene->GetSphereCamera()->JumpTo(state, false);
        // At most 2000 rounds with a 2 ms wait each, so a stuck loader fails the test instead of
        // hanging it.
        for (int i = 0; i < 2000; ++i) {
            Frame();
            // Idle has to hold across one more frame, since drawing may itself ask for further
            // tiles.
            if (m_engine.scene->IsLoaderIdle()) {
                Frame();
                if (m_engine.scene->IsLoaderIdle())
                    return;
            }
            QTest::qWait(2);
        }
        // FAIL leaves only this function, which is why callers wrap LookAt in
        // ASSERT_NO_FATAL_FAILURE.
        FAIL() << "the tiles never finished loading";
    }

    void Frame()
    {
        m_engine.window->Refresh();
        m_engine.Render();
    }

    std::vector<unsigned char> Snapshot() const { return m_pixels; }

    // Pixels around (x, y) that differ from the reference frame.
    int ChangedAround(const std::vector<unsigned char>& reference, const QPoint& at, int radius) const
    {
        int changed = 0;
        // The window is half open and clipped to the view: radius 6 covers at most 12 * 12 = 144
        // pixels.
        for (int y = std::max(0, at.y() - radius); y < std::min(kHeight, at.y() + radius); ++y)
            for (int x = std::max(0, at.x() - radius); x < std::min(kWidth, at.x() + radius); ++x) {
                // Widget rows count from the top, stored rows from the bottom: (0, 0) is found at
                // 299 * 400 * 3 = 358800.
                const size_t i = ((size_t)(kHeight - 1 - y) * kWidth + x) * 3;
                int diff = 0;
                for (int c = 0; c < 3; ++c)
                    diff += std::abs((int)m_pixels[i + c] - (int)reference[i + c]);
                // The three channel differences are summed: 10 in each gives 30 and does not count
                // yet, which absorbs small shading noise.
                changed += diff > 30 ? 1 : 0;
            }
        return changed;
    }

    QPoint PixelOf(double lon, double lat) const
    {
        const EKC::EKPoint2i pixel = MouseDriver(*m_engine.window, *m_engine.scene).PixelOf(lon, lat);
        return QPoint(pixel.x, pixel.y);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    KVR::KVREngine m_engine;
    std::unique_ptr<KVR::KVRRenderWidget> m_widget;
    std::vector<unsigned char> m_pixels;
    QTemporaryDir m_dir;
};
