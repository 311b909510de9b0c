#pragma once

#include <QWidget>

#include "control/kvroperatedialogtype.h"

namespace KVR {

class KVREngine;

// The ribbon's Scene tab: placemarks, models and flights on the globe.
class KVRVivov3ATabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRVivov3ATabWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

public slots:
    // Returns the globe to navigation, marks a placemark as the drawing in progress and asks
    // for the placemark guide.
    void SlotShowAddMarkerDialog();

signals:
    void SignalShowOperateDialog(KVROperateDialogType type);

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
