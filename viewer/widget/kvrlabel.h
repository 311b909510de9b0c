#pragma once

#include <QLabel>

namespace KVR {

// Label in the kit style.
class KVRLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KVRLabel(const QString& text, QWidget* parent = nullptr);
    explicit KVRLabel(QWidget* parent = nullptr);
};

} // namespace KVR
