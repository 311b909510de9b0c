// The vector editing palette on the real main window: it takes the window's pick handling while
// open, gives it back on close, and a double click on a feature in its select tool ends it.
#include "startsequencefixture.h"

#include "dialog/kvreditobjectdialog.h"
#include "dialog/kvrpropertydialog.h"
#include "widget/kvrcontroltabwidget.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"

#include <QFile>
#include <QPointer>
#include <QToolButton>

using namespace KVR;

namespace {

// Reads a sender's receiver count, which QObject keeps protected.
class ReceiverCount : public QObject
{
public:
    // The signal has to be given through the SIGNAL macro, because receivers() expects that string
    // form.
    static int Of(QObject* sender, const char* signal)
    {
        return static_cast<ReceiverCount*>(sender)->receivers(signal);
    }
};

// Starts from the main window with the welcome dialog dismissed. The number of receivers shows
// whether pick handlers were swapped or merely added, and the result of a disconnect shows whose
// handler was connected.
class EditPaletteWindow : public StartSequenceTest
{
protected:
    void SetUp() override
    {
        StartSequenceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
        StartDialog()->done(0);
    }

    // Opens the palette through the control tab's slot. ASSERT macros cannot be used in a function
    // that returns a value, so a missing tab is recorded with EXPECT and answered with nullptr.
    KVREditObjectDialog* OpenPalette()
    {
        auto* tab = m_window->findChild<KVRControlTabWidget*>();
        EXPECT_NE(tab, nullptr);
        if (!tab)
            return nullptr;
        tab->SlotShowEditObjectDialog();
        return m_window->findChild<KVREditObjectDialog*>();
    }

    int PickReceivers() const
    {
        return ReceiverCount::Of(m_window->GetRenderWidget(), SIGNAL(SignalSelectObject(EKPoint2i)));
    }
};

} // namespace

TEST_F(EditPaletteWindow, OpeningTakesTheWindowsPickSlotAndClosingGivesItBack)
{
    const int before = PickReceivers();
    KVREditObjectDialog* palette = OpenPalette();
    ASSERT_NE(palette, nullptr);
    // The window's slot went, the palette's came.
    EXPECT_FALSE(QObject::disconnect(m_window->GetRenderWidget(), &KVRRenderWidget::SignalSelectObject,
                                     m_window.get(), &KVRMainWindow::SlotSelectObject));
    // Same count as before opening: one handler left and one came, and the failed disconnect above
    // removed nothing.
    EXPECT_EQ(PickReceivers(), before);
    // Taking off the palette's slot by name and seeing the count drop by one proves that the new
    // receiver was the palette's. Closing must still bring the window's slot back.
    QObject::disconnect(m_window->GetRenderWidget(), &KVRRenderWidget::SignalSelectObject, palette,
                        &KVREditObjectDialog::SlotSelectObject);
    EXPECT_EQ(PickReceivers(), before - 1);
    palette->close();
    EXPECT_EQ(PickReceivers(), before);
    EXPECT_TRUE(QObject::disconnect(m_window->GetRenderWidget(), &KVRRenderWidget::SignalSelectObject,
                                    m_window.get(), &KVRMainWindow::SlotSelectObject));
}

TEST_F(EditPaletteWindow, ADoubleClickInTheSelectToolClosesThePaletteAndOpensTheProperties)
{
    const QString path = m_appData.Path() + "/lines.kml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
               "<Placemark><name>L</name><LineString><coordinates>116,39.9,0 116.1,39.9,0</coordinates>"
               "</LineString></Placemark></Document></kml>");
    // Closing writes out buffered text, so the layer below is loaded from a complete file.
    file.close();
    EKC::EKLayer* layer = m_window->GetEngine()->scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    ASSERT_NE(layer, nullptr);
    // The tree is told about the layer separately; adding it to the scene's layers is a step of
    // its own.
    m_window->GetSceneDataTreeWidget()->SlotAddLayer(layer);
    EKC::EKFeatureList found;
    layer->GetFeatureByName(found, "L", true);
    ASSERT_NE(found.GetHead(), nullptr);

    QPointer<KVREditObjectDialog> palette = OpenPalette();
    ASSERT_FALSE(palette.isNull());
    // The first button puts the engine into tool mode 2, the mode in which a double click ends an
    // edit dialog. The ASSERT stops the test if that precondition is not met.
    palette->GetToolButtons()[0]->click();
    ASSERT_EQ(m_window->GetEngine()->toolMode, 2);
    m_window->SlotShowPropertyDialogForDblClk(found.GetHead());
    RunDeferredDeletes();
    EXPECT_TRUE(palette.isNull());
    EXPECT_EQ(m_window->GetEngine()->toolMode, 0);
    EXPECT_FALSE(m_window->findChildren<KVRPropertyDialog*>().isEmpty());
}
