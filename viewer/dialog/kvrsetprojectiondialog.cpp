#include "dialog/kvrsetprojectiondialog.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace KVR {

KVRSetProjectionDialog::KVRSetProjectionDialog(QWidget* parent)
    : QDialog(parent)
    , m_pEPSGEdit(new QLineEdit(this))
    , m_pRectifyButton(new QPushButton(QStringLiteral("多点配准"), this))
{
    setWindowTitle(QStringLiteral("设置坐标系"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("EPSG"), m_pEPSGEdit);
    layout->addRow(m_pRectifyButton);
    connect(m_pEPSGEdit, &QLineEdit::textEdited, this, [this] { m_bDefaultEPSGShown = false; });
    connect(m_pRectifyButton, &QPushButton::clicked, this, [this] {
        emit SignalOpenCADRectifyDialog(m_strFilePath);
        reject();
    });
}

void KVRSetProjectionDialog::SetDialogMode(int nMode)
{
    m_pRectifyButton->setHidden(nMode == 1);
}

bool KVRSetProjectionDialog::IsRectifyOffered() const
{
    return !m_pRectifyButton->isHidden();
}

void KVRSetProjectionDialog::SetFilePath(const QString& strPath)
{
    m_strFilePath = strPath;
    const QFileInfo info(strPath);
    m_strPrjPath = info.path() + "/" + info.completeBaseName() + ".prj";
}

void KVRSetProjectionDialog::SetEPSGCode(const QString& strCode)
{
    m_pEPSGEdit->setText(strCode);
    m_bDefaultEPSGShown = true;
}

QString KVRSetProjectionDialog::GetEPSGCode() const
{
    return m_pEPSGEdit->text();
}

} // namespace KVR
