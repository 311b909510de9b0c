#pragma once

#include <QWidget>

class QToolButton;

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The ribbon's Download tab: imagery, map and terrain downloads.
class KVRDataDownloadTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRDataDownloadTabWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTreeWidget = pTree; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }

    // Hides the terrain download button (the remote configuration turned terrain downloads off).
    void HideTerrainDownloadButton();

public slots:
    // Opens the download-area settings for a logged-in user; tells anyone else to log in first.
    void ShowDownloadAreaDialog();

private:
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    QToolButton* m_pTerrainDownloadButton;
};

} // namespace KVR
