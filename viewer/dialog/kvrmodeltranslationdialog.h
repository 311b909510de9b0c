#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrobliquemodelinfo.h"

class QComboBox;

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// Moves and lifts an oblique-photography model; offers the models it is given, in their order.
class KVRModelTranslationDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRModelTranslationDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    // Lists each model under its layer's display name, keeps each model's position and selects
    // the first.
    void SetModelList(QList<KVRObliqueModelInfo> modelList);
    const QList<KVRObliqueModelInfo>& GetModelList() const { return m_modelList; }
    QComboBox* GetModelBox() const { return m_pModelBox; }
    bool BeforeClose() override;

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    QList<KVRObliqueModelInfo> m_modelList;
    QComboBox* m_pModelBox;
};

} // namespace KVR
