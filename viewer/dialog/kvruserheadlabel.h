#pragma once

#include <QLabel>

namespace KVR {

// A picture label drawn inside the circle of its smaller side, as avatars are shown.
class KVRUserHeadLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KVRUserHeadLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace KVR
