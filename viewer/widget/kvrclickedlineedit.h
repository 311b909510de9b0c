#pragma once

#include <QLineEdit>

namespace KVR {

// Line edit in the kit style that reports every mouse release as a click.
class KVRClickedLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KVRClickedLineEdit(QWidget* parent = nullptr);

    // Replaces the sheet with one whose background is the colour (as rgba or rgb).
    void SetBackgroundColor(const QColor& color, bool bAlpha);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace KVR
