/*
 * Hosts the engine's 3D view in a Qt widget and passes traffic both ways. The first paint starts
 * the engine, after which a timer drives the frames and Qt events are translated and handed to the
 * engine's window. In the other direction, engine callbacks find the widget through a registered
 * context number and mostly become signals. The engine pointer is shared, not owned, and its tool
 * mode and the window's current action decide what a mouse event means. Handlers that reach into
 * the engine check that it is running first, since events can arrive before the first paint.
 */
#include "widget/kvrrenderwidget.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrinvalidaterelay.h"
#include "widget/kvrrenderinput.h"
#include "window/kvrprocessexit.h"

#include "ekcamera.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturerenderer.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudcontrol.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekworkspace.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cstdint>

using namespace EKC;

namespace KVR {

namespace {

const char* const kHintStyle =
    "QLabel{background-color: rgba(0, 0, 0,178);min-width:70px;height:22px;font-size:12px; font-weight:bold;"
    "font-family:'Microsoft YaHei';color:#ffffff;}";

EKPoint2i ToPoint(const QPoint& point)
{
    return EKPoint2i(point.x(), point.y());
}

// The widget an engine callback was registered for; null for context 0.
KVRRenderWidget* Widget(int64_t context)
{
    return reinterpret_cast<KVRRenderWidget*>((intptr_t)context);
}

} // namespace

// The engine's callbacks; each is registered with the widget's address and ignores context 0.
class KVRRenderWidgetCallbacks
{
public:
    static void OnNetLayerAdded(int64_t context, EKLayer* layer)
    {
        if (KVRRenderWidget* widget = Widget(context))
            emit widget->SignalNetLayerAdded(layer);
    }

    static void OnNetTerrainAdded(int64_t context, EKTerrain* terrain)
    {
        if (KVRRenderWidget* widget = Widget(context))
            emit widget->SignalNetTerrainAdded(terrain);
    }

    static void OnHudMouseInto(int64_t context, EKHudControl* control)
    {
        // The context only serves as a check here; the control goes to a static engine function
        // and no signal is sent.
        if (context)
            KVREngine::HudControlMouseInto(control);
    }

    static void OnHudMouseOut(int64_t context, EKHudControl* control)
    {
        if (context)
            KVREngine::HudControlMouseOut(control);
    }

    static void OnHudMouseDown(int64_t context, EKHudControl* control)
    {
        KVRRenderWidget* widget = Widget(context);
        // The control is tested as well, because its name is read for the signal.
        if (widget && control)
            emit widget->SignalHudButtonClicked(control->GetName());
    }

    static void OnTrackPolygonEnd(int64_t context, EKGeoPolygon3D* polygon)
    {
        if (KVRRenderWidget* widget = Widget(context))
            emit widget->SignalTrackPolygonAdded(polygon);
    }

    static void OnTrackPolylineEnd(int64_t context, EKGeoPolyline3D* polyline)
    {
        if (KVRRenderWidget* widget = Widget(context))
            emit widget->SignalTrackPolylineAdded(polyline);
    }

    static void OnObjectEdit(int64_t context, EKGeometry* geometry, int node, EKEAction)
    {
        KVRRenderWidget* widget = Widget(context);
        if (!widget)
            return;
        // Node -1 is reported as drawing, and any other index as an edit of that node.
        if (node == -1)
            emit widget->SignalObjectDrawing(geometry, -1);
        else
            emit widget->SignalObjectEdit(geometry, node);
    }

    static unsigned char OnBeforeUndoRedo(int64_t, EKLayer*, EKFeatureArray&)
    {
        // The answer is 1 for every layer and feature array; the same function is registered for
        // undo and redo of both adding and deleting.
        return 1;
    }

    static void OnAfterUndoRedo(int64_t, EKLayer*, EKFeatureArray&)
    {
    }

    static void OnFeatureMouseClick(int64_t context, EKFeature* feature, EKPoint2i point, EKVec3d world)
    {
        if (KVRRenderWidget* widget = Widget(context))
            emit widget->SignalFeatureMouseClick(feature, point, world);
    }

    static void OnLoadCursor(int64_t context, int kind)
    {
        if (KVRRenderWidget* widget = Widget(context))
            widget->LoadEngineCursor(kind);
    }

