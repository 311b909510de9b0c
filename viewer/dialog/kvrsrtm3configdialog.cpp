#include "dialog/kvrsrtm3configdialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

KVRSRTM3ConfigDialog::KVRSRTM3ConfigDialog(QWidget* parent)
    : QDialog(parent)
    , m_pTileLabel(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SRTM3(90米)下载"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTileLabel);
    // The window switched its controls off while this dialog has the 3D view.
    connect(this, &QDialog::finished, this, [this] { emit SignalSetGuiEnabled(true); });
}

void KVRSRTM3ConfigDialog::SetTileInfo(const QString& strName, const QString& strDescription)
{
    m_strTileName = strName;
    m_strTileDescription = strDescription;
    m_pTileLabel->setText(strName);
}

} // namespace KVR
