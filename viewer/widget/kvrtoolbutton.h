#pragma once

#include <QToolButton>

namespace KVR {

// Auto-raised picture button with bold text under the icon that clicks on the press.
class KVRToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit KVRToolButton(const QString& strIconPath, QWidget* parent = nullptr);

    void SetSelectedState(bool bSelected);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    // Kept for looks that paint them; this class does not.
    bool m_bHover = false;
    bool m_bSelected = false;
};

} // namespace KVR
