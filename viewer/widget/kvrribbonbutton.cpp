/*
 * Gives ribbon buttons their common size, layout and hover colour; the custom variant passes its
 * arguments on and adds only data.
 */
#include "widget/kvrribbonbutton.h"

#include <QIcon>

namespace KVR {

KVRRibbonButton::KVRRibbonButton(const QString& strText, const QString& strIconPath, QWidget* parent)
    : QToolButton(parent)
{
    setIcon(QIcon(strIconPath));
    setIconSize(QSize(30, 30));
    setFixedHeight(60);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setText(strText);
    setPopupMode(QToolButton::InstantPopup);
    // A later setStyleSheet call replaces this sheet entirely, as
    // KVRRibbonTabWidget::AddConfiguredButton does.
    setStyleSheet(QStringLiteral(
        "QToolButton{ background:top center no-repeat;border:0px;}QToolButton:hover{background-color:#c4c4c4;}"));
}

KVRCustomRibbonButton::KVRCustomRibbonButton(const QString& strText, const QString& strIconPath, QWidget* parent)
    : KVRRibbonButton(strText, strIconPath, parent)
{
}

} // namespace KVR
