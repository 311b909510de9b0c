// Layers made by the tests for the batch style dialogs, and readers of what the dialogs show
// and write.
#pragma once

#include "batchstylevalues.h"
#include "scenetreefixture.h"

#include "dialog/kvrlayerpropertydialog.h"
#include "widget/kvrpushbutton.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <vector>

namespace BatchStyleTest {

// KML pieces: placemarks with inline styles (colours aabbggrr) and folders.
inline QString Marker(const char* name, const char* iconColor = "ff0000ff")
{
    // Both values go in with one arg call, so a percent marker inside the name is not substituted
    // again. The name is not escaped and must already be valid XML text. The default colour
    // ff0000ff reads as alpha ff, blue 00, green 00, red ff: opaque red.
    return QString("<Placemark><name>%1</name><Style><IconStyle><color>%2</color><scale>1</scale></IconStyle>"
                   "<LabelStyle><color>ffffffff</color></LabelStyle></Style>"
                   "<Point><coordinates>116,39,0</coordinates></Point></Placemark>")
        .arg(name, iconColor);
}
inline QString BareMarker(const char* name)
{
    // Has no Style element, for tests that need a marker whose file gives it no style.
    return QString("<Placemark><name>%1</name><Point><coordinates>116.5,39.5,0</coordinates></Point></Placemark>")
        .arg(name);
}
inline QString Line(const char* name, const char* color = "ff00ff00", int width = 2)
{
    // The two-argument call fills %1 and %2, which leaves %3 as the lowest marker for the width.
    return QString("<Placemark><name>%1</name><Style><LineStyle><color>%2</color><width>%3</width></LineStyle></Style>"
                   "<LineString><coordinates>116,39,0 117,40,0</coordinates></LineString></Placemark>")
        .arg(name, color)
        .arg(width);
}
inline QString Polygon(const char* name, const char* fill = "80ff0000")
{
    // The ring repeats its first point at the end, as KML requires of a closed ring. The default
    // fill 80ff0000 is blue at alpha 128 of 255.
    return QString("<Placemark><name>%1</name><Style><PolyStyle><color>%2</color></PolyStyle></Style><Polygon>"
                   "<outerBoundaryIs><LinearRing><coordinates>116,39,0 117,39,0 117,40,0 116,39,0</coordinates>"
                   "</LinearRing></outerBoundaryIs></Polygon></Placemark>")
        .arg(name, fill);
}
inline QString Model(const char* name)
{
    return QString("<Placemark><name>%1</name><Model><altitudeMode>relativeToGround</altitudeMode><Location>"
                   "<longitude>116</longitude><latitude>39</latitude><altitude>0</altitude></Location>"
                   "<Orientation><heading>10</heading><tilt>0</tilt><roll>0</roll></Orientation>"
                   "<Link><href>house.dae</href></Link></Model></Placemark>")
        .arg(name);
}
inline QString Folder(const char* name, const QString& body)
{
    // The body is any run of the pieces above joined together, other folders included, so trees of
    // any depth can be built.
    return QString("<Folder><name>%1</name>%2</Folder>").arg(name, body);
}

// Every non-folder feature below the array, depth first.
inline void Flatten(const EKC::EKFeatureArray& features, std::vector<EKC::EKFeature*>& out)
{
    // Results are appended and out is never cleared, so the recursion can share one vector. A
    // folder holding a and b, followed by c, gives a, b, c.
    for (int i = 0; i < features.GetSize(); ++i) {
        EKC::EKFeature* feature = features[i];
        if (!feature)
            continue;
        if (feature->GetType() == EKC::EKFeature::TYPE_FOLDER) {
            EKC::EKFeatureArray children;
            static_cast<EKC::EKFeatureFolder*>(feature)->GetFeatureArray(children);
            Flatten(children, out);
        } else if (feature->GetGeometry()) {
            // Features without a geometry are left out, which is why Geometries and StyleTexts can
            // use GetGeometry without a null check.
            out.push_back(feature);
        }
    }
}

// Builds the expected value for a list such as StyleTexts returns when all its entries should be
// equal.
inline QStringList Repeated(int count, const char* text)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::fromUtf8(text);
    return texts;
}

