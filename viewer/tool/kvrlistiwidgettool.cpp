/*
 * Turns cloud nodes into list rows and back into plot features. SetListContent picks an icon per
 * node and hands it, with a fixed size, to SetListItemInfo, which stores the node's data on the
 * item. GetFeatureFromItem rebuilds a node from those stored values, and GetDownloadFeatrueArray
 * runs both steps over a folder's children. The functions share no state, so what one step leaves
 * for the next travels on the item. Call InsertBackItem after SetListContent, whose clear would
 * delete the entry.
 */
#include "tool/kvrlistiwidgettool.h"

#include "tool/kvrclock.h"
#include "tool/kvrcloudplotdata.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrfiletool.h"
#include "widget/kvrcloudlistwidgetitem.h"

#include <QDebug>
#include <QListWidget>
#include <QPixmap>

#include <cmath>

namespace KVR {

// Estimates the height from the text length alone, taking 8 pixels a character. With 300 pixels
// and 60 characters, the text width is 200, a line holds 25 characters, 60 / 25 = 2.4 rounds to 2
// lines, and the row becomes 200 x 72.
QSize KVRListIWidgetTool::CalcItemSize(int nAvailableWidth, int nTextLength)
{
    const int nWidth = nAvailableWidth - 100;
    // Below 108 pixels not even one 8-pixel character fits: count one a line, never a negative width.
    const int nCharsPerLine = qMax(1, nWidth / 8);
    const int nLines = int(std::round(double(nTextLength) / nCharsPerLine));
    int nHeight;
    // Zero lines arise from an empty text and also from one shorter than half a line: 10
    // characters at 25 a line round to 0 and give the height 39.
    if (nLines < 1)
        nHeight = 24 * nLines + 39;
    else if (nLines < 3)
        nHeight = 24 * nLines + 24;
    else if (nLines < 15)
        nHeight = 16 * nLines + 46;
    else if (nLines < 50)
        nHeight = 16 * nLines + 56;
    else
        nHeight = 8 * nLines + 58;
    return QSize(qMax(0, nWidth), nHeight);
}

namespace {

// Shared by folder nodes and the back entry, so both look alike.
const char* const kFolderIcon = ":/Images/kvr_icon/cloud/main/wenjianjia.png";
// Selectable, editable and enabled; checkable items add user-checkable.
const Qt::ItemFlags kItemFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

bool IsFolder(int nNodeType)
{
    return nNodeType == KVRCloudLayerFolder || nNodeType == KVRCloudPlotFolder;
}

} // namespace

QString KVRListIWidgetTool::WithoutLastExtension(const QString& strName)
{
    const int nDot = strName.lastIndexOf(QLatin1Char('.'));
    return nDot < 0 ? strName : strName.left(nDot);
}

QString KVRListIWidgetTool::TimeStampedName(const QString& strName)
{
    // Stripping twice removes at most two extensions: a.b.kml.zip leaves a.b, and tree.zip leaves
    // tree because the second pass finds no dot. What was stripped is taken again from the
    // original name by length, so its spelling is kept.
    const QString strBase = WithoutLastExtension(WithoutLastExtension(strName));
    return QStringLiteral("%1_%2%3")
        .arg(strBase, CurrentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")), strName.mid(strBase.size()));
}

QString KVRListIWidgetTool::GetItemIconPath(const KVRResultData& node)
{
    switch (node.nodeType) {
    case KVRCloudLayerFolder:
    case KVRCloudPlotFolder:
        return QString::fromLatin1(kFolderIcon);
    case KVRCloudLayerFile: {
        // The last extension goes first, so roads.KML.zip is judged as roads.KML, and lower-casing
        // lets it match "kml". Any other inner suffix falls through to the general layer icon.
        const QString strSuffix = KVRFileTool::GetSuffix(WithoutLastExtension(node.nodeName)).toLower();
        if (strSuffix == QLatin1String("kml"))
            return QStringLiteral(":/Images/kvr_icon/cloud/main/kml.png");
        if (strSuffix == QLatin1String("shp"))
            return QStringLiteral(":/Images/kvr_icon/cloud/main/shp.png");
        if (strSuffix == QLatin1String("dwg") || strSuffix == QLatin1String("dxf"))
            return QStringLiteral(":/Images/kvr_icon/cloud/main/cad.png");
        return QStringLiteral(":/Images/kvr_icon/cloud/main/tuceng.png");
    }
    case KVRCloudPlot: {
        bool bNumber = false;
        // toInt yields 0 for a text that is no number, and 0 is a real feature type here; only the
        // flag tells the two apart.
        const int nFeatureType = node.featureType.toInt(&bNumber);
        if (!bNumber)
            return QString();
        if (nFeatureType == 0)
            return QStringLiteral(":/Images/kvr_icon/cloud/main/dian.png");
        if (nFeatureType == 1 || nFeatureType == 3)
            return QStringLiteral(":/Images/kvr_icon/cloud/main/xian.png");
        if (nFeatureType == 2)
            return QStringLiteral(":/Images/kvr_icon/cloud/main/mian.png");
        return QString();
    }
    default:
        return QString();
    }
}

// Every plot value stored here is read back by GetFeatureFromItem. A new plot field must be added
// in both places, or it is lost between the node and the feature.
void KVRListIWidgetTool::SetListItemInfo(KVRCloudListWidgetItem* pItem, const KVRListItemOption& option,
                                         const KVRResultData& node)
{
    if (!pItem)
        return;
    pItem->setIcon(option.strIconPath.isEmpty() ? QIcon() : QIcon(QPixmap(option.strIconPath)));
    // Folders get the kind 4, which lies outside the feature types 0 to 3 that GetItemIconPath
    // tells apart.
    pItem->SetDataKind(IsFolder(node.nodeType) ? 4 : node.featureType.toInt());
    pItem->SetFileName(node.nodeName);
    const bool bWholeName = node.nodeType == KVRCloudLayerFolder || node.nodeType == KVRCloudPlotFolder ||
                            node.nodeType == KVRCloudPlot;
    // Only the shown text is shortened. The full name was stored by SetFileName just before, and
    // GetFeatureFromItem reads that one, so editing the row's text is not its source for the name.
    pItem->setText(bWholeName ? node.nodeName : WithoutLastExtension(node.nodeName));
    pItem->SetNodeType(node.nodeType);
    pItem->altitudeMode = node.altitudeMode;
    pItem->remark = node.remark;
    pItem->featureName = node.featureName;
    pItem->featureText = node.featureText;
    pItem->fillColor = node.fillColor;
    pItem->font = node.font;
    pItem->fontSize = node.fontSize;
    pItem->iconScale = node.iconScale;
    pItem->iconUrl = node.iconUrl;
    pItem->lineType = node.lineType;
    pItem->lineWidth = node.lineWidth;
    pItem->outColor = node.outColor;
    pItem->points = node.points;
    pItem->textScale = node.textScale;
    pItem->SetNodeId(node.guid);
    pItem->SetDataInfo(node.parentGuid);
    if (option.bCheckable) {
        pItem->setFlags(kItemFlags | Qt::ItemIsUserCheckable);
        pItem->setCheckState(Qt::Checked);
    } else {
        // No check state is set in this branch: Qt draws a check box as soon as an item has one,
        // even when the user may not toggle it.
        pItem->setFlags(kItemFlags);
    }
    pItem->setSizeHint(QSize(option.nWidth, option.nHeight));
}

void KVRListIWidgetTool::SetListContent(QListWidget* pListWidget, const QList<KVRResultData>& nodes)
{
    if (!pListWidget)
        return;
    // Deletes the earlier items, so pointers to them must not be used after this call.
    pListWidget->clear();
    for (const KVRResultData& node : nodes) {
        KVRListItemOption option;
        option.strIconPath = GetItemIconPath(node);
        option.bCheckable = true;
        option.nWidth = 205;
        option.nHeight = 25;
        auto* pItem = new KVRCloudListWidgetItem;
        SetListItemInfo(pItem, option, node);
        // The list takes ownership of the item and deletes it on the next clear.
        pListWidget->addItem(pItem);
    }
}

void KVRListIWidgetTool::InsertBackItem(QListWidget* pListWidget)
{
    if (!pListWidget)
        return;
    auto* pItem = new KVRCloudListWidgetItem;
    pItem->setIcon(QIcon(QPixmap(QString::fromLatin1(kFolderIcon))));
    pItem->setText(QStringLiteral("返回上一级"));
    pItem->setFlags(kItemFlags);
    pItem->setSizeHint(QSize(205, 25));
    pListWidget->insertItem(0, pItem);
}

// Reverses SetListItemInfo for the values a feature needs; the parent's id is not carried over.
// The feature type returns as the text of the stored kind, so a folder item comes back with "4".
void KVRListIWidgetTool::GetFeatureFromItem(KVRCloudListWidgetItem* pItem, EKC::EKFeatureArray& features)
{
    if (!pItem)
        return;
    KVRResultData node;
    node.altitudeMode = pItem->altitudeMode;
    node.remark = pItem->remark;
    node.featureName = pItem->featureName;
    node.featureText = pItem->featureText;
    node.fillColor = pItem->fillColor;
    node.font = pItem->font;
    node.fontSize = pItem->fontSize;
    node.iconScale = pItem->iconScale;
    node.iconUrl = pItem->iconUrl;
    node.lineType = pItem->lineType;
    node.lineWidth = pItem->lineWidth;
    node.outColor = pItem->outColor;
    node.points = pItem->points;
    node.textScale = pItem->textScale;
    node.nodeName = pItem->GetFileName();
    node.guid = pItem->GetNodeId();
    node.nodeType = pItem->GetNodeType();
    node.featureType = QString::number(pItem->GetDataKind());
    AppendPlotFeature(node, pItem->GetDataKind(), features);
}

void KVRListIWidgetTool::GetDownloadFeatrueArray(KVRCloudServiceTool* pTool, KVRCloudListWidgetItem* pFolderItem,
                                                 EKC::EKFeatureArray& features)
{
    if (!pTool || !pFolderItem)
        return;
    QList<KVRResultData> nodes;
    if (!pTool->GetChildNode(pFolderItem->GetNodeId(), nodes)) {
        qDebug().noquote() << QStringLiteral("打开文件夹失败");
        return;
    }
    for (const KVRResultData& node : nodes) {
        // A temporary item that never enters a list and dies at the end of each pass. Going
        // through it gives downloaded plots the same conversion as listed ones; the default option
        // suffices because nothing is displayed. Subfolders are not descended into.
        KVRCloudListWidgetItem item;
        SetListItemInfo(&item, KVRListItemOption(), node);
        GetFeatureFromItem(&item, features);
    }
}

} // namespace KVR
