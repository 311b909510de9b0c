#pragma once

#include "tool/kvrresultdata.h"

#include <QList>
#include <QSize>
#include <QString>

class QListWidget;

namespace EKC {
class EKFeatureArray;
}

namespace KVR {

class KVRCloudListWidgetItem;
class KVRCloudServiceTool;

// How SetListItemInfo presents an item.
struct KVRListItemOption
{
    QString strIconPath; // a resource path; empty gives no icon
    bool bCheckable = false;
    int nWidth = 0;
    int nHeight = 0;
};

// Helpers of the cloud lists; its size rule also serves the wrapped rows of the search results and routes.
class KVRListIWidgetTool
{
public:
    // Size of a row whose text of nTextLength characters wraps in nAvailableWidth pixels.
    static QSize CalcItemSize(int nAvailableWidth, int nTextLength);

    // The node's icon resource: by node type, a layer file's inner suffix or a plot's feature type; empty for none.
    static QString GetItemIconPath(const KVRResultData& node);
    // Fills the item from the node: texts, node data, plot texts, flags and size.
    static void SetListItemInfo(KVRCloudListWidgetItem* pItem, const KVRListItemOption& option, const KVRResultData& node);
    // Refills the list with checkable 205 x 25 items of the nodes.
    static void SetListContent(QListWidget* pListWidget, const QList<KVRResultData>& nodes);
    // Inserts the "返回上一级" entry at row 0.
    static void InsertBackItem(QListWidget* pListWidget);
    // Appends the feature of a plot item (nothing for other items); the caller holds its one reference.
    static void GetFeatureFromItem(KVRCloudListWidgetItem* pItem, EKC::EKFeatureArray& features);
    // Appends the features of the plots directly inside a plot folder; a failed listing appends nothing.
    static void GetDownloadFeatrueArray(KVRCloudServiceTool* pTool, KVRCloudListWidgetItem* pFolderItem,
                                        EKC::EKFeatureArray& features);

    // The name without its last extension (roads.kml.zip gives roads.kml; a name without "." stays whole).
    static QString WithoutLastExtension(const QString& strName);
    // The name of a renamed clash: the current time ("yyyyMMddhhmmss") inserted before the
    // name's last two extensions (roads.kml.zip gives roads_<time>.kml.zip, tree gives tree_<time>).
    static QString TimeStampedName(const QString& strName);
};

} // namespace KVR
