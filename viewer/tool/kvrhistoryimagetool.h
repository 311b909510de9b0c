#pragma once

#include <QObject>

class QWidget;

namespace EKC {
class EKHudHistoryDataBar;
class EKLayer;
} // namespace EKC

namespace KVR {

class KVREngine;
class KVRSceneDataTreeWidget;

// Switches Google Earth history imagery on and off: binds the scene's imagery layer of the
// system grid to the scene's history date bar and shows the bar.
class KVRHistoryImageTool : public QObject
{
    Q_OBJECT

public:
    // The parent widget is not kept; the tool has no Qt parent.
    KVRHistoryImageTool(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, QWidget* pParent);

    // Shows the bar and turns the imagery layer's history data on, adding the built-in imagery
    // source first when the scene has no such layer. False only when the scene has no bar.
    bool OpenHistoryImage();
    // Turns the bound layer's history data off, hides the bar and unbinds it.
    void CloseHistoryImage();

    // The layer whose history data is on; null while off.
    EKC::EKLayer* GetHistoryLayer() const { return m_pLayer; }
    EKC::EKHudHistoryDataBar* GetHistoryDataBar() const { return m_pBar; }

private:
    EKC::EKLayer* FindImageryLayer() const;

    KVREngine* m_pEngine;
    KVRSceneDataTreeWidget* m_pTree;
    EKC::EKLayer* m_pLayer = nullptr;
    EKC::EKHudHistoryDataBar* m_pBar = nullptr;
};

} // namespace KVR
