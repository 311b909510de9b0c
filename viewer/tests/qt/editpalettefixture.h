// The editing palettes on a scene tree with real KML layers made by the test: a main-window
// stand-in as parent, a render widget that is never painted, and every usage record and prompt
// kept.
#pragma once

#include "scenetreefixture.h"

#include "dialog/kvreditpalettedialog.h"
#include "widget/kvrrenderwidget.h"

#include "ekfeature.h"
#include "ekfeaturelayer.h"
#include "ekfeaturelist.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"

#include <QFile>
#include <QToolButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace EditPaletteTest {

// One Placemark of a KML document: a LineString or a Polygon of "lon,lat" pairs.
struct Placemark
{
    const char* name;
    bool polygon;
    std::vector<EKC::EKPoint3d> points;
};

inline QByteArray KmlOf(const QList<Placemark>& placemarks)
{
    QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>edit</name>\n";
    for (const Placemark& p : placemarks) {
        QByteArray coordinates;
        for (const EKC::EKPoint3d& point : p.points)
            coordinates += QByteArray::number(point.x, 'f', 6) + "," + QByteArray::number(point.y, 'f', 6) + ",0 ";
        kml += "<Placemark><name>" + QByteArray(p.name) + "</name>";
        if (p.polygon)
            kml += "<Polygon><outerBoundaryIs><LinearRing><coordinates>" + coordinates +
                   "</coordinates></LinearRing></outerBoundaryIs></Polygon>";
        else
            kml += "<LineString><coordinates>" + coordinates + "</coordinates></LineString>";
        kml += "</Placemark>\n";
    }
    return kml + "</Document></kml>\n";
}

// A square of side d with its south-west corner at (lon, lat), closed.
inline Placemark Square(const char* name, double lon, double lat, double d)
{
    return {name, true, {{lon, lat, 0}, {lon + d, lat, 0}, {lon + d, lat + d, 0}, {lon, lat + d, 0}, {lon, lat, 0}}};
}

// n points along the parallel 39.9 from 116.0, 0.01° apart.
inline Placemark Line(const char* name, int n, double lat = 39.9)
{
    Placemark p{name, false, {}};
    for (int i = 0; i < n; ++i)
        p.points.push_back({116.0 + 0.01 * i, lat, 0});
    return p;
}

class EditPaletteTest : public SceneTreeTest::SceneTreeTest
{
protected:
    void TearDown() override
    {
        scene->SetSelectedObject(nullptr);
        delete mainWindow;
        SceneTreeTest::TearDown();
    }

    // A KML layer in the scene and in the tree.
    EKC::EKFeatureLayer* AddKmlLayer(const QString& name, const QList<Placemark>& placemarks)
    {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KmlOf(placemarks));
        file.close();
        auto* layer = dynamic_cast<EKC::EKFeatureLayer*>(AddLayer(path));
        EXPECT_NE(layer, nullptr);
        if (layer)
            tree->SlotAddLayer(layer);
        return layer;
    }

    static EKC::EKFeature* Find(EKC::EKLayer* layer, const char* name)
    {
        EKC::EKFeatureList found;
        layer->GetFeatureByName(found, name, true);
        return found.GetHead();
    }

    static QStringList Names(EKC::EKLayer* layer)
    {
        EKC::EKFeatureArray all;
        layer->GetAllFeature(all, true);
        QStringList names;
        for (int i = 0; i < all.GetSize(); ++i)
            names << QString::fromUtf8(all[i]->GetName().Cstr());
        return names;
    }

    static std::vector<EKC::EKPoint3d> Points(const EKC::EKFeature* feature)
    {
        const auto* parts = dynamic_cast<const EKC::EKGeoPartsGeometry*>(feature->GetGeometry());
        if (!parts || parts->GetSubCount() == 0)
            return {};
        return {parts->GetPoints(0), parts->GetPoints(0) + parts->GetSubPntCount(0)};
    }

    // A palette as the ribbon tabs open it, its usage records and interface requests kept.
    template <class Palette>
    Palette* Open()
    {
        auto* palette = new Palette(&engine, mainWindow);
        palette->SetRenderWidget(&view);
        palette->SetSceneDataTree(tree.get());
        QObject::connect(palette, &KVR::KVREditPaletteDialog::SignalRecordUserOperation,
                         [this](const QString& code, const QString&, const QString&) { codes << code; });
        QObject::connect(palette, &KVR::KVREditPaletteDialog::SignalSetGUIEnabled,
                         [this](bool enabled) { gui << enabled; });
        palette->show();
        return palette;
    }

    // Presses tool n and checks what every tool sets: action, tool mode, record, pressed button.
    void ExpectTool(KVR::KVREditPaletteDialog* palette, int n, int action, int mode, const char* code)
    {
        codes.clear();
        palette->GetToolButtons()[n]->click();
        EXPECT_EQ(Action(), action);
        EXPECT_EQ(engine.toolMode, mode);
        EXPECT_EQ(engine.pendingDrawKind, 0);
        EXPECT_EQ(codes, QStringList{code});
        for (int b = 0; b < palette->GetToolButtons().size(); ++b)
            EXPECT_EQ(palette->GetToolButtons()[b]->isDown(), b == n);
        EXPECT_EQ(palette->GetCurrentTool(), n);
    }

    // Selects the feature as a click selects it, then reports the click as the render widget does.
    void Pick(EKC::EKFeatureLayer* layer, EKC::EKFeature* feature)
    {
        scene->SetSelectedObject(layer->FindRenderer(feature));
        emit view.SignalSelectObject(EKC::EKPoint2i(400, 300));
    }

    QStringList RecordCodes() const
    {
        QStringList codes;
        for (const QStringList& record : records)
            codes << record[0];
        return codes;
    }

    int Action() const { return engine.window->GetAction(); }

    // Deleted before the scene, with every palette opened on it.
    QWidget* mainWindow = new QWidget;
    KVR::KVRRenderWidget view{&engine};
    QStringList codes;
    QList<bool> gui;
};

} // namespace EditPaletteTest
