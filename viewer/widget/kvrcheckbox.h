#pragma once

#include <QCheckBox>

namespace KVR {

// Check box with the kit's indicator pictures.
class KVRCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit KVRCheckBox(const QString& text, QWidget* parent = nullptr);
    explicit KVRCheckBox(QWidget* parent = nullptr);
};

} // namespace KVR
