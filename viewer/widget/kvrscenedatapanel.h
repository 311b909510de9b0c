#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The left panel's scene part: a title and the scene data tree.
class KVRSceneDataPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSceneDataPanel(QWidget* parent = nullptr);

    KVRSceneDataTreeWidget* GetSceneDataTreeWidget() const { return m_pSceneDataTreeWidget; }
    void SetEngine(KVREngine* pEngine);
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);

private:
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget;
};

} // namespace KVR
