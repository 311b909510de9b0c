#pragma once

#include <QString>
#include <QWidget>

class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace EKC {
class EKFeature;
} // namespace EKC

namespace KVR {

// Connected by signature with the engine type unqualified.
using EKC::EKFeature;

class KVREngine;
class KVRLayerSearchWidget;
class KVRRenderWidget;
class KVRRoutePlanningWidget;
class KVRSearchWidget;

// The left panel's search part: tabs of place search, route planning and search in layers,
// below a title button that folds them.
class KVRSearchPannel : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSearchPannel(QWidget* parent = nullptr);

    // Folds the panel to its title or unfolds it.
    void SetCollapsed(bool bCollapse);
    bool IsCollapsed() const { return m_bCollapsed; }
    QToolButton* GetTitleButton() const { return m_pTitleButton; }
    KVRSearchWidget* GetSearchWidget() const { return m_pSearchWidget; }
    KVRLayerSearchWidget* GetLayerSearchWidget() const { return m_pLayerSearchWidget; }
    // Hands the engine to the place search, the layer search and the route planning.
    void SetEngine(KVREngine* pEngine);
    // The route planning listens to the view's clicks.
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);

public slots:
    // Take the position of the last right click on the globe as the route's start or end,
    // showing the route tab.
    void SlotSetStartPoint();
    void SlotSetEndPoint();

signals:
    // A result the user keeps; the receiver takes the feature.
    void SignalAddFeatureToMyPlace(EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    // Makes the route tab current when it is not.
    KVRRoutePlanningWidget* ShowRouteTab();

    QToolButton* m_pTitleButton;
    QVBoxLayout* m_pLayout;
    bool m_bCollapsed = false;
    KVRSearchWidget* m_pSearchWidget;
    KVRLayerSearchWidget* m_pLayerSearchWidget;
    KVRRoutePlanningWidget* m_pRoutePlanningWidget;
    KVREngine* m_pEngine = nullptr;
    QTabWidget* m_pTabWidget;
    KVRRenderWidget* m_pRenderWidget = nullptr;
};

} // namespace KVR
