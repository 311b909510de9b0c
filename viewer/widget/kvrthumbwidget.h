#pragma once

#include <QWidget>

namespace KVR {

// Shows one picture file in an 800 x 600 area, optionally shrunk by the thumbnail rule.
class KVRThumbWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRThumbWidget(QWidget* parent = nullptr);

    void SetPicturePath(const QString& strPath);
    // Takes effect at the next paint.
    void SetScaleToFit(bool bScaleToFit);
    // Shrinks the pixmap by the thumbnail rule and makes its size the minimum size.
    void ScalePixmap(QPixmap& pixmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strPicturePath;
    bool m_bScaleToFit = false;
};

} // namespace KVR
