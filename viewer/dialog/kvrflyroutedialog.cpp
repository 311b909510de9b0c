/*
 * Builds a flight route as a list of view-point rows and hands it back as one FlyRouteFile.
 * SetEngineAndItem has to come before SetFlyRoute, because each loaded row is initialised with the
 * engine held at that moment. The rows are the working copy of the route: adding, previewing and
 * saving first save the rows still open, and the points are read back in list order. A preview
 * plays an animation page kept among the scene's pages, which SlotSave takes out before closing.
 * BeforeClose sends the result, with a flag that only SlotSave sets.
 */
#include "dialog/kvrflyroutedialog.h"

#include "tool/kvrflyrouteanimation.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrframe.h"
#include "widget/kvrhboxlayout.h"
#include "widget/kvrlabel.h"
#include "widget/kvrlistwidget.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtextedit.h"
#include "widget/kvrviewpointwidget.h"

#include "ekanimationpage.h"
#include "ekanimationpages.h"

#include <QScreen>
#include <QVBoxLayout>

namespace KVR {

namespace {

// A saved row is 35 high; an open one is 100 if it is the first point and 130 otherwise. The 600
// is the height of the whole dialog once it shows the list, not of a row.
const int kFoldedHeight = 35;
const int kFirstRowHeight = 100;
const int kRowHeight = 130;
const int kListHeight = 600;

} // namespace

KVRFlyRouteDialog::KVRFlyRouteDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pParent(parent)
{
    RegisterFlyRouteMetaType();
    SetTitle(QStringLiteral("飞行路径"));
    setModal(false);
    setFixedSize(300, 280);

    m_pNameEdit = new KVREnteredLineEdit(QStringLiteral("未命名的飞行路径"));
    m_pAddButton = new KVRPushButton(QStringLiteral("新增视点"));
    m_pPreviewButton = new KVRPushButton(QStringLiteral("预览"));
    m_pPreviewButton->setEnabled(false);
    m_pSaveButton = new KVRPushButton(QStringLiteral("保存"));
    m_pHelpText = new KVRTextEdit;
    m_pHelpText->setReadOnly(true);
    m_pHelpText->setStyleSheet(QStringLiteral(
        "QTextEdit{font-size:14px; font-weight:normal; font-family:'Microsoft YaHei';background:#ECECEC; "
        "border:0px solid #828790; color:#555555;}"));
    m_pHelpText->setFixedHeight(90);
    m_pHelpText->setHtml(QStringLiteral("<font color=#FF8C00>将zozo调整至您需要的位置与视角，点击\"新增视点\"按钮来添加飞行中的"
                                        "途径点，点击\"预览\"按钮即可沿您设置的途经点进行飞行演示</font>"));
    m_pListWidget = new KVRListWidget;
    KVRCloudListWidget::ApplyListStyle(m_pListWidget);
    m_pListWidget->hide();
    m_pEmptyLabel = new KVRLabel(QStringLiteral("您还未新增视点，无法预览"));
    m_pLastSeparator = new KVRFrame(QFrame::HLine);

    auto* nameRow = new KVRHBoxLayout(m_pNameEdit, 2, 1);
    KVRHBoxLayout::ClearMarginsAndSpacing(nameRow);
    auto* buttons = new QHBoxLayout;
    KVRHBoxLayout::ClearMarginsAndSpacing(buttons);
    buttons->addWidget(m_pAddButton);
    buttons->addStretch();
    buttons->addWidget(m_pPreviewButton);
    buttons->addStretch();
    buttons->addWidget(m_pSaveButton);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    layout->addWidget(new KVRFrame(QFrame::HLine));
    layout->addWidget(m_pHelpText);
    layout->addWidget(new KVRFrame(QFrame::HLine));
    layout->addWidget(m_pListWidget, 1);
    layout->addLayout(new KVRHBoxLayout(m_pEmptyLabel, 0));
    layout->addWidget(m_pLastSeparator);
    AddContentLayout(layout);

    m_pNameEdit->selectAll();
    m_pNameEdit->setFocus();

    connect(m_pAddButton, &QPushButton::clicked, this, &KVRFlyRouteDialog::SlotAddViewPoint);
    connect(m_pPreviewButton, &QPushButton::clicked, this, &KVRFlyRouteDialog::SlotPreview);
    connect(m_pSaveButton, &QPushButton::clicked, this, &KVRFlyRouteDialog::SlotSave);
}

void KVRFlyRouteDialog::SetEngineAndItem(KVREngine* pEngine, QListWidgetItem* pItem)
{
    m_pEngine = pEngine;
    m_pItem = pItem;
}

KVRViewPointWidget* KVRFlyRouteDialog::GetRow(int i) const
{
    QListWidgetItem* item = m_pListWidget->item(i);
    return item ? qobject_cast<KVRViewPointWidget*>(m_pListWidget->itemWidget(item)) : nullptr;
}

void KVRFlyRouteDialog::SetFlyRoute(const FlyRouteFile& stuFlyRouteFile)
{
    m_strFilePath = stuFlyRouteFile.strFilePath;
    m_pNameEdit->setText(stuFlyRouteFile.strRouteName);
    // A route without points stops here, so the dialog keeps its small size and the preview button
    // stays disabled.
    if (stuFlyRouteFile.lstViewPoints.isEmpty())
        return;
    ShowList();
    for (const FlyRouteViewPoint& point : stuFlyRouteFile.lstViewPoints) {
        auto* row = new KVRViewPointWidget(this);
        // Tested before AppendRow, because afterwards the count is at least 1 and no row would be
        // made the first point.
        if (m_pListWidget->count() == 0)
            row->MakeFirstPoint();
        auto* item = AppendRow(row, kFoldedHeight);
        // Init takes the list item, so it has to follow AppendRow. The name is empty here because
        // the stored point is set right after.
        row->Init(QString(), m_pEngine, item);
        row->SetViewPoint(point);
    }
}

bool KVRFlyRouteDialog::BeforeClose()
{
    FlyRouteFile route;
    route.strRouteName = m_pNameEdit->text();
    route.strFilePath = m_strFilePath;
    // Reads the rows as they stand and saves none of them; SlotSave has already done that on its
    // own way here.
    route.lstViewPoints = CollectViewPoints();
    emit SignalReturnToFlyList(m_bCloseFlag, m_pItem, route);
    return true;
}

void KVRFlyRouteDialog::ShowList()
{
    m_pEmptyLabel->hide();
    m_pLastSeparator->hide();
    // Grows and centres the dialog once: afterwards the height is 600 and later calls leave its
    // position alone. A 300 wide dialog with a 1920 wide parent and a 1080 high virtual desktop
    // moves to (810, 240).
    if (height() < kListHeight) {
        setFixedHeight(kListHeight);
        const int parentWidth = m_pParent ? m_pParent->width() : screen()->geometry().width();
        move((parentWidth - width()) / 2, (screen()->virtualGeometry().height() - height()) / 2);
    }
    if (m_pListWidget->isHidden())
        m_pListWidget->show();
    m_pPreviewButton->setEnabled(true);
}

void KVRFlyRouteDialog::CommitOpenEditors()
{
    for (int i = 0; i < m_pListWidget->count(); ++i) {
        KVRViewPointWidget* row = GetRow(i);
        if (row && !row->IsSaved())
            row->Save();
    }
}

QList<FlyRouteViewPoint> KVRFlyRouteDialog::CollectViewPoints() const
{
    QList<FlyRouteViewPoint> points;
    for (int i = 0; i < m_pListWidget->count(); ++i) {
        if (KVRViewPointWidget* row = GetRow(i))
            points.append(row->GetViewPoint());
    }
    return points;
}

QListWidgetItem* KVRFlyRouteDialog::AppendRow(KVRViewPointWidget* pRow, int nHeight)
{
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(250, nHeight));
    // The list owns the item from here on, and setItemWidget then gives it the row widget too. The
    // item must be in the list before a widget can be set on it.
    m_pListWidget->addItem(item);
    m_pListWidget->setItemWidget(item, pRow);
    connect(pRow, &KVRViewPointWidget::SignalResizeItemHeight, this, &KVRFlyRouteDialog::SlotResizeItemHeight);
    connect(pRow, &KVRViewPointWidget::SignalRemoveItem, this, &KVRFlyRouteDialog::SlotRemoveItem);
    return item;
}

