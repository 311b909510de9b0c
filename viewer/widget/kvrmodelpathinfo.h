#pragma once

#include "widget/kvrheightmoderow.h"
#include "widget/kvrmodelpathfields.h"

#include <QWidget>

namespace KVR {

class KVREngine;

// The model file, rotations and scale of a model feature, held for a host that listens to the
// fields and does the writing (the property dialog) or reads them back (the batch dialogs).
class KVRModelPathInfo : public QWidget, public KVRModelPathFields, public KVRHeightModeRow
{
    Q_OBJECT

public:
    // The engine is kept, never used by the panel itself.
    KVRModelPathInfo(QWidget* parent, KVREngine* engine);

    double GetRotateX() const;
    double GetRotateY() const;
    double GetRotateZ() const;
    double GetScale() const;

private slots:
    // Puts a chosen model file into the path field and remembers its folder.
    void SlotSelectModelPath();

private:
    KVREngine* m_pEngine;
};

} // namespace KVR
