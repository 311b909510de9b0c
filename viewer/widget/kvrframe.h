#pragma once

#include <QFrame>

namespace KVR {

// Grey separator line without margins.
class KVRFrame : public QFrame
{
    Q_OBJECT

public:
    explicit KVRFrame(QFrame::Shape shape);
};

} // namespace KVR
