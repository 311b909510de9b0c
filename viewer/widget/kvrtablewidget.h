#pragma once

#include <QTableWidget>

namespace KVR {

// Table in the kit style.
class KVRTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit KVRTableWidget(QWidget* parent = nullptr);
};

} // namespace KVR
