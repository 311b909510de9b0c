#pragma once

#include <QListWidget>

namespace KVR {

// The cloud drive's icon grid: F2 starts renaming, Return reports the current item and a left
// press on empty space ends editing.
class KVRCloudListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit KVRCloudListWidget(QWidget* parent = nullptr);

    // A borderless light grey list with padded rows split by grey lines and no highlight; the
    // fly-route lists use it.
    static void ApplyListStyle(QListWidget* pListWidget);

signals:
    // Return or Enter; the current item, null when there is none.
    void entered(QListWidgetItem* item);
    void SignalKeyF2Pressed();
    void SignalLeftMouseClickAtEmpty();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace KVR
