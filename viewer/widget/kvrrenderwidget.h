#pragma once

#include <QGLWidget>
#include <QMap>
#include <QString>
#include <QStringList>

#include "ekeaction.h"
#include "ekpoint.h"
#include "ekstring.h"
#include "ekvec.h"

class QLabel;
class QTimer;

namespace EKC {
class EKFeature;
class EKGeometry;
class EKGeoPolygon3D;
class EKGeoPolyline3D;
class EKLayer;
class EKRenderer;
class EKTerrain;
} // namespace EKC

namespace KVR {

// Other parts connect to the signals by signature, with the engine types unqualified.
using EKC::EKFeature;
using EKC::EKGeometry;
using EKC::EKGeoPolygon3D;
using EKC::EKGeoPolyline3D;
using EKC::EKLayer;
using EKC::EKPoint2i;
using EKC::EKPoint3d;
using EKC::EKRenderer;
using EKC::EKString;
using EKC::EKTerrain;
using EKC::EKVec3d;

class KVREngine;

// The 3D view: the engine draws into this widget's native window with its own GL context. The
// widget starts the engine on its first paint, drives frames with a 10 ms timer, forwards input
// to the engine's globe window and turns the engine's callbacks into signals.
class KVRRenderWidget : public QGLWidget
{
    Q_OBJECT

public:
    // The engine is not owned.
    explicit KVRRenderWidget(KVREngine* pEngine);
    ~KVRRenderWidget() override;

    // What the engine's window is given for the GL context it makes on this window.
    static QGLFormat EngineFormat();

    // Stops and deletes the render timer.
    virtual void StopRenderTimer();
    // Sets the cursor the engine asks for with a cursor kind (the load-cursor callback; the
    // window's tool-bar shortcuts take the same rule).
    void LoadEngineCursor(int kind);

signals:
    void EngineInitSuccess();
    void SignalFeatureRendererChanged(EKFeature*);
    void SignalHudButtonClicked(EKString strButtonName);
    void SignalDrawFeatureFinished(EKC::EKEAction currentAction);
    void SignalNetLayerAdded(EKLayer* pLayer);
    void SignalNetTerrainAdded(EKTerrain* pTerrain);
    void SignalDrawFeatureAdded(EKRenderer* pRenderer);
    void SignalTrackPolygonAdded(EKGeoPolygon3D* pGeoPolygon);
    void SignalTrackPolylineAdded(EKGeoPolyline3D* pGeoPolyline);
    void SignalTrackRectAdded(EKGeoPolygon3D* pGeoPolygon);
    void SignalFeatureMouseClick(EKFeature*, EKPoint2i, EKVec3d);
    void SignalCameraBeginMove();
    void SignalCancelFullScreen(QKeyEvent* event);
    void SignalSelectObject(EKPoint2i pntTmp);
    void SignalShowRightMenu(EKPoint2i pntTmp);
    void SignalDrawRect(EKPoint2i pntTmp);
    void SignalDrawPolygon(EKPoint2i pntTmp);
    void SignalShowPropertyDialogForDblClk(EKC::EKFeature*);
    void SignalCtrlCombineKeyPress(Qt::Key key);
    void SignalDeleteFeature();
    void SignalFlyToDefaultPoint();
    void SignalEndingEditObject();
    void SignalAddDragDropFiles(QStringList strFileList, EKPoint2i pntTmp);
    void SignalAddDragDropModel(QStringList strFileList, EKPoint2i pntTmp);
    void SignalHighLightRender();
    void SignalDestroyHighLight();
    void SignalGetCurPoint(EKPoint2i pntTmp);
    void SignalModelParameterValue(EKPoint3d point3d);
    void SignalObjectEdit(EKGeometry* pGeometry, int nNodeIndex);
    void SignalObjectDrawing(EKGeometry* pGeometry, int nNodeIndex);

public slots:
    void Render();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class KVRRenderWidgetCallbacks;

    void InitScene3D();
    // Shown after the paint that failed has returned, then the program ends with status 1.
    static void ReportEngineStartFailure();
    void RegisterEngineCallbacks();
    bool IsEngineRunning() const;
    // The feature of the selected object when it is a feature renderer with one.
    EKFeature* SelectedFeature() const;
    void ClearRenderSelection();
    // Drag of the left button in the selection, move and model actions.
    void DragSelectedFeature();
    void ShowRoutePointHint(const QPoint& position);

    KVREngine* engine;
    QTimer* renderTimer;
    EKPoint2i lastPressPoint;
    QLabel* hintLabel;
    QMap<int, QString> hintTexts;
};

} // namespace KVR