    static void OnDrawAddFeature(int64_t context, EKRenderer* renderer)
    {
        if (KVRRenderWidget* widget = Widget(context))
            emit widget->SignalDrawFeatureAdded(renderer);
    }

    static void OnCameraBeginMove(uint64_t context)
    {
        // The camera's callback type carries an unsigned context, so it is cast back to the signed
        // form that Widget() takes.
        if (KVRRenderWidget* widget = Widget((int64_t)context))
            emit widget->SignalCameraBeginMove();
    }

    static void OnTrackRectEnd(int64_t context, EKGeoPolygon3D* polygon, EKRect2d, EKPoint3d, EKPoint3d)
    {
        KVRRenderWidget* widget = Widget(context);
        if (!widget || !polygon)
            return;
        emit widget->SignalTrackRectAdded(polygon);
        // The action is read after the polygon was announced, so a directly connected slot that
        // changes the action also prevents the second signal. That signal carries a default point,
        // not a corner of the rectangle.
        EKGlobe3DWindow* window = widget->engine ? widget->engine->window : nullptr;
        if (window && window->GetAction() == EKEA_TRACK_RECT)
            emit widget->SignalDrawRect(EKPoint2i());
    }
};

KVRRenderWidget::KVRRenderWidget(KVREngine* pEngine)
    : QGLWidget(EngineFormat())
    , engine(pEngine)
    , renderTimer(nullptr)
    , hintLabel(nullptr)
{
    // The engine swaps the buffers of its own context on this window.
    setAutoBufferSwap(false);
    // Without tracking, Qt sends move events only while a button is held, and the route point hint
    // could not follow a free cursor.
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    // The keys are the values of the engine's routePointKind: 0 asks for the start point and 1 for
    // the end point.
    hintTexts.insert(0, QStringLiteral("请点击起点"));
    hintTexts.insert(1, QStringLiteral("请点击终点"));
    KVRInvalidateRelay::Instance()->Attach(this);
}

KVRRenderWidget::~KVRRenderWidget()
{
    // Undoes the Attach of the constructor, so the relay does not keep the address of a destroyed
    // widget.
    KVRInvalidateRelay::Instance()->Detach(this);
    // The method is virtual, but from a destructor this class's own version runs, whatever a
    // derived class overrides.
    StopRenderTimer();
    hintTexts.clear();
}

QGLFormat KVRRenderWidget::EngineFormat()
{
    // No alpha: 8 alpha bits pick a 32-bit visual on which the engine's context fails with
    // BadMatch. Four samples so the device finds its multisampled configuration on this visual.
    QGLFormat format;
    format.setDoubleBuffer(true);
    format.setRgba(true);
    format.setAlpha(false);
    format.setDepth(true);
    format.setDepthBufferSize(24);
    format.setStencil(true);
    format.setStencilBufferSize(8);
    format.setSampleBuffers(true);
    format.setSamples(4);
    return format;
}

// May be called repeatedly or before the engine has started: the pointer is null until InitScene3D
// creates the timer and is set back to null here.
void KVRRenderWidget::StopRenderTimer()
{
    if (!renderTimer)
        return;
    renderTimer->stop();
    delete renderTimer;
    renderTimer = nullptr;
}

// The common guard of the handlers. It is false both without an engine object and with one that is
// not initialized, so the engine's window is not touched in either case.
bool KVRRenderWidget::IsEngineRunning() const
{
    return engine && engine->IsInitialized();
}

void KVRRenderWidget::Render()
{
    if (IsEngineRunning())
        engine->Render();
}

// Runs from the first paint and needs a non-null engine, which paintEvent has checked. The order
// matters: device type, engine start, window size, timer, callbacks, and the signals last, so that
// their receivers find the engine ready and its callbacks in place.
void KVRRenderWidget::InitScene3D()
{
    qDebug() << "InitScene3D--start";
    EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    // winId() makes Qt create the native window if there is none yet, so the engine has a real
    // window to draw into.
    engine->Init((HWND)winId());
    // Success is read from the engine's state. On failure the method leaves before the timer and
    // the callbacks exist, so nothing drives an engine that did not start.
    if (!engine->IsInitialized()) {
        qDebug() << "引擎初始化失败";
        ReportEngineStartFailure();
        return;
    }
    engine->window->SetActive(true);
    // The engine read the window's size from the X server when it made its context; a window
    // manager may have resized the window since, and the resize events before the engine ran
    // were dropped. The frame, the status bar at its bottom included, follows the widget.
    engine->window->OnSize(width(), height());

    renderTimer = new QTimer(this);
    connect(renderTimer, &QTimer::timeout, this, &KVRRenderWidget::Render);
    // A tick every 10 ms asks for at most about 100 frames a second. Ticks are delivered by the
    // event loop, so a slow frame delays the next one instead of overlapping it.
    renderTimer->start(10);

    engine->InitUserOptionsSet();
    qDebug() << "读取数据库完成";

    RegisterEngineCallbacks();

    emit EngineInitSuccess();
    emit SignalFlyToDefaultPoint();
    qDebug() << "InitScene3D--end";
}

void KVRRenderWidget::ReportEngineStartFailure()
{
    // A modal box inside the paint event would run a nested event loop there.
    QTimer::singleShot(0, qApp, [] {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("引擎初始化失败"));
        KVRProcessExit::Exit(1);
    });
}

