/*
 * Sets up the shared field name dialog with the texts for deleting and fills its box with the
 * given names.
 */
#include "dialog/kvrdelfielddialog.h"

#include "widget/kvrcombobox.h"

#include <QLabel>

namespace KVR {

KVRDelFieldDialog::KVRDelFieldDialog(QWidget* parent)
    : KVRFieldNameDialog(parent, QStringLiteral("  删除字段"), new QLabel(QStringLiteral("输入或者选择字段名")),
          QStringLiteral("删除"))
{
}

void KVRDelFieldDialog::SetFieldNames(const QStringList& names)
{
    GetNameBox()->addItems(names);
}

} // namespace KVR
