#pragma once

#include <QToolButton>

namespace KVR {

// A small tool button with its text beside the icon; it clicks on the left press itself.
class KVRControlToolButton : public QToolButton
{
    Q_OBJECT

public:
    KVRControlToolButton(const QString& strIconPath, QWidget* parent = nullptr);

    static void SetPadding(QWidget* pButton, int nLeft, int nRight);
    void SetPadding(int nLeft, int nRight);

protected:
    // Clicks at once on a left press; the button never shows a pressed state.
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace KVR
