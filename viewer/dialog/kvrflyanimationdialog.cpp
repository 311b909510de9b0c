/*
 * Lists the stored flight routes and passes them to and from the route editor. The constructor
 * loads the routes from their files into list rows, whose signals lead to SlotEditItem() and
 * SlotRemoveItem(). Creating or editing hides this dialog and opens a KVRFlyRouteDialog, whose
 * SignalReturnToFlyList brings the route back to SlotReturnToFlyList(). That slot saves the file
 * first and then updates or adds the row, so the list follows what is on disk.
 */
#include "dialog/kvrflyanimationdialog.h"

#include "dialog/kvrflyroutedialog.h"
#include "dialog/kvrprompt.h"
#include "tool/kvrflyrouteanimation.h"
#include "tool/kvrflyroutestore.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrflyrouteoutlinewidget.h"
#include "widget/kvrframe.h"
#include "widget/kvrhboxlayout.h"
#include "widget/kvrlabel.h"
#include "widget/kvrlistwidget.h"
#include "widget/kvrpushbutton.h"

#include <QDateTime>
#include <QFile>
#include <QVBoxLayout>

namespace KVR {

KVRFlyAnimationDialog::KVRFlyAnimationDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pParent(parent)
{
    RegisterFlyRouteMetaType();
    SetTitle(QStringLiteral("视点飞行"));
    setModal(false);
    setFixedSize(300, 230);

    m_pTitleCaption = new KVRLabel(QStringLiteral("<font color=#2E9DF4 size=14>创建您的飞行路径</font>"));
    m_pHintCaption = new KVRLabel(QStringLiteral("编辑飞行路径，您即可在zozo4中遨游"));
    m_pListWidget = new KVRListWidget;
    KVRCloudListWidget::ApplyListStyle(m_pListWidget);
    m_pListWidget->hide();
    m_pCreateButton = new KVRPushButton(QStringLiteral("创建飞行路径"));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(new KVRHBoxLayout(m_pTitleCaption, 0));
    layout->addLayout(new KVRHBoxLayout(m_pHintCaption, 0));
    layout->addWidget(m_pListWidget);
    layout->addStretch();
    layout->addWidget(new KVRFrame(QFrame::HLine));
    layout->addLayout(new KVRHBoxLayout(m_pCreateButton, 0, 1));
    AddContentLayout(layout);

    LoadStoredRoutes();
    connect(m_pCreateButton, &QPushButton::clicked, this, &KVRFlyAnimationDialog::SlotCreateFlyRoute);
}

// An index outside the list gives null, because QListWidget::item() returns null for it.
KVRFlyRouteOutlineWidget* KVRFlyAnimationDialog::GetRow(int i) const
{
    QListWidgetItem* item = m_pListWidget->item(i);
    return item ? qobject_cast<KVRFlyRouteOutlineWidget*>(m_pListWidget->itemWidget(item)) : nullptr;
}

bool KVRFlyAnimationDialog::BeforeClose()
{
    StopFlyRouteAnimations(GetScenePages(m_pEngine));
    emit SignalSetGUIEnabled(true);
    return true;
}

void KVRFlyAnimationDialog::LoadStoredRoutes()
{
    QList<FlyRouteFile> routes;
    QStringList suspects;
    LoadFlyRoutes(routes, &suspects);
    // The suspects matter only for routes that came back empty: one with view points gets a row
    // even if its path is listed there.
    for (const FlyRouteFile& route : routes) {
        if (!route.lstViewPoints.isEmpty())
            AddRow(route);
        else if (!suspects.contains(route.strFilePath))
            // A route saved without view points; a damaged or foreign file stays for the user.
            QFile::remove(route.strFilePath);
    }
    FitToRows();
}

void KVRFlyAnimationDialog::AddRow(const FlyRouteFile& stuFlyRouteFile)
{
    auto* row = new KVRFlyRouteOutlineWidget(this);
    auto* item = new QListWidgetItem;
    // The item has to be in the list before setItemWidget() can attach the row to it.
    m_pListWidget->addItem(item);
    row->SetEngineAndItem(m_pEngine, item);
    row->SetFlyRoute(stuFlyRouteFile);
    // The list does not measure the row widget, so the item needs a size of its own.
    item->setSizeHint(QSize(250, 35));
    m_pListWidget->setItemWidget(item, row);
    connect(row, &KVRFlyRouteOutlineWidget::SignalRemoveItem, this, &KVRFlyAnimationDialog::SlotRemoveItem);
    connect(row, &KVRFlyRouteOutlineWidget::SignalEditItem, this, &KVRFlyAnimationDialog::SlotEditItem);
    connect(row, &KVRFlyRouteOutlineWidget::SignalRecordUserOperation, this,
            &KVRFlyAnimationDialog::SignalRecordUserOperation);
    if (m_pListWidget->isHidden())
        m_pListWidget->show();
}

// Depends only on whether there are rows: an empty list shows the two captions at height 230, and
// one row or more hides them and gives the list height 400.
void KVRFlyAnimationDialog::FitToRows()
{
    const bool rows = m_pListWidget->count() > 0;
    m_pTitleCaption->setVisible(!rows);
    m_pHintCaption->setVisible(!rows);
    setFixedSize(300, rows ? 400 : 230);
}

void KVRFlyAnimationDialog::SlotCreateFlyRoute()
{
    StopFlyRouteAnimations(GetScenePages(m_pEngine));
    // Parented to m_pParent and not to this dialog, which hides below while the editor stays open.
    auto* editor = new KVRFlyRouteDialog(m_pParent);
    connect(editor, &KVRFlyRouteDialog::SignalReturnToFlyList, this, &KVRFlyAnimationDialog::SlotReturnToFlyList);
    // The null item stands for a route that has no row yet.
    editor->SetEngineAndItem(m_pEngine, nullptr);
    editor->move(pos());
    editor->show();
    hide();
    emit SignalRecordUserOperation(QStringLiteral("0229"), QString(), QString());
}

void KVRFlyAnimationDialog::SlotEditItem(QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile)
{
    auto* editor = new KVRFlyRouteDialog(m_pParent);
    connect(editor, &KVRFlyRouteDialog::SignalReturnToFlyList, this, &KVRFlyAnimationDialog::SlotReturnToFlyList);
    // The editor gets the item along with the route, since SlotReturnToFlyList() needs it to find
    // the row to update.
    editor->SetEngineAndItem(m_pEngine, pItem);
    editor->SetFlyRoute(stuFlyRouteFile);
    editor->show();
    editor->move(pos());
    hide();
}

void KVRFlyAnimationDialog::SlotReturnToFlyList(bool bCloseFlag, QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile)
{
    // With a false flag this dialog closes too, and the route handed over is not saved.
    if (!bCloseFlag) {
        close();
        return;
    }
    FlyRouteFile route = stuFlyRouteFile;
    // A route without a path gets one before saving, and the row then keeps it, so that a later
    // removal knows which file to delete.
    if (route.strFilePath.isEmpty())
        route.strFilePath = NewFlyRoutePath(route.strRouteName, QDateTime::currentDateTime());
    // Rows change only after a successful save; on failure an edited row keeps its old route.
    const bool saved = SaveFlyRoute(route);
    if (saved) {
        KVRFlyRouteOutlineWidget* row =
            pItem ? qobject_cast<KVRFlyRouteOutlineWidget*>(m_pListWidget->itemWidget(pItem)) : nullptr;
        if (row)
            row->SetFlyRoute(route);
        else
            AddRow(route);
    }
    // The dialog is back on screen before the failure message, which uses it as its parent.
    show();
    FitToRows();
    if (!saved)
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("飞行路径保存失败！"));
}

void KVRFlyAnimationDialog::SlotRemoveItem(QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile)
{
    if (pItem) {
        // The row is in the middle of emitting: removeItemWidget deletes it later.
        m_pListWidget->removeItemWidget(pItem);
        // takeItem() takes the item out of the list without deleting it, so the delete is needed.
        // It comes after removeItemWidget(), which still needs the item.
        delete m_pListWidget->takeItem(m_pListWidget->row(pItem));
    }
    if (!stuFlyRouteFile.strFilePath.isEmpty())
        QFile::remove(stuFlyRouteFile.strFilePath);
    // Removing a row changes the layout only when it was the last one, which takes the height from
    // 400 back to 230.
    if (m_pListWidget->count() == 0)
        FitToRows();
}

} // namespace KVR