inline QStringList TabTitles(const QWidget* dialog)
{
    // Stays empty when the dialog has no tab widget.
    QStringList titles;
    if (const auto* tabs = dialog->findChild<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
    return titles;
}

// The dialog's button with the text, clicked.
inline void Click(QWidget* dialog, const char* text)
{
    // The search also reaches buttons in child dialogs. Comparing window() keeps to those whose
    // own top-level window is this dialog, so a button with the same text in a nested dialog is
    // not clicked.
    for (KVR::KVRPushButton* button : dialog->findChildren<KVR::KVRPushButton*>())
        if (button->text() == QString::fromUtf8(text) && button->window() == dialog) {
            button->click();
            // Leaves at once, since the click may close the dialog and destroy the buttons still
            // in the list.
            return;
        }
    // Records a failure without stopping the test, so the caller goes on after a missing button.
    ADD_FAILURE() << "no button " << text;
}

// The line edit number index inside the group box titled title.
inline QLineEdit* FieldIn(const QWidget* page, const char* title, int index = 0)
{
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        if (box->title() == QString::fromUtf8(title)) {
            const QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
            // Gives null for an index past the last field instead of asserting, the same result as
            // for a missing group box.
            return fields.value(index);
        }
    return nullptr;
}

// The layer page's link label: the one label that opens links.
inline QLabel* LinkLabel(const QWidget* page)
{
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->openExternalLinks())
            return label;
    return nullptr;
}

inline QLabel* LabelWithText(const QWidget* page, const char* text)
{
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->text() == QString::fromUtf8(text))
            return label;
    return nullptr;
}

// Lets deleteLater run, so a closed dialog is gone.
inline void DeleteClosed()
{
    // The null receiver means that pending deletions of all objects in this thread are carried
    // out, not just those of one dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Carries a test from file to dialog and back: LoadKml makes the layer, Open puts the dialog on
// it, PageOf with FieldIn and Click drives it, and StyleTexts or Reread shows what was written.
class BatchStyleTest : public SceneTreeTest::SceneTreeTest
{
protected:
    void TearDown() override
    {
        // The dialog was built on the engine and the layer, so it goes before the base class tears
        // down. If it has already been deleted, the QPointer is null and the delete does nothing.
        delete dialog.data();
        SceneTreeTest::TearDown();
    }

    // A KML document of the body in the test folder, opened as a layer of the scene.
    EKC::EKLayer* LoadKml(const char* name, const QString& body)
    {
        const QString path = WriteKml(name, body);
        return AddLayer(path);
    }
    QString WriteKml(const char* name, const QString& body)
    {
        const QString path = Path(name);
        // A failed write is only recorded, and the path is returned all the same.
        EXPECT_TRUE(TestSupport::WriteFile(
            path, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" +
                   body + "</Document></kml>\n")
                      .toUtf8()));
        return path;
    }

    // The file of the layer read again, through a copy, as a new layer.
    EKC::EKLayer* Reread(EKC::EKLayer* layer, const char* copyName)
    {
        const QString copy = Path(copyName);
        // QFile::copy refuses to overwrite, so a copy left by an earlier call with the same name
        // has to go first.
        QFile::remove(copy);
        // The layer's name is used as its file path. Since the file is copied, the new layer shows
        // what was saved to disk and not what the open layer holds in memory.
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(layer->GetName().Cstr()), copy));
        return AddLayer(copy);
    }

    static std::vector<EKC::EKFeature*> Features(EKC::EKLayer* layer)
    {
        EKC::EKFeatureArray top;
        // Asks for the top level only, because Flatten goes down into the folders itself.
        layer->GetAllFeature(top, false);
        std::vector<EKC::EKFeature*> out;
        Flatten(top, out);
        return out;
    }
    static std::vector<EKC::EKGeometry*> Geometries(EKC::EKLayer* layer, int type)
    {
        std::vector<EKC::EKGeometry*> out;
        for (EKC::EKFeature* feature : Features(layer))
            if (feature->GetGeometry()->GetType() == type)
                out.push_back(feature->GetGeometry());
        return out;
    }
    static QStringList StyleTexts(EKC::EKLayer* layer)
    {
        // One text per feature in the order of Features, so two lists compare entry by entry.
        QStringList texts;
        for (EKC::EKFeature* feature : Features(layer))
            texts << StyleText(feature->GetGeometry());
        return texts;
    }

    KVR::KVRLayerPropertyDialog* Open(EKC::EKLayer* layer)
    {
        // Only the latest dialog is tracked here, and it is the one that TearDown deletes.
        dialog = new KVR::KVRLayerPropertyDialog(&engine, layer, nullptr);
        return static_cast<KVR::KVRLayerPropertyDialog*>(dialog.data());
    }
    template <class Page>
    Page* PageOf() const
    {
        // Null when no dialog is open, when it has already been deleted, or when it has no such
        // page.
        return dialog ? dialog->findChild<Page*>() : nullptr;
    }

    // Held as a plain QDialog, so a test can store another kind of dialog here and have it deleted
    // by TearDown too.
    QPointer<QDialog> dialog;
};

} // namespace BatchStyleTest
