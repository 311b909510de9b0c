#pragma once

#include <QDialog>
#include <QPoint>

namespace KVR {

// Frameless translucent dialog that paints a white panel with a soft shadow and drags by mouse.
class DropShadowWidget : public QDialog
{
    Q_OBJECT

public:
    explicit DropShadowWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bDragging = false;
    QPoint m_dragOffset;
};

} // namespace KVR
