/*
 * Shows the pictures named in a semicolon-separated list, with thumbnails on the left and the
 * chosen picture beside them. The constructor resolves the names to existing files, fills the list
 * and shows the first picture; afterwards the list and checkbox signals lead to ShowPicture. List
 * rows and m_pictureList share one index, so both must be filled in the same order.
 */
#include "dialog/kvrthumbdialog.h"

#include "dialog/kvrprompt.h"
#include "widget/kvrthumbwidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QSplitter>
#include <QVBoxLayout>

namespace KVR {

namespace {

bool IsLarge(const QPixmap& pixmap)
{
    // One side reaching its limit is enough: 800 x 300 is large, 799 x 599 is not.
    return pixmap.width() >= 800 || pixmap.height() >= 600;
}

} // namespace

KVRThumbDialog::KVRThumbDialog(const QString& pictureNames, const QString& folder, QWidget* parent)
    : QDialog(parent)
    , m_strPictureNames(pictureNames)
    , m_strFolder(folder)
{
    setWindowFlags(Qt::Drawer);

    m_pListWidget = new QListWidget(this);
    m_pListWidget->setFixedWidth(89);
    m_pListWidget->setIconSize(QSize(64, 64));
    m_pListWidget->setViewMode(QListView::IconMode);
    m_pListWidget->setResizeMode(QListView::Adjust);
    m_pListWidget->setMovement(QListView::Static);
    m_pListWidget->setSpacing(10);
    m_pThumbWidget = new KVRThumbWidget(this);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->addWidget(m_pListWidget);
    m_pSplitter->addWidget(m_pThumbWidget);
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setContentsMargins(0, 0, 0, 0);
    m_pZoomCheckBox = new QCheckBox(QStringLiteral("缩放显示"), this);
    m_pZoomCheckBox->setChecked(true);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pZoomCheckBox);
    layout->addWidget(m_pSplitter);

    for (const QString& name : m_strPictureNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first character of each name is dropped and the rest appended without a separator:
        // folder D:/pic and name ./a.jpg give D:/pic/a.jpg.
        const QString path = m_strFolder + name.mid(1);
        if (QFileInfo(path).isFile())
            m_pictureList.append(path);
        else
            KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("%1不存在").arg(path));
    }
    // A file that is no readable image still gets a row, which keeps the row numbers in step with
    // the paths.
    for (const QString& path : qAsConst(m_pictureList)) {
        QListWidgetItem* item = new QListWidgetItem(m_pListWidget);
        item->setIcon(QIcon(QPixmap(path).scaled(64, 64, Qt::IgnoreAspectRatio)));
        item->setSizeHint(QSize(64, 74));
    }
    ShowFirstPicture();

    // Connected only now, so filling the list and the first picture trigger nothing.
    connect(m_pListWidget, &QListWidget::itemClicked, this, &KVRThumbDialog::SlotCurItemChanged);
    // Reacts to keyboard moves as well, while itemClicked also reports a click on the row that is
    // already current.
    connect(m_pListWidget, &QListWidget::currentItemChanged, this, &KVRThumbDialog::SlotCurItemChanged);
    connect(m_pZoomCheckBox, &QCheckBox::stateChanged, this, &KVRThumbDialog::SlotSetZoom);
}

bool KVRThumbDialog::LoadPicture(const QString& strPath, QPixmap& pixmap)
{
    return pixmap.load(strPath, nullptr, Qt::ThresholdDither | Qt::AvoidDither);
}

void KVRThumbDialog::ShowFirstPicture()
{
    QPixmap pixmap;
    if (m_pictureList.isEmpty() || !LoadPicture(m_pictureList.first(), pixmap))
        return;
    // The initial zoom choice depends on the unscaled size, so it is made before ScalePixmap.
    m_pZoomCheckBox->setChecked(IsLarge(pixmap));
    if (m_pZoomCheckBox->isChecked())
        m_pThumbWidget->ScalePixmap(pixmap);
    resize(m_pListWidget->width() + pixmap.width(), pixmap.height());
    m_pThumbWidget->SetScaleToFit(m_pZoomCheckBox->isChecked());
    m_pThumbWidget->SetPicturePath(m_pictureList.first());
}

void KVRThumbDialog::ShowPicture(int nRow)
{
    if (nRow < 0 || nRow >= m_pictureList.size())
        return;
    const QString path = m_pictureList.at(nRow);
    QPixmap pixmap;
    if (!LoadPicture(path, pixmap))
        return;
    if (m_pZoomCheckBox->isChecked())
        m_pThumbWidget->ScalePixmap(pixmap);
    // With the list 89 wide, a 1200 x 700 pixmap asks for 1317 x 700 and a small one for 917 x
    // 600; 828 is the 800 limit plus the same 28.
    if (IsLarge(pixmap))
        resize(m_pListWidget->width() + pixmap.width() + 28, pixmap.height());
    else
        resize(m_pListWidget->width() + 828, 600);
    m_pThumbWidget->SetScaleToFit(m_pZoomCheckBox->isChecked());
    m_pThumbWidget->SetPicturePath(path);
}

void KVRThumbDialog::SlotCurItemChanged(QListWidgetItem* item)
{
    if (item)
        ShowPicture(m_pListWidget->row(item));
}

void KVRThumbDialog::SlotSetZoom(int)
{
    // Shows the current row again under the new setting; without a current row nothing changes.
    if (QListWidgetItem* item = m_pListWidget->currentItem())
        ShowPicture(m_pListWidget->row(item));
}

} // namespace KVR
