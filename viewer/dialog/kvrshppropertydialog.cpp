#include "dialog/kvrshppropertydialog.h"

#include "ekfeature.h"
#include "eklayer.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KVR {

KVRShpPropertyDialog::KVRShpPropertyDialog(QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_pTable(new QTableWidget(0, 1, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("名称")});
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
}

void KVRShpPropertyDialog::SetLayer(EKLayer* pLayer)
{
    m_pLayer = pLayer;
    m_features.RemoveAll();
    m_pTable->setRowCount(0);
    if (!pLayer)
        return;
    setWindowTitle(QStringLiteral("%1.shp-属性表").arg(QString::fromLocal8Bit(pLayer->GetCaption().Cstr())));
    pLayer->GetAllFeature(m_features, true);
    m_pTable->setRowCount(int(m_features.GetSize()));
    for (int row = 0; row < int(m_features.GetSize()); ++row) {
        EKFeature* feature = m_features[row];
        const QString name = feature ? QString::fromLocal8Bit(feature->GetName().Cstr()) : QString();
        m_pTable->setItem(row, 0, new QTableWidgetItem(name));
    }
}

void KVRShpPropertyDialog::SelectRowByFeature(EKFeature* pFeature)
{
    for (int row = 0; pFeature && row < int(m_features.GetSize()); ++row) {
        if (m_features[row] == pFeature) {
            m_pTable->selectRow(row);
            return;
        }
    }
}

} // namespace KVR