void KVRRenderWidget::RegisterEngineCallbacks()
{
    // The widget's address travels as an integer, and Widget() turns it back into a pointer in
    // each callback that needs it.
    const int64_t context = (int64_t)(intptr_t)this;
    EKRenderArgs* args = engine->scene->GetRenderArgs();
    args->SetAfterNetLayerAddFunc(&KVRRenderWidgetCallbacks::OnNetLayerAdded, context);
    args->SetAfterNetTerrainAddFunc(&KVRRenderWidgetCallbacks::OnNetTerrainAdded, context);
    args->SetHudControlMouseIntoFunc(&KVRRenderWidgetCallbacks::OnHudMouseInto, context);
    args->SetHudControlMouseOutFunc(&KVRRenderWidgetCallbacks::OnHudMouseOut, context);
    args->SetHudControlMouseDownFunc(&KVRRenderWidgetCallbacks::OnHudMouseDown, context);
    args->SetTrackPolygonEndFunc(&KVRRenderWidgetCallbacks::OnTrackPolygonEnd, context);
    args->SetTrackPolylineEndFunc(&KVRRenderWidgetCallbacks::OnTrackPolylineEnd, context);
    args->SetTrackRectEndFunc(&KVRRenderWidgetCallbacks::OnTrackRectEnd, context);
    args->SetObjectEditFunc(&KVRRenderWidgetCallbacks::OnObjectEdit, context);
    args->SetBeforeUndoRedoAddFeatureFunc(&KVRRenderWidgetCallbacks::OnBeforeUndoRedo, context);
    args->SetBeforeUndoRedoDelFeatureFunc(&KVRRenderWidgetCallbacks::OnBeforeUndoRedo, context);
    args->SetAfterUndoRedoAddFeatureFunc(&KVRRenderWidgetCallbacks::OnAfterUndoRedo, context);
    args->SetAfterUndoRedoDelFeatureFunc(&KVRRenderWidgetCallbacks::OnAfterUndoRedo, context);

    EKGlobe3DWindow* window = engine->window;
    window->SetFeatureMouseClickFunc(&KVRRenderWidgetCallbacks::OnFeatureMouseClick, context);
    window->SetLoadCursorFunc(&KVRRenderWidgetCallbacks::OnLoadCursor, context);
    window->SetDrawAddFeatureFunc(&KVRRenderWidgetCallbacks::OnDrawAddFeature, context);

    // The camera is the one object tested for null here; without one, the begin-move signal is
    // simply not hooked up.
    if (EKCamera* camera = engine->scene->GetCamera())
        camera->SetCameraBeginMoveFunc(&KVRRenderWidgetCallbacks::OnCameraBeginMove, (uint64_t)context);
}

void KVRRenderWidget::LoadEngineCursor(int kind)
{
    // Without an engine the tool mode counts as 0, which leaves the decision to the kind alone. An
    // Unchanged choice matches neither branch below, and the current cursor stays.
    const KVRCursorChoice choice = KVRRenderInput::ChooseCursor(kind, engine ? engine->toolMode : 0);
    // For a picture, the hot spot -1, -1 makes Qt use the centre of the pixmap.
    if (choice.kind == KVRCursorChoice::Shape)
        setCursor(QCursor(choice.shape));
    else if (choice.kind == KVRCursorChoice::Picture)
        setCursor(QCursor(QPixmap(QStringLiteral(":/Images/kvr_icon/cursor/") + choice.picture), -1, -1));
}

