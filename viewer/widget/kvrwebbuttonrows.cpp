/*
 * Builds a ribbon tab's buttons from a table of rows and later resolves a clicked button against
 * the same table. The row's key becomes the button's object name, which finds the address, while
 * the button's text finds the usage code, so neither may be changed after the buttons are built.
 */
#include "widget/kvrwebbuttonrows.h"

#include "tool/kvrweblink.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrribbontabwidget.h"
#include "widget/kvrstyledribbonbutton.h"

namespace KVR {

QList<KVRRibbonButton*> AddWebButtonRows(KVRRibbonTabWidget* pTab, const KVRWebButtonRows& rows)
{
    QList<KVRRibbonButton*> buttons;
    KVRRibbonTabGroupWidget* group = nullptr;
    for (const KVRWebButtonRow& row : rows) {
        const QString title = QString::fromUtf8(row.group);
        // Only the group before is compared, so titles A, A, B, A give three groups, the last one
        // a second A.
        if (!group || group->GetTitle() != title) {
            group = new KVRRibbonTabGroupWidget(title);
            pTab->AddGroup(group);
        }
        KVRRibbonButton* button =
            CreateStyledRibbonButton(QString::fromUtf8(row.text), QString::fromUtf8(row.icon), QString::fromUtf8(row.toolTip),
                                     row.menuStyle ? KVRRibbonButtonStyle::Menu : KVRRibbonButtonStyle::Plain);
        if (*row.key)
            button->setObjectName(QString::fromUtf8(row.key));
        group->AddButton(button);
        buttons.append(button);
    }
    pTab->FinishGroups();
    return buttons;
}

QString OpenWebButtonPage(QList<KVRWebUrlItem>& list, const KVRWebButtonRows& rows, const KVRRibbonButton& button)
{
    if (list.isEmpty()) {
        KVROptionsConfigTool tool;
        tool.GetWebUrlConfig(list);
    }
    for (const KVRWebUrlItem& item : list) {
        if (item.Name == button.objectName()) {
            if (!item.URL.isEmpty())
                KVRWebLink::Open(item.URL);
            break;
        }
    }
    // The first row with the button's text wins, so two rows sharing a text would both report the
    // first one's code. The code is returned even when no page was opened.
    for (const KVRWebButtonRow& row : rows) {
        if (button.text() == QString::fromUtf8(row.text))
            return QString::fromLatin1(row.code);
    }
    return QString();
}

} // namespace KVR