void KVRFlyRouteDialog::SlotAddViewPoint()
{
    ShowList();
    // Runs before the new row exists, so the point being added is not saved at once with the
    // others.
    CommitOpenEditors();
    auto* row = new KVRViewPointWidget(this);
    const bool first = m_pListWidget->count() == 0;
    if (first)
        row->MakeFirstPoint();
    QListWidgetItem* item = AppendRow(row, first ? kFirstRowHeight : kRowHeight);
    // The number only counts up and removals do not lower it: add two points, remove one, add
    // another, and the new one is "视点3".
    row->Init(QStringLiteral("视点") + QString::number(m_nNextPointNumber++), m_pEngine, item);
    m_pListWidget->setCurrentItem(item);
}

void KVRFlyRouteDialog::SlotPreview()
{
    // The caption doubles as the playing state, so changing the button text means changing this
    // comparison as well. Stopping only pauses the page and keeps it for the next press.
    if (m_pPreviewButton->text() == QStringLiteral("停止")) {
        if (m_pPreviewPage)
            m_pPreviewPage->Pause();
        m_pPreviewButton->setText(QStringLiteral("预览"));
        return;
    }
    CommitOpenEditors();
    const QList<FlyRouteViewPoint> points = CollectViewPoints();
    EKC::EKAnimationPages* pages = GetScenePages(m_pEngine);
    if (!m_pPreviewPage) {
        if (!pages)
            return;
        // If no page can be built, the method returns with the caption still "预览" and other route
        // animations undisturbed. Those are stopped only once there is a page to add.
        m_pPreviewPage = BuildFlyRouteAnimationPage(points);
        if (!m_pPreviewPage)
            return;
        StopFlyRouteAnimations(pages);
        pages->Add(m_pPreviewPage);
    }
    m_pPreviewPage->Play();
    m_pPreviewButton->setText(QStringLiteral("停止"));
}