EKFeature* KVRRenderWidget::SelectedFeature() const
{
    // The cast gives null both for no selection and for a selected object of another class. The
    // engine is used unchecked, so callers must have made sure that it runs.
    auto* renderer = dynamic_cast<EKFeatureRenderer*>(engine->window->GetSelectedObject());
    return renderer ? renderer->GetFeature() : nullptr;
}

void KVRRenderWidget::ClearRenderSelection()
{
    engine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
}

void KVRRenderWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    if (IsEngineRunning()) {
        const EKPoint2i position = ToPoint(event->pos());
        // Kept for every button, and compared on a right release to tell a click from a drag.
        lastPressPoint = position;
        const uint32_t flags = KVRRenderInput::MouseFlagWord(event->type(), event->button(), event->buttons());
        switch (event->button()) {
        case Qt::LeftButton:
            // Cleared before the engine sees the press, so a flag set from then until the release
            // is tested suppresses that release's selection signal.
            engine->skipNextSelect = false;
            engine->window->OnLButtonDown(flags, position);
            break;
        case Qt::RightButton: engine->window->OnRButtonDown(flags, position); break;
        case Qt::MiddleButton: engine->window->OnMButtonDown(flags, position); break;
        default: break;
        }
    }
    QWidget::mousePressEvent(event);
    // The QWidget handler ignores the event, which would pass it on to the parent, so it is
    // accepted again afterwards.
    event->accept();
}

void KVRRenderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (IsEngineRunning()) {
        const EKPoint2i position = ToPoint(event->pos());
        const uint32_t flags = KVRRenderInput::MouseFlagWord(event->type(), event->button(), event->buttons());
        switch (event->button()) {
        case Qt::LeftButton:
            engine->window->OnLButtonUp(flags, position);
            // Tested after the engine has handled the release, so a flag set during that call
            // still counts.
            if (!engine->skipNextSelect)
                emit SignalSelectObject(position);
            // In this mode a left click picks a route point. The hint is deleted rather than
            // hidden, so the next move builds a new one with the text for the kind of point then
            // wanted.
            if (engine->toolMode == 3) {
                delete hintLabel;
                hintLabel = nullptr;
                emit SignalGetCurPoint(position);
            }
            break;
        case Qt::MiddleButton: engine->window->OnMButtonUp(flags, position); break;
        case Qt::RightButton:
            engine->window->OnRButtonUp(flags, position);
            // The menu is wanted only when the cursor is exactly where it was pressed: a press at
            // (100, 100) and a release at (101, 100) open none.
            if (position == lastPressPoint)
                emit SignalShowRightMenu(position);
            break;
        default: break;
        }
    }
    QWidget::mouseReleaseEvent(event);
    event->accept();
}

// The base handler is not called, since QWidget's version would forward the event to
// mousePressEvent and the engine would get an extra press.
void KVRRenderWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!IsEngineRunning())
        return;
    const EKPoint2i position = ToPoint(event->pos());
    const uint32_t flags = KVRRenderInput::MouseFlagWord(event->type(), event->button(), event->buttons());
    EKGlobe3DWindow* window = engine->window;
    if (event->button() == Qt::RightButton) {
        window->OnRButtonDblClk(flags, position);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    window->OnLButtonDblClk(flags, position);
    // Read after the engine has handled the double click, so the switch works on the action the
    // engine was left in.
    const EKEAction action = window->GetAction();
    switch (action) {
    case EKEA_SELECT:
        if (EKRenderer* selected = window->GetSelectedObject()) {
            // The property dialog needs a feature, but the rebuild below is requested for any
            // selected renderer, and the end of editing is signalled even with nothing selected.
            if (EKFeature* feature = SelectedFeature())
                emit SignalShowPropertyDialogForDblClk(feature);
            selected->SetNeedRebuildRenderer(true);
        }
        emit SignalEndingEditObject();
        break;
    case EKEA_MOVE_FEATURE:
    case EKEA_SCALE_MODEL:
    case EKEA_RAISE_MODEL:
    case EKEA_ROTATE_MODEL:
    case EKEA_INSERT_NODE:
        // A double click ends these editing actions, and the window is back in the neutral action
        // before the signal goes out.
        window->SetAction(EKEA_NONE);
        emit SignalEndingEditObject();
        break;
    case EKEA_DRAW_LINE:
    case EKEA_DRAW_POLYGON:
        // The action read above is passed along, so receivers can tell a line from a polygon.
        emit SignalDrawFeatureFinished(action);
        emit SignalEndingEditObject();
        break;
    case EKEA_TRACK_POLYLINE:
    case EKEA_TRACK_POLYGON: emit SignalDrawPolygon(position); break;
    default: break;
    }
}

