// The terrain exaggeration slider on the running scene.
#include "enginefixture.h"

#include "dialog/kvrterrainstretchdialog.h"

#include "ekglobe3dscene.h"
#include "ekrenderargs.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

using namespace KVR;

namespace {

// The dialog is created without an engine; each test hands it over with SetEngine, after setting
// the scene's exaggeration where the starting value matters.
class TerrainStretch : public StartedEngine
{
protected:
    void SetUp() override
    {
        StartedEngine::SetUp();
        m_dialog = new KVRTerrainStretchDialog(nullptr);
        // The children are found by type alone, so a second slider, edit or button in the dialog
        // could make these pointers ambiguous.
        m_slider = m_dialog->findChild<QSlider*>();
        m_edit = m_dialog->findChild<QLineEdit*>();
        m_default = m_dialog->findChild<QPushButton*>();
        ASSERT_TRUE(m_slider && m_edit && m_default);
    }

    void TearDown() override
    {
        // The dialog goes first, while the engine it was given still exists. The QPointer is null
        // if the dialog is already gone, and deleting null does nothing.
        delete m_dialog.data();
        StartedEngine::TearDown();
    }

    double Exaggeration() { return engine.scene->GetRenderArgs()->GetTerrainExaggerate(); }

    QPointer<KVRTerrainStretchDialog> m_dialog;
    QSlider* m_slider = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_default = nullptr;
};

} // namespace

// The slider holds ten times the exaggeration, rounded. Opening writes the rounded value back to
// the scene: 1.25 becomes 12.5, then 13, and the scene ends at 1.3.
TEST_F(TerrainStretch, OpeningShowsTheScenesExaggeration)
{
    const struct
    {
        double start;
        int slider;
        const char* text;
        double applied;
    } cases[] = {
        {2.5, 25, "2.5", 2.5},
        {1.25, 13, "1.3", 1.3},
        {1.0, 10, "1.0", 1.0},
        {10.0, 100, "10", 10.0},
        // The slider starts at its lowest value, so nothing changes and no text is shown.
        {0.1, 1, "", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // A fresh dialog for each case puts the slider back at its lowest value; a reused one
        // would keep the position of the case before.
        KVRTerrainStretchDialog dialog(nullptr);
        engine.scene->GetRenderArgs()->SetTerrainExaggerate(c.start);
        dialog.SetEngine(&engine);
        QSlider* slider = dialog.findChild<QSlider*>();
        EXPECT_EQ(slider->value(), c.slider);
        EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), QString(c.text));
        EXPECT_DOUBLE_EQ(Exaggeration(), c.applied);
    }
}

TEST_F(TerrainStretch, SliderSetsTheExaggerationAndRefreshes)
{
    m_dialog->SetEngine(&engine);
    const struct
    {
        int value;
        const char* text;
    } cases[] = {{100, "10"}, {99, "9.9"}, {1, "0.1"}, {37, "3.7"}};
    // Each value differs from the one before it, since a QSlider emits no valueChanged when set to
    // the value it already has.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const int refreshes = engine.window->GetRefreshCount();
        m_slider->setValue(c.value);
        EXPECT_EQ(m_edit->text(), QString(c.text));
        EXPECT_NEAR(Exaggeration(), c.value * 0.1, 1e-12);
        EXPECT_GT(engine.window->GetRefreshCount(), refreshes);
    }
    // Typed text has no effect.
    m_edit->setText("5");
    // The last case left the slider at 37, so 3.7 must survive the typed 5.
    EXPECT_NEAR(Exaggeration(), 3.7, 1e-12);
}

TEST_F(TerrainStretch, DefaultRestoresOneAndShowsTwoDecimals)
{
    engine.scene->GetRenderArgs()->SetTerrainExaggerate(2.5);
    m_dialog->SetEngine(&engine);
    m_default->click();
    EXPECT_EQ(m_slider->value(), 10);
    // Moving the slider to 10 shows "1.0", as in the opening test. The button's own "1.00"
    // therefore has to be the text that is left at the end.
    EXPECT_EQ(m_edit->text(), QString("1.00"));
    EXPECT_DOUBLE_EQ(Exaggeration(), 1.0);

    // Already at the default: the text still changes, the exaggeration stays.
    m_edit->setText("x");
    // The slider stays at 10 and signals nothing, so the text must come from the button's handler
    // itself.
    m_default->click();
    EXPECT_EQ(m_edit->text(), QString("1.00"));
    EXPECT_DOUBLE_EQ(Exaggeration(), 1.0);
}
