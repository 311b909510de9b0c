#pragma once

#include <QDialog>

namespace KVR {

// Translucent frameless window that draws a red frame over an area to highlight it.
class KVRHighlightWidget : public QDialog
{
    Q_OBJECT

public:
    explicit KVRHighlightWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace KVR
