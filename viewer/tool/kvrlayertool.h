#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace KVR {

class KVREngine;

// What the viewer does to layers and their data files outside the scene tree.
class KVRLayerTool : public QObject
{
    Q_OBJECT
public:
    KVRLayerTool(KVREngine* pEngine, QObject* parent = nullptr);

    // 2 for a layer suffix, 3 for a terrain suffix, 29 for a model suffix; 0 when the
    // suffix is in both the layer and the terrain list (the user chooses) or in none.
    static int GetLayerTypeBySuffix(const QString& strSuffix);

private:
    KVREngine* m_pEngine;
    QWidget* m_pParentWidget;
};

} // namespace KVR