void KVRRenderWidget::DragSelectedFeature()
{
    const EKEAction action = engine->window->GetAction();
    EKFeature* feature = nullptr;
    // The selection is looked up for these five actions only; during any other action the feature
    // stays null and the drag has no effect here.
    if (action == EKEA_SELECT || action == EKEA_MOVE_FEATURE || action == EKEA_SCALE_MODEL ||
        action == EKEA_RAISE_MODEL || action == EKEA_ROTATE_MODEL)
        feature = SelectedFeature();
    if (!feature)
        return;
    const EKGeometry* geometry = feature->GetGeometry();
    // A feature without geometry counts as not being a model.
    const bool model = geometry && geometry->GetType() == EKGeometry::GEO_MODEL;
    if (action == EKEA_SELECT || action == EKEA_MOVE_FEATURE) {
        // In tool modes 8 to 11 only models may be dragged; for anything else the selection is
        // dropped instead of a change being reported.
        if (engine->toolMode >= 8 && engine->toolMode <= 11 && !model)
            ClearRenderSelection();
        else
            emit SignalFeatureRendererChanged(feature);
    } else if (model) {
        // Rotating reports the model's rotation, while scaling and raising report a default point.
        // A feature that is not a model loses its selection in these actions.
        emit SignalModelParameterValue(action == EKEA_ROTATE_MODEL ? geometry->GetRotation() : EKPoint3d());
    } else {
        ClearRenderSelection();
    }
}

void KVRRenderWidget::ShowRoutePointHint(const QPoint& position)
{
    // The label is built once and then only moved, so its text stays that of the point kind
    // current at creation until a left release in tool mode 3 deletes it.
    if (!hintLabel) {
        hintLabel = new QLabel(this);
        // Its own native window stacks above the engine's drawing in this one.
        hintLabel->setAttribute(Qt::WA_NativeWindow);
        hintLabel->setStyleSheet(QString::fromLatin1(kHintStyle));
        hintLabel->setText(hintTexts.value(engine->routePointKind));
        hintLabel->setAutoFillBackground(true);
        hintLabel->setEnabled(false);
        hintLabel->setAlignment(Qt::AlignCenter);
        hintLabel->show();
    }
    // The offset keeps the label clear of the cursor: with the cursor at (200, 100) it sits at
    // (210, 85).
    hintLabel->move(position.x() + 10, position.y() - 15);
}

void KVRRenderWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsEngineRunning())
        return;
    EKGlobe3DWindow* window = engine->window;
    // All three marks are cleared first and at most one is set again below. This keeps the engine
    // in step with the buttons really held, even when a release went to another window.
    window->SetLButtonDown(false);
    window->SetRButtonDown(false);
    window->SetMButtonDown(false);
    const uint32_t flags = KVRRenderInput::MouseFlagWord(event->type(), event->button(), event->buttons());
    switch (flags) {
    case 1:
        // Runs while the left mark is still cleared; the mark is set only after the selection has
        // been dealt with.
        DragSelectedFeature();
        window->SetLButtonDown(true);
        break;
    case 2: window->SetRButtonDown(true); break;
    case 3: window->SetMButtonDown(true); break;
    // Flag 0 means no button or several at once, so the hint can also appear while two buttons are
    // held.
    default:
        if (engine->toolMode == 3)
            ShowRoutePointHint(event->pos());
        break;
    }
    window->OnMouseMove(flags, ToPoint(event->pos()));
}

void KVRRenderWidget::wheelEvent(QWheelEvent* event)
{
    const QPointF position = event->position();
    // Only the vertical turn is forwarded, narrowed to 16 bits; an ordinary wheel notch is 120.
    // The first argument is a fixed 0, so modifiers held during the turn are not passed on.
    if (IsEngineRunning())
        engine->window->OnMouseWheel(0, (int16_t)event->angleDelta().y(),
                                     EKPoint2i((int)position.x(), (int)position.y()));
}

