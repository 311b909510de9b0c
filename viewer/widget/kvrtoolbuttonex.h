#pragma once

#include <QToolButton>

namespace KVR {

// Tool button with the kit's push-button look.
class KVRToolButtonEx : public QToolButton
{
    Q_OBJECT

public:
    explicit KVRToolButtonEx(QWidget* parent = nullptr);
};

} // namespace KVR
