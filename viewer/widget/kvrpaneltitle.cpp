/*
 * Creates title buttons and folds panels by toggling their content and capping the panel's height.
 * No fold state is stored here, so the caller has to track it and pass the wanted state.
 */
#include "widget/kvrpaneltitle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

namespace KVR {

namespace {

const char kExpandedIcon[] = ":/Images/kvr_icon/sidecolumn/swcjssl.png";
const char kCollapsedIcon[] = ":/Images/kvr_icon/sidecolumn/expanded.png";

} // namespace

QToolButton* NewPanelTitleButton(const QString& strText, int nHeight)
{
    auto* pButton = new QToolButton();
    pButton->setStyleSheet(QStringLiteral("QToolButton{border:0px;}"));
    pButton->setIcon(QIcon(QString::fromLatin1(kExpandedIcon)));
    pButton->setIconSize(QSize(16, 16));
    pButton->setFixedHeight(nHeight);
    pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pButton->setText(strText);
    return pButton;
}

void FoldPanel(QWidget* pPanel, QToolButton* pTitleButton, const QList<QWidget*>& content, bool bCollapse)
{
    for (QWidget* pWidget : content)
        pWidget->setVisible(!bCollapse);
    if (bCollapse) {
        // The cap is the button's height at this moment, normally the fixed one from
        // NewPanelTitleButton.
        pPanel->setMaximumHeight(pTitleButton->height());
        pTitleButton->setIcon(QIcon(QString::fromLatin1(kCollapsedIcon)));
        return;
    }
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    // Without a primary screen the cap becomes QWIDGETSIZE_MAX, Qt's value for no limit.
    pPanel->setMaximumHeight(pScreen ? pScreen->availableGeometry().height() : QWIDGETSIZE_MAX);
    pTitleButton->setIcon(QIcon(QString::fromLatin1(kExpandedIcon)));
}

} // namespace KVR
