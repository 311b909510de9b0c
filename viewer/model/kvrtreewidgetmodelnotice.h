#pragma once

#include <QString>

class QWidget;

namespace KVR {

// The scene tree model's one-button notice: title "提示", the text, a single "确定".
void ShowTreeModelNotice(QWidget* pParent, const QString& strText);

} // namespace KVR
