/*
 * Builds a row of clickable labels from a list of folders and reports clicks through one signal.
 * SetNavigateList discards the old labels and calls AddLabel for the new ones, which ties to each
 * label the text its click will send. That text is the GUID in normal mode and the name in search
 * mode, so a receiver has to know the mode.
 */
#include "widget/kvrnavigatebarwidget.h"

#include "widget/kvrnavigateclickedlabel.h"

#include <QFrame>
#include <QHBoxLayout>

namespace KVR {

KVRNavigateBarWidget::KVRNavigateBarWidget(QWidget* parent)
    : QWidget(parent)
    , m_pInnerLayout(new QHBoxLayout)
    , m_pOuterLayout(new QHBoxLayout(this))
    , m_pFrame(new QFrame(this))
{
    // Run-time registration lets these types travel through queued signal connections.
    qRegisterMetaType<KVRNavigateBarInfo>();
    qRegisterMetaType<QList<KVRNavigateBarInfo>>();
    m_pFrame->setObjectName(QStringLiteral("Frame"));
    m_pFrame->setContentsMargins(0, 0, 0, 0);
    m_pInnerLayout->setContentsMargins(0, 0, 0, 0);
    m_pFrame->setLayout(m_pInnerLayout);
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    m_pOuterLayout->addWidget(m_pFrame);
    setFixedWidth(565);
    setStyleSheet(QStringLiteral(
        "QFrame#Frame{border:1px solid rgb(235,235,235);min-height:28px}"
        "QLabel{font-size:12px; font-family:'Microsoft YaHei';}"
        "QLabel::hover,selected{background:transparent;color:#2399fe;border-width:1px;"
        "border-style:none none solid none;border-color:#2399fe;}"));
}

KVRNavigateBarWidget::~KVRNavigateBarWidget() = default;

void KVRNavigateBarWidget::SetNavigateList(const QList<KVRNavigateBarInfo>& listInfo, bool bSearchMode)
{
    // A click may be what led here: the old labels go once their events are done.
    while (QLayoutItem* pItem = m_pInnerLayout->takeAt(0)) {
        // takeAt gives back the layout item but does not delete its widget, so the two are
        // disposed of separately. Hiding takes the label off the screen before its delayed
        // deletion.
        if (QWidget* pWidget = pItem->widget()) {
            pWidget->hide();
            pWidget->deleteLater();
        }
        delete pItem;
    }
    // Cleared at once, so GetLabels does not return labels that are waiting for deletion.
    m_listLabels.clear();

    if (bSearchMode) {
        if (!listInfo.isEmpty()) {
            const KVRNavigateBarInfo& info = listInfo.last();
            AddLabel(info.strNodeName, info.strNodeGuid, info.strNodeName);
        }
    } else {
        for (int i = 0; i < listInfo.size(); ++i) {
            const KVRNavigateBarInfo& info = listInfo[i];
            // Folders A and B read as "A" and "/ B"; the separator is part of the label's text,
            // not of its GUID.
            const QString strText = i == 0 ? info.strNodeName : QStringLiteral("/ %1").arg(info.strNodeName);
            AddLabel(strText, info.strNodeGuid, info.strNodeGuid)->setObjectName(QStringLiteral("NavigateBarClickLabel"));
        }
    }
    // The stretch keeps the labels to the left. It is a layout item without a widget, and the loop
    // above removes it on the next call.
    m_pInnerLayout->addStretch();
    m_pInnerLayout->setContentsMargins(5, 5, 5, 5);
    setContentsMargins(0, -9, 0, -9);
}

QList<KVRNavigateClickedLabel*> KVRNavigateBarWidget::GetLabels() const
{
    return m_listLabels;
}

KVRNavigateClickedLabel* KVRNavigateBarWidget::AddLabel(const QString& strText, const QString& strGuid,
                                                        const QString& strMapping)
{
    auto* pLabel = new KVRNavigateClickedLabel(m_pFrame);
    pLabel->setText(strText);
    pLabel->SetNodeGuid(strGuid);
    pLabel->setCursor(Qt::PointingHandCursor);
    // A lambda holds the mapping text; it goes with the label.
    connect(pLabel, &KVRClickedLabel::Clicked, this, [this, strMapping]() { emit SignalLabelClicked(strMapping); });
    m_listLabels.append(pLabel);
    m_pInnerLayout->addWidget(pLabel);
    return pLabel;
}

} // namespace KVR
