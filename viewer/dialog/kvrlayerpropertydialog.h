#pragma once

#include <QDialog>

namespace EKC {
class EKLayer;
}

class QCheckBox;

namespace KVR {

class KVREngine;

// Information and display settings of one layer.
class KVRLayerPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    KVRLayerPropertyDialog(KVREngine* pEngine, EKC::EKLayer* pLayer, QWidget* parent);

    EKC::EKLayer* GetLayer() const { return m_pLayer; }
    // Shows or hides the layer as the visibility box would.
    void SetLayerVisible(bool bVisible);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    // The layer's visibility changed here; the tree checks or unchecks its item.
    void SignalSynItemCheckableByLayerVisibleChanged(bool bVisible);

public:
    // Every way of closing ends here.
    void done(int nResult) override;

private:
    KVREngine* m_pEngine;
    EKC::EKLayer* m_pLayer;
    QCheckBox* m_pVisibleBox;
};

} // namespace KVR
