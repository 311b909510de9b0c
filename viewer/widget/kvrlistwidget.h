#pragma once

#include <QListWidget>

namespace KVR {

// Plain list of the kit, a class of its own so style sheets and tests can tell it apart.
class KVRListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit KVRListWidget(QWidget* parent = nullptr);
    ~KVRListWidget() override;
};

} // namespace KVR
