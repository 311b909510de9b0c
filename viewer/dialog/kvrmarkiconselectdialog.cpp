/*
 * Shows a marker's current icon, offers others as clickable tiles and keeps the path the user
 * settles on. The constructor seeds the path edit and the preview, then fills the tile area. A
 * tile click or a file picked from disk changes just the edit and the preview, and the OK slot
 * copies the edit's text into the selected path. The cancel button, reject() and closeEvent() put
 * the initial path back instead. Both buttons end in accept(), so the result of exec() does not
 * tell them apart.
 */
#include "dialog/kvrmarkiconselectdialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrflowlayout.h"
#include "widget/kvrnavigateclickedlabel.h"
#include "widget/kvrstylepagetool.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

namespace KVR {

namespace {

// Returned by reference so that the test setter can assign through it. The static lives as long as
// the process and is shared by all dialogs.
QString& IconFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

KVRMarkIconSelectDialog::KVRMarkIconSelectDialog(const QString& currentIconPath, QWidget* parent)
    : QDialog(parent)
    , m_strSelectedIconPath(currentIconPath)
    , m_strInitialIconPath(currentIconPath)
{
    resize(480, 500);

    m_pPreviewLabel = new QLabel(this);
    m_pPreviewLabel->setObjectName(QStringLiteral("previewLabel"));
    m_pPreviewLabel->setFixedSize(40, 40);
    m_pPathEdit = new QLineEdit(this);
    m_pPathEdit->setObjectName(QStringLiteral("pathEdit"));

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    // Created without a parent because QScrollArea::setWidget takes ownership of it.
    m_pFlowWidget = new QWidget;
    m_pFlowWidget->resize(366, 466);
    m_pFlowLayout = new KVRFlowLayout(m_pFlowWidget);
    scrollArea->setWidget(m_pFlowWidget);

    auto* addButton = new QPushButton(QStringLiteral("添加自定义图标..."), this);
    auto* clearButton = new QPushButton(QStringLiteral("无图标"), this);
    auto* okButton = new QPushButton(QStringLiteral("确定"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);

    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(m_pPreviewLabel);
    previewRow->addWidget(m_pPathEdit);

    auto* grid = new QGridLayout(this);
    grid->addLayout(previewRow, 0, 0, 1, 5);
    grid->addWidget(scrollArea, 1, 0, 1, 5);
    grid->addWidget(addButton, 2, 0);
    grid->addWidget(clearButton, 2, 1);
    grid->addItem(new QSpacerItem(41, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    grid->addWidget(okButton, 2, 3);
    grid->addWidget(cancelButton, 2, 4);

    // Preview and edit are filled before any click, so pressing OK at once returns the path the
    // dialog was opened with.
    ShowPreview(m_strInitialIconPath);
    m_pPathEdit->setText(m_strInitialIconPath);
    ListIconFolder();

    connect(addButton, &QPushButton::released, this, &KVRMarkIconSelectDialog::SlotAddNewCustomIcon);
    connect(clearButton, &QPushButton::released, this, &KVRMarkIconSelectDialog::SlotClear);
    connect(okButton, &QPushButton::released, this, &KVRMarkIconSelectDialog::SlotGetSelectIconDir);
    connect(cancelButton, &QPushButton::released, this, &KVRMarkIconSelectDialog::SlotClose);
}

QString KVRMarkIconSelectDialog::GetSelectedIconPath() const
{
    return m_strSelectedIconPath;
}

QString KVRMarkIconSelectDialog::IconFolder()
{
    if (!IconFolderOverride().isEmpty())
        return IconFolderOverride();
    // applicationDirPath() ends without a slash, so the literal brings its own.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/image/GEMarker/");
}

void KVRMarkIconSelectDialog::SetIconFolderForTest(const QString& folder)
{
    IconFolderOverride() = folder;
}

void KVRMarkIconSelectDialog::ListIconFolder()
{
    const QDir folder(IconFolder());
    if (!folder.exists())
        return;
    bool initialListed = false;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QString path = entry.absoluteFilePath();
        // The paths are compared as text, so an initial path spelled differently from the absolute
        // one counts as not listed and gets its own tile at the end. An empty initial path matches
        // no entry either.
        initialListed = initialListed || path == m_strInitialIconPath;
        AddIconTile(path);
    }
    if (!initialListed)
        AddIconTile(m_strInitialIconPath);
}

void KVRMarkIconSelectDialog::AddIconTile(const QString& path)
{
    auto* tile = new KVRNavigateClickedLabel(m_pFlowWidget);
    // Without the stray ";" after the block, which keeps Qt from parsing the sheet at all.
    tile->setStyleSheet(QStringLiteral("QLabel:hover{border:1px solid gray}"));
    // The tile carries its path as node text, which is how the click slot learns which icon was
    // meant.
    tile->SetNodeText(path);
    tile->setPixmap(QPixmap::fromImage(KVRStylePageTool::MarkerIconImage(path)));
    m_pFlowLayout->addWidget(tile);
    connect(tile, &KVRClickedLabel::Clicked, this, &KVRMarkIconSelectDialog::SlotGetSelectedIconDir);
}

void KVRMarkIconSelectDialog::ShowPreview(const QString& path)
{
    m_pPreviewLabel->setPixmap(QPixmap::fromImage(KVRStylePageTool::MarkerIconImage(path)));
}

void KVRMarkIconSelectDialog::SlotGetSelectedIconDir(KVRClickedLabel* pClickLabel)
{
    // The signal is declared with the base label type, while the path is held by the derived one;
    // a label of another type is ignored.
    auto* tile = qobject_cast<KVRNavigateClickedLabel*>(pClickLabel);
    if (!tile)
        return;
    m_pPathEdit->setText(tile->GetNodeText());
    ShowPreview(tile->GetNodeText());
}

void KVRMarkIconSelectDialog::SlotAddNewCustomIcon()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开"), GetLastOpenFilePath(),
        QStringLiteral("支持格式(*.jpg *.png *.jpeg *.bmp *.gif *.ico)"));
    // An empty path means the file dialog was cancelled, so nothing changes.
    if (path.isEmpty())
        return;
    m_pPathEdit->setText(path);
    ShowPreview(path);
    // The tile is added to this dialog alone; the file is not copied into the icon folder.
    AddIconTile(path);
}

void KVRMarkIconSelectDialog::SlotClear()
{
    // OK reads the edit, so emptying it is what makes "no icon" the result. Cancelling afterwards
    // still restores the initial path.
    m_pPathEdit->clear();
    m_pPreviewLabel->clear();
    m_strSelectedIconPath.clear();
}

void KVRMarkIconSelectDialog::SlotGetSelectIconDir()
{
    // The edit is the single source here, so a path typed by hand counts as much as a clicked
    // tile.
    m_strSelectedIconPath = m_pPathEdit->text();
    accept();
}

void KVRMarkIconSelectDialog::SlotClose()
{
    KeepInitialPath();
    accept();
}

void KVRMarkIconSelectDialog::closeEvent(QCloseEvent* event)
{
    // QDialog's own handler, which would go through reject(), is not called, so the path has to be
    // restored here.
    KeepInitialPath();
    event->accept();
}

void KVRMarkIconSelectDialog::reject()
{
    // Restored before the base call, because that ends exec() and the caller may then read the
    // path.
    KeepInitialPath();
    QDialog::reject();
}

void KVRMarkIconSelectDialog::KeepInitialPath()
{
    m_strSelectedIconPath = m_strInitialIconPath;
}

} // namespace KVR
