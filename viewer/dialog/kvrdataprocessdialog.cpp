#include "dialog/kvrdataprocessdialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

KVRDataProcessDialog::KVRDataProcessDialog(QWidget* parent)
    : QDialog(parent)
    , m_pTitleLabel(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTitleLabel);
}

void KVRDataProcessDialog::SetProcessType(int nType)
{
    static const char* const kTitles[] = {"影像拼接", "地形拼接", "影像批处理", "地形批处理"};
    m_nProcessType = nType;
    const QString title = nType >= 0 && nType < 4 ? QString::fromUtf8(kTitles[nType]) : QString();
    setWindowTitle(title);
    m_pTitleLabel->setText(title);
}

} // namespace KVR
