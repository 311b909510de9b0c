#pragma once

#include <QRect>
#include <QWidget>

namespace KVR {

// Range slider with a lower and an upper handle, driven by mouse and arrow keys.
class KVRDoubleSlider : public QWidget
{
    Q_OBJECT

public:
    explicit KVRDoubleSlider(QWidget* parent = nullptr);

    // Pulls the lower value up to the new minimum and the upper value down to the new
    // maximum, signalling each change; no repaint.
    void setRange(int nMinimum, int nMaximum);
    int minValue() const;
    int maxValue() const;

signals:
    void minValueChanged(int);
    void maxValueChanged(int);

public slots:
    void setLabel(const QString& label);
    void setMinValue(int val);
    void setMaxValue(int val);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum Handle { LowerHandle = 0, UpperHandle = 1, NoHandle = 2 };

    int HandlePosition(int nValue) const;

    int m_nMinimum = 0;
    int m_nMaximum = 0;
    int m_nStep = 1;
    int m_nLowerValue = 0;
    int m_nUpperValue = 0;
    QRect m_lowerRect;
    QRect m_upperRect;
    int m_nActiveHandle = NoHandle;
    QString m_strLabel;
};

} // namespace KVR
