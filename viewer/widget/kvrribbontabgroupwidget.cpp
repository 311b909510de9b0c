/*
 * Stacks a row of buttons above a title and can delete both again. ClearGroup is final: it removes
 * the row that AddButton needs, so no button may be added afterwards, whereas GetTitle still works
 * and returns an empty string.
 */
#include "widget/kvrribbontabgroupwidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

KVRRibbonTabGroupWidget::KVRRibbonTabGroupWidget(const QString& strTitle, QWidget* parent)
    : QWidget(parent)
{
    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(6, 2, 9, 2);

    m_pButtonLayout = new QHBoxLayout();
    m_pMainLayout->addLayout(m_pButtonLayout);

    auto* titleLayout = new QVBoxLayout();
    titleLayout->setContentsMargins(0, 5, 0, 0);
    m_pTitleButton = new QPushButton(strTitle, this);
    m_pTitleButton->setObjectName(QStringLiteral("RibbonButtonGroup"));
    // Disabled, so it shows the title without reacting to clicks.
    m_pTitleButton->setEnabled(false);
    m_pTitleButton->setFixedHeight(20);
    m_pTitleButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;color:#333;border:0px solid #a6a6a6;border-radius:2px;font-size:12px;"
        "font-weight:normal; font-family:'Microsoft YaHei';}"));
    titleLayout->addWidget(m_pTitleButton);
    m_pMainLayout->addLayout(titleLayout);
    m_pMainLayout->addStretch();

    setFixedHeight(98);
}

void KVRRibbonTabGroupWidget::AddButton(QWidget* pButton)
{
    m_pButtonLayout->addWidget(pButton, 0, Qt::AlignTop);
}

QString KVRRibbonTabGroupWidget::GetTitle() const
{
    return m_pTitleButton ? m_pTitleButton->text() : QString();
}

void KVRRibbonTabGroupWidget::ClearGroup()
{
    // This deletes the button row and the title along with everything else, so both pointers are
    // reset directly afterwards.
    ClearLayout(m_pMainLayout);
    m_pButtonLayout = nullptr;
    m_pTitleButton = nullptr;
}

// Empties the layout from the front until takeAt returns null, going into nested layouts first.
void KVRRibbonTabGroupWidget::ClearLayout(QLayout* pLayout)
{
    while (QLayoutItem* item = pLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->setParent(nullptr);
            // Deleting a layout item does not delete its widget, so the widget goes separately.
            delete widget;
        } else if (QLayout* child = item->layout()) {
            ClearLayout(child);
        }
        // For a nested layout the item is the layout object itself, by now empty.
        delete item;
    }
}

} // namespace KVR
