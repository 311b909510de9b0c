#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

namespace KVR {

// Layout that places its items left to right and wraps them into rows.
class KVRFlowLayout : public QLayout
{
    Q_OBJECT

public:
    // A negative spacing takes the value from the parent's style.
    KVRFlowLayout(QWidget* parent, int nMargin = -1, int nHSpacing = -1, int nVSpacing = -1);
    ~KVRFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;

private:
    int HorizontalSpacing() const;
    int VerticalSpacing() const;
    // Places the items on the rectangle (or only measures in test mode); returns the height used.
    int DoLayout(const QRect& rect, bool bTestOnly) const;
    int SmartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_nHSpacing;
    int m_nVSpacing;
};

} // namespace KVR
