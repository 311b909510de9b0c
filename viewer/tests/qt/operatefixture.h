// An analysis operation on a scene over the fake device: a window standing for the main window,
// and a dispatcher made and fed as the main window does it, with everything it emits recorded.
#pragma once

#include "control/kvroperatefunction.h"
#include "dialog/kvroperateinformationdialog.h"
#include "dialogprobe.h"
#include "enginefixture.h"
#include "scriptedprompts.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekmemorylayer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace OperateTest {

// Geometries in the area of 116°E, 39°N; the caller owns them.
inline EKC::EKGeoPolygon3D* MakePolygon()
{
    const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.5, 39.0, 0.0}, {116.5, 39.5, 0.0}, {116.0, 39.0, 0.0}};
    auto* polygon = new EKC::EKGeoPolygon3D();
    polygon->Make(points, 4);
    return polygon;
}

inline EKC::EKGeoPolyline3D* MakePolyline()
{
    const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.5, 39.5, 0.0}, {117.0, 39.2, 0.0}};
    auto* polyline = new EKC::EKGeoPolyline3D();
    polyline->Make(points, 3);
    return polyline;
}

inline EKC::EKGeometry* MakeMarker()
{
    auto* marker = new EKC::EKGeoMarker();
    marker->SetPosition(EKC::EKPoint3d(116.2, 39.2, 0.0));
    return marker;
}

class OperateFixture : public EngineTest::SceneTest
{
protected:
    void TearDown() override
    {
        scene->SetSelectedObject(nullptr);
        delete window;
        RunDeferredDeletes();
    }

    // A dispatcher as the main window makes one for a result while no operation is open.
    KVR::KVROperateFunction* NewDispatcher()
    {
        dispatcher = new KVR::KVROperateFunction(window);
        Record(dispatcher);
        dispatcher->SetEngine(&engine);
        dispatcher->SetDialogPosition(window->x() + 150, window->y() + 150);
        return dispatcher;
    }

    // Opens an operation as the main window does: the guide panel is disposed of once it asks.
    KVR::KVROperateInformationDialog* Open(KVR::KVROperateDialogType type)
    {
        NewDispatcher()->SlotShowOperateDialog(type);
        panel = dispatcher->m_pOperateInformationDialog;
        if (panel) {
            KVR::KVROperateFunction* owner = dispatcher;
            QObject::connect(panel.data(), &KVR::KVROperateInformationDialog::SignalDeleteOperateInfoDialog, window,
                             [this, owner] {
                                 emitted << "delete panel";
                                 if (owner->m_pOperateInformationDialog) {
                                     owner->m_pOperateInformationDialog->deleteLater();
                                     owner->m_pOperateInformationDialog = nullptr;
                                 }
                             });
        }
        return panel;
    }

    // Sets what a ribbon button sets before it asks for the operation.
    void Prepare(int action, int mode, int state)
    {
        engine.window->SetAction(static_cast<EKC::EKEAction>(action));
        engine.pendingDrawKind = mode;
        engine.toolMode = state;
    }

    // A feature of the scene's memory layer with that geometry, selected as a pick selects it.
    EKC::EKFeature* SelectNew(EKC::EKGeometry* geometry)
    {
        auto* feature = new EKC::EKFeature();
        feature->SetGeometryDirectly(geometry);
        EXPECT_TRUE(scene->GetMemoryLayer()->AddFeature(feature));
        EKC::EKFeatureRenderer* renderer = scene->GetMemoryLayer()->FindRenderer(feature);
        EXPECT_NE(renderer, nullptr);
        scene->SetSelectedObject(renderer);
        return feature;
    }

    // The results as the main window hands them over.
    void Pick() { dispatcher->SlotSelectObject(EKC::EKPoint2i(400, 300)); }
    void FinishRect()
    {
        dispatcher->SetDrawPolygon(trackedPolygon.get());
        dispatcher->SlotDrawRectObject(EKC::EKPoint2i(400, 300));
    }
    void FinishLineOrPolygon()
    {
        dispatcher->SetDrawPolygon(trackedPolygon.get());
        dispatcher->SetDrawPolyline(trackedPolyline.get());
        dispatcher->SlotDrawPolygonObject(EKC::EKPoint2i(400, 300));
    }

    int Action() const { return engine.window->GetAction(); }

    template <class Dialog>
    QList<Dialog*> Dialogs() const
    {
        return window->findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Deleted before the scene, with every dialog and panel opened on it.
    QWidget* window = new QWidget;
    KVR::KVROperateFunction* dispatcher = nullptr;
    QPointer<KVR::KVROperateInformationDialog> panel;
    std::unique_ptr<EKC::EKGeoPolygon3D> trackedPolygon{MakePolygon()};
    std::unique_ptr<EKC::EKGeoPolyline3D> trackedPolyline{MakePolyline()};
    ScriptedPrompts prompts;
    // What the dispatchers emitted, in order: "gui 0", "highlight", "buffer", "marker",
    // "rectangle", "clear drawing", "link 1", "record", and "delete panel" for the panel's ask.
    QStringList emitted;
    EKC::EKPoint3d markerPoint;
    bool markerAltitudeMode = true;
    EKC::EKGeoPolygon3D* rectangle = nullptr;

private:
    void Record(KVR::KVROperateFunction* d)
    {
        using F = KVR::KVROperateFunction;
        QObject::connect(d, &F::SignalSetGUIEnabled, [this](bool on) { emitted << QStringLiteral("gui %1").arg(on); });
        QObject::connect(d, &F::SignalDisHighlightSelectFeature, [this] { emitted << "highlight"; });
        QObject::connect(d, &F::SignalAddBufferDataToNode, [this](QString, EKC::EKFeature*) { emitted << "buffer"; });
        QObject::connect(d, &F::SignalAddModelMarkerToTree, [this](EKC::EKPoint3d point, bool altitudeMode) {
            emitted << "marker";
            markerPoint = point;
            markerAltitudeMode = altitudeMode;
        });
        QObject::connect(d, &F::SignalAddeRectangleToTree, [this](EKC::EKGeoPolygon3D* polygon) {
            emitted << "rectangle";
            rectangle = polygon;
        });
        QObject::connect(d, &F::SignalClearDrawPolygon, [this] { emitted << "clear drawing"; });
        QObject::connect(d, &F::SignalDisSetSelectedFeature,
                         [this](bool off) { emitted << QStringLiteral("link %1").arg(off); });
        QObject::connect(d, &F::SignalRecordUserOperation, [this](QString, QString, QString) { emitted << "record"; });
    }
};

} // namespace OperateTest
