#include "dialog/kvrqingxiedatadialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

KVRQingXieDataDialog::KVRQingXieDataDialog(int nKind, KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_nKind(nKind)
    , m_pEngine(pEngine)
{
    setWindowTitle(QStringLiteral("生成倾斜摄影索引"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择工程的“%1”文件夹").arg(GetDataFolderName()), this));
}

QString KVRQingXieDataDialog::GetDataFolderName() const
{
    return m_nKind == 1 ? QStringLiteral("terra_osgbs") : QStringLiteral("Data");
}

} // namespace KVR
