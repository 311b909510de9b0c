#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPixmap;
class QSplitter;

namespace KVR {

class KVRThumbWidget;

// Shows the photos a feature carries: a column of 64 x 64 icons and the chosen picture.
class KVRThumbDialog : public QDialog
{
    Q_OBJECT

public:
    // pictureNames: ";"-separated names, each written with one leading character (as in "./a.png")
    // that is replaced by folder. Missing files are reported, one box each, and skipped.
    KVRThumbDialog(const QString& pictureNames, const QString& folder, QWidget* parent);

    QStringList GetPictureList() const { return m_pictureList; }

private slots:
    void SlotCurItemChanged(QListWidgetItem* item);
    void SlotSetZoom(int nState);

private:
    void ShowFirstPicture();
    void ShowPicture(int nRow);
    // Loads a picture as the viewer draws it; false when it cannot be read.
    static bool LoadPicture(const QString& strPath, QPixmap& pixmap);

    QString m_strPictureNames;
    QString m_strFolder;
    QStringList m_pictureList;
    QListWidget* m_pListWidget = nullptr;
    KVRThumbWidget* m_pThumbWidget = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QCheckBox* m_pZoomCheckBox = nullptr;
};

} // namespace KVR