void KVRRenderWidget::keyPressEvent(QKeyEvent* event)
{
    // Sent even before the engine runs. The event belongs to Qt and lives only for this call, so
    // receivers need a direct connection.
    if (event->key() == Qt::Key_Escape)
        emit SignalCancelFullScreen(event);
    if (event->key() == Qt::Key_Delete && IsEngineRunning() && engine->window->GetAction() == EKEA_SELECT)
        emit SignalDeleteFeature();
    // The key still goes to the engine after the signals above, so Escape and Delete reach both
    // sides.
    if (IsEngineRunning())
        engine->window->OnKeyDown(KVRRenderInput::EngineKeyCode(event->key()), 1,
                                  KVRRenderInput::ModifierFlag(event->modifiers()));
}

void KVRRenderWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (IsEngineRunning())
        engine->window->OnKeyUp(KVRRenderInput::EngineKeyCode(event->key()), 1,
                                KVRRenderInput::ModifierFlag(event->modifiers()));
    const int key = event->key();
    // The modifiers must equal Alt alone: Alt+2 is reported, Alt+Shift+2 is not. The signal does
    // not depend on the engine running.
    if (event->modifiers() == Qt::AltModifier && key >= Qt::Key_1 && key <= Qt::Key_4)
        emit SignalCtrlCombineKeyPress((Qt::Key)key);
}

void KVRRenderWidget::enterEvent(QEvent*)
{
    Render();
}

void KVRRenderWidget::leaveEvent(QEvent*)
{
    // Tells the engine that the cursor is gone, since no further moves arrive from outside the
    // widget.
    if (IsEngineRunning())
        engine->window->OnMouseLeave();
}

void KVRRenderWidget::paintEvent(QPaintEvent*)
{
    if (!engine)
        return;
    // An initialized engine is redrawn at once, and one whose start has not begun is started. With
    // initStarted set but no initialization, neither branch runs, so later paints do not start it
    // again.
    if (engine->IsInitialized()) {
        // Qt does not support exceptions leaving an event handler, so they are stopped and logged
        // here.
        try {
            engine->window->ImmediatelyRefresh();
        } catch (...) {
            qDebug() << "KVR渲染出错";
        }
    } else if (!engine->initStarted) {
        try {
            InitScene3D();
        } catch (...) {
            qDebug() << "KVR初始化出错";
        }
    }
}

void KVRRenderWidget::resizeEvent(QResizeEvent* event)
{
    if (!IsEngineRunning())
        return;
    engine->window->OnSize(event->size().width(), event->size().height());
    // Draws at the new size right away instead of waiting for the next timer tick.
    engine->Render();
}

void KVRRenderWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry a list of URLs are accepted; Qt sends no drop for one that is ignored
    // here.
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
        emit SignalHighLightRender();
    } else {
        event->ignore();
    }
}

void KVRRenderWidget::dragLeaveEvent(QDragLeaveEvent*)
{
    emit SignalDestroyHighLight();
}

void KVRRenderWidget::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    QStringList paths;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        qDebug() << QStringLiteral("用户选择拖拽到主界面加载：%1").arg(path);
        paths << path;
    }
    const EKPoint2i position = ToPoint(event->pos());

    QStringList models;
    QStringList files;
    // The suffix lookup needs an engine. Without one, all paths are handed on as ordinary files.
    if (engine) {
        KVRLayerTool layerTool(engine);
        for (const QString& path : paths) {
            // Layer type 29 is the one treated as a model. Dropping two such files and one other
            // sends two signals, with two paths and one path, both at the same position.
            if (layerTool.GetLayerTypeBySuffix(KVRFileTool::GetDotSuffix(path)) == 29)
                models << path;
            else
                files << path;
        }
    } else {
        files = paths;
    }

    // Qt sends no drag-leave event after a drop, so the highlight is ended here as well, before
    // the receivers start loading.
    emit SignalDestroyHighLight();
    if (!models.isEmpty())
        emit SignalAddDragDropModel(models, position);
    if (!files.isEmpty())
        emit SignalAddDragDropFiles(files, position);
}

} // namespace KVR
