#pragma once

#include <QLabel>

namespace KVR {

// Text label that reports left clicks and double clicks.
class KVRClickedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KVRClickedLabel(QWidget* parent = nullptr);

signals:
    void Clicked(KVRClickedLabel* pLabel);
    void DoubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Payloads that derived labels fill through their own setters (a node id, an icon path).
    QString m_strFirstText;
    QString m_strSecondText;
};

} // namespace KVR
