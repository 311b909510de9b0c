/*
 * Fills a checkable tree with local data and hands the ticked entries on by signal. SetDataType()
 * chooses between layers and plots, and SetSceneDataTreeWidget() then lists the matching entries
 * of the scene tree; a later change of type relabels the dialog but does not refill the list. The
 * items carry pointers to the scene's layers or features, which the upload slot casts back
 * according to the current type, so type and list must belong together.
 */
#include "dialog/kvrselectuploaddatadialog.h"

#include "tool/kvrfiletool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrexptreewidget.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "eklayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

const int kModelGeometry = 305;

} // namespace

KVRSelectUploadDataDialog::KVRSelectUploadDataDialog(QWidget* parent)
    : KVRTitleBandDialog(parent)
    , m_pTreeWidgetTool(std::make_unique<KVRTreeWidgetTool>())
{
    InitUI();
    connect(m_pUploadButton, &QPushButton::released, this, &KVRSelectUploadDataDialog::SlotSynchronizeCloudData);
}

// Defined here, where KVRTreeWidgetTool is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
KVRSelectUploadDataDialog::~KVRSelectUploadDataDialog() = default;

void KVRSelectUploadDataDialog::InitUI()
{
    QHBoxLayout* pTitleRow = MakeTitleRow(QString(), &m_pTitleLabel);

    m_pTreeWidget = new KVRExpTreeWidget(this);
    m_pTreeWidget->setHeaderHidden(true);
    m_pRootItem = new KVRQTreeWidgetItem();
    m_pRootItem->SetRenamable(false);
    m_pRootItem->SetDeletable(false);
    m_pRootItem->SetCheckState(0, Qt::Checked);
    m_pRootItem->setIcon(0, QIcon(QStringLiteral(":/Images/kvr_icon/sidecolumn/ydsjl.png")));
    m_pTreeWidget->addTopLevelItem(m_pRootItem);
    auto* pMiddle = new QVBoxLayout;
    pMiddle->addWidget(m_pTreeWidget);
    m_pUploadButton = LayOutFolderChoice(pTitleRow, pMiddle, QStringLiteral("上传"));
    // Sets the texts for the default type, which needs the title label and the root item made
    // above.
    SetDataType(m_nDataType);
}

void KVRSelectUploadDataDialog::SetDataType(int nDataType)
{
    m_nDataType = nDataType;
    m_pTitleLabel->setText(IsLayerList() ? QStringLiteral("请选择数据图层") : QStringLiteral("请选择本地标绘"));
    m_pRootItem->setText(0, IsLayerList() ? QStringLiteral("本地矢量图层") : QStringLiteral("本地标绘数据"));
}

void KVRSelectUploadDataDialog::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pSceneDataTree)
{
    m_pSceneDataTree = pSceneDataTree;
    InitContent();
}

void KVRSelectUploadDataDialog::InitContent()
{
    // Cleared first, so setting the tree again does not double the entries, and setting null
    // leaves an empty list.
    m_pTreeWidgetTool->ClearChildren(m_pRootItem);
    if (!m_pSceneDataTree)
        return;
    if (IsLayerList()) {
        QTreeWidgetItem* pLayerRoot = m_pSceneDataTree->GetLayerRootItem();
        for (int i = 0; pLayerRoot && i < pLayerRoot->childCount(); ++i) {
            auto* pSceneItem = dynamic_cast<KVRQTreeWidgetItem*>(pLayerRoot->child(i));
            auto* pLayer = pSceneItem ? static_cast<EKLayer*>(pSceneItem->GetData()) : nullptr;
            // The kind is checked before the layer pointer is used, because the data of an item of
            // another kind need not be a layer.
            if (!pLayer || !IsLayerItemKind(pSceneItem->GetType()))
                continue;
            const EKC::EKString& strName = pLayer->GetName();
            // The layer's name serves as its path here; network sources and files that are not
            // vector data are skipped.
            if (KVRFileTool::IsNetworkPath(strName) ||
                !KVRFileTool::IsVectorFile(QString::fromLocal8Bit(strName.Cstr())))
                continue;
            KVRQTreeWidgetItem* pItem = m_pTreeWidgetTool->AddTreeItem(
                m_pRootItem, pSceneItem->text(0), QStringLiteral(":/Images/kvr_icon/sidecolumn/bdsjl.png"), true);
            pItem->SetType(pSceneItem->GetType());
            pItem->SetData(pLayer);
            pItem->SetDragEnabled(false);
            pItem->SetDropEnabled(false);
        }
        return;
    }
    EKLayer* pMyPlaces = m_pSceneDataTree->GetMyPlaceLayer();
    if (!pMyPlaces)
        return;
    EKC::EKFeatureArray all;
    pMyPlaces->GetAllFeature(all, false);
    // My places keeps its plots in one root folder (the document): its elements are the top level.
    if (all.GetSize() == 1 && all[0] && all[0]->GetType() == EKC::EKFeature::TYPE_FOLDER) {
        // The folder's contents replace it: a folder holding three points and a subfolder yields
        // four elements, of which the loop below keeps the three points. If the cast fails, the
        // list stays empty.
        const auto* pRootFolder = dynamic_cast<const EKC::EKFeatureFolder*>(all[0]);
        all = EKC::EKFeatureArray();
        if (pRootFolder)
            pRootFolder->GetFeatureArray(all);
    }
    EKC::EKFeatureArray plots;
    for (int i = 0; i < int(all.GetSize()); ++i) {
        EKC::EKFeature* pFeature = all[i];
        if (!pFeature || pFeature->GetType() == EKC::EKFeature::TYPE_FOLDER)
            continue;
        // A feature without geometry passes, since only the model type is turned away.
        const EKC::EKGeometry* pGeometry = pFeature->GetGeometry();
        if (pGeometry && pGeometry->GetType() == kModelGeometry)
            continue;
        plots.Add(pFeature);
    }
    m_pTreeWidgetTool->AddFeatureArrayToItem(m_pRootItem, plots, 0);
}

void KVRSelectUploadDataDialog::SlotSynchronizeCloudData()
{
    if (IsLayerList()) {
        QStringList listPaths;
        // Only direct children of the root are read; the root's own check state is not consulted.
        for (int i = 0; i < m_pRootItem->childCount(); ++i) {
            auto* pItem = dynamic_cast<KVRQTreeWidgetItem*>(m_pRootItem->child(i));
            if (pItem && pItem->checkState(0) == Qt::Checked && pItem->GetData())
                listPaths << QString::fromLocal8Bit(static_cast<EKLayer*>(pItem->GetData())->GetName().Cstr());
        }
        // With nothing ticked no signal goes out, and the dialog still closes.
        if (!listPaths.isEmpty())
            emit SignalUploadedLayerPath(listPaths, QString());
    } else {
        EKC::EKFeatureArray features;
        for (int i = 0; i < m_pRootItem->childCount(); ++i) {
            auto* pItem = dynamic_cast<KVRQTreeWidgetItem*>(m_pRootItem->child(i));
            if (pItem && pItem->checkState(0) == Qt::Checked && pItem->GetData())
                features.Add(static_cast<EKC::EKFeature*>(pItem->GetData()));
        }
        if (features.GetSize() > 0)
            emit SignalUploadedFeature(features, QString());
    }
    close();
}

} // namespace KVR
