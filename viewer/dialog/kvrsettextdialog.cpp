/*
 * Sets the wording of a field-name prompt and puts "无" ahead of the field names, so that choosing
 * no labels heads the list.
 */
#include "dialog/kvrsettextdialog.h"

#include "widget/kvrcombobox.h"
#include "widget/kvrlabel.h"

namespace KVR {

KVRSetTextDialog::KVRSetTextDialog(QWidget* parent)
    : KVRFieldNameDialog(parent, QStringLiteral("  选择标注名"), new KVRLabel(QStringLiteral("输入或者选择字段名")),
          QStringLiteral("设置"))
{
}

void KVRSetTextDialog::SetFieldNames(const QStringList& names)
{
    GetNameBox()->addItem(QStringLiteral("无"));
    GetNameBox()->addItems(names);
}

} // namespace KVR