void KVRFlyRouteDialog::SlotSave()
{
    EKC::EKAnimationPages* pages = GetScenePages(m_pEngine);
    StopFlyRouteAnimations(pages);
    // Remove stops and deletes it.
    if (pages)
        pages->Remove(m_pPreviewPage);
    // Cleared because the page is gone; a pointer left here would dangle.
    m_pPreviewPage = nullptr;
    // Rows are saved and the flag is set before close(), since BeforeClose reads both while the
    // dialog closes.
    CommitOpenEditors();
    m_bCloseFlag = true;
    close();
}

void KVRFlyRouteDialog::SlotResizeItemHeight(QListWidgetItem* pItem, bool bSaveFlag)
{
    if (!pItem)
        return;
    const int height = bSaveFlag ? kFoldedHeight : (m_pListWidget->row(pItem) == 0 ? kFirstRowHeight : kRowHeight);
    pItem->setSizeHint(QSize(250, height));
}

void KVRFlyRouteDialog::SlotRemoveItem(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    // The row is in the middle of emitting: removeItemWidget deletes it later.
    m_pListWidget->removeItemWidget(pItem);
    const int row = m_pListWidget->row(pItem);
    // The second row takes over as first point while it is still at index 1, before takeItem
    // shifts the rows up.
    if (row == 0 && m_pListWidget->count() > 1) {
        if (KVRViewPointWidget* second = GetRow(1))
            second->MakeFirstPoint();
    }
    // takeItem hands ownership of the item back to the caller, so it has to be deleted here.
    delete m_pListWidget->takeItem(row);
}

} // namespace KVR
