#pragma once

#include <QWidget>

namespace KVR {

// Panel base of the kit: deleted when closed, kit font on the dialog grey.
class KVRBaseWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRBaseWidget(QWidget* parent = nullptr);
};

} // namespace KVR
