#include "widget/kvrdatadownloadtabwidget.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "dialog/kvrprompt.h"
#include "window/kvrglobals.h"

namespace KVR {

KVRDataDownloadTabWidget::KVRDataDownloadTabWidget(QWidget* parent)
    : QWidget(parent)
    , m_pTerrainDownloadButton(new QToolButton(this))
{
    m_pTerrainDownloadButton->setText(QStringLiteral("谷歌地形(90米)"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTerrainDownloadButton);
    layout->addStretch(1);
}

void KVRDataDownloadTabWidget::HideTerrainDownloadButton()
{
    m_pTerrainDownloadButton->hide();
}

void KVRDataDownloadTabWidget::ShowDownloadAreaDialog()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(window(), QStringLiteral("注意"), QStringLiteral("请先登录才可进行数据下载"));
        return;
    }
}

} // namespace KVR
