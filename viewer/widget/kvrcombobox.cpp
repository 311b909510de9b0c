/*
 * Applies the kit style and lets single rows be disabled through the combo box's item model.
 */
#include "widget/kvrcombobox.h"

#include "widget/kvrkitstyle.h"

#include <QListView>
#include <QStandardItemModel>

namespace KVR {

KVRComboBox::KVRComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::ComboBox));
    setView(new QListView());
}

void KVRComboBox::DisableItem(int nRow)
{
    // Another kind of model, or a row out of range, leaves everything unchanged.
    auto* pModel = qobject_cast<QStandardItemModel*>(model());
    if (!pModel)
        return;
    if (QStandardItem* pItem = pModel->item(nRow, 0))
        pItem->setEnabled(false);
}

} // namespace KVR
