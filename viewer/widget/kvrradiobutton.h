#pragma once

#include <QRadioButton>

namespace KVR {

// Radio button with the kit's indicator pictures.
class KVRRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit KVRRadioButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace KVR
