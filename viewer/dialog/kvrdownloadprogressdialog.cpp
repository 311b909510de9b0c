#include "dialog/kvrdownloadprogressdialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

KVRDownloadProgressDialog::KVRDownloadProgressDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pTaskLabel(new QLabel(this))
{
    // It stays open beside the 3D view while the user works there.
    setModal(false);
    SetTitle(QStringLiteral("  下载管理"));
    setFixedSize(480, 260);
    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(20, 10, 20, 10);
    content->addWidget(m_pTaskLabel);
    content->addStretch();
    AddContentLayout(content);
}

void KVRDownloadProgressDialog::ReadDownloadTask(const QString& strFilePath)
{
    m_taskPaths.append(strFilePath);
    QStringList names;
    for (const QString& path : m_taskPaths)
        names << QFileInfo(path).fileName();
    m_pTaskLabel->setText(names.join('\n'));
}

} // namespace KVR
