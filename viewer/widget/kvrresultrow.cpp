/*
 * Fills a caller's widget with one list row: an optional leading widget, a label and a collect
 * button side by side, above a one-pixel line. The two parts that callers fill and connect
 * themselves come back as pointers, while Qt's parent ownership ties the new widgets to the row.
 */
#include "widget/kvrresultrow.h"

#include "widget/kvrclickedlabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

KVRResultRow BuildResultRow(QWidget* pRow, QWidget* pLeading, const QString& strLineColor, const QString& strLabelFont)
{
    KVRResultRow parts;
    parts.label = new KVRClickedLabel(pRow);
    parts.label->setObjectName(QStringLiteral("ClickedLabel"));
    parts.label->setWordWrap(true);
    parts.collectButton = new QPushButton(pRow);
    parts.collectButton->setObjectName(QStringLiteral("CollectButton"));
    parts.collectButton->setFixedWidth(15);
    parts.collectButton->setToolTip(QStringLiteral("收藏"));

    auto* row = new QHBoxLayout;
    if (pLeading)
        row->addWidget(pLeading, 0, Qt::AlignVCenter);
    // The stretch of 100 against 1 gives nearly all the spare width to the label.
    row->addWidget(parts.label, 100);
    row->addWidget(parts.collectButton, 1);
    auto* line = new QFrame(pRow);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame{color:%1;}").arg(strLineColor));
    auto* column = new QVBoxLayout(pRow);
    column->addLayout(row);
    column->addWidget(line);
    pRow->setContentsMargins(0, -5, 0, -5);
    // One sheet on the row styles both children by object name, so its selectors must match the
    // names set above. strLabelFont replaces %1 as complete declarations, for example
    // "font-size:10px;".
    pRow->setStyleSheet(
        QStringLiteral("#ClickedLabel{background:transparent;border:0px;%1}"
                       "#CollectButton{background:transparent;border:0px;"
                       "background-image:url(:/Images/kvr_icon/sidecolumn/sc.png);}"
                       "#CollectButton:hover,#CollectButton:checked{"
                       "background-image:url(:/Images/kvr_icon/sidecolumn/ysc.png);}")
            .arg(strLabelFont));
    return parts;
}

} // namespace KVR
