#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QTreeWidgetItem;

namespace EKC {
class EKFeature;
class EKFeatureArray;
class EKGeometry;
class EKLayer;
class EKString;
} // namespace EKC

namespace KVR {

class KVRQTreeWidgetItem;

// Makes scene tree items for layers, folders and features, picks their kinds and icons, and
// walks the tree. Holds no state; every owner makes its own.
class KVRTreeWidgetTool : public QObject
{
    Q_OBJECT

public:
    // Resource paths of the tree's icons.
    static const char* const FolderIconPath;
    static const char* const LayerIconPath;
    static const char* const TerrainIconPath;
    static const char* const MarkerIconPath;
    static const char* const LineIconPath;
    static const char* const PolygonIconPath;
    static const char* const ModelIconPath;
    static const char* const MultiGeometryIconPath;

    KVRTreeWidgetTool();
    ~KVRTreeWidgetTool() override;

    // A data size with 2 decimals in B, KB, MB or GB ("1.50 KB"), "/S" appended per second;
    // zero or less is "0.00 B".
    static QString SizeToText(qint64 bytes, bool perSecond);
    // The same for a fractional size; negative sizes are written as they are, in B.
    static QString SizeToTextEx(double bytes, bool perSecond);
    // The default sampling step of a profile, in metres, for a line of that length: -1 for no
    // length, then 10, 20, 50, 100, 500 up to 100, 1000, 5000, 10000, 100000 m (inclusive), else 1000.
    static int StepByLength(double length);

    // A new item with the text, the icon read from strIconPath and check state 2 or 0, inserted
    // as pParent's first child; the parent is expanded when it is in a tree widget. Owned by pParent.
    KVRQTreeWidgetItem* AddTreeItem(QTreeWidgetItem* pParent, const QString& strText, const QString& strIconPath,
        bool bChecked);
    KVRQTreeWidgetItem* AddTreeItemIcon(QTreeWidgetItem* pParent, const QString& strText, const QIcon& icon,
        bool bChecked);
    // The same inserted at nIndex (clamped to the children's range).
    KVRQTreeWidgetItem* AddTreeItemAt(QTreeWidgetItem* pParent, const QString& strText, int nIndex,
        const QIcon& icon, bool bChecked);

    // One item per feature or folder of the array, in array order, each on top of the earlier
    // ones; folders with their own elements below them when nFolderType is 1, skipped otherwise.
    // Null elements and features without geometry get no item. Under an unchecked parent the new
    // items are unchecked and their features hidden.
    void AddFeatureArrayToItem(QTreeWidgetItem* pParent, const EKC::EKFeatureArray& features, int nFolderType);

    // Kind and data of a layer item from the engine layer type; a feature layer's features are
    // added below it. Other layer types and a null layer leave the item as it is.
    void SetLayerItemType(EKC::EKLayer* pLayer, KVRQTreeWidgetItem* pItem);
    // Kind of a feature item from its geometry type. Normalises the geometry the first time it
    // is shown: a bare point becomes a marker with the default icon; marker, line and polygon
    // colours given as 0-255 become 0-1. Types without a kind leave the item's kind.
    void SetFeatureItemType(EKC::EKFeature* pFeature, KVRQTreeWidgetItem* pItem);

    // The icon of the geometry type; types without one leave icon unchanged.
    void SetGeometryIcon(const EKC::EKGeometry* pGeometry, QIcon& icon);
    // The icon of a feature kind a drawing gives; other kinds leave icon unchanged.
    void SetIconByType(int nKind, QIcon& icon);
    // Sets the item's kind when it is one a drawing gives (19, 25, 26, 27, 29).
    void SetDrawnItemType(int nKind, KVRQTreeWidgetItem* pItem);
    // The layer icon, whatever the name.
    void SetLayerIcon(const QString& strLayerName, QIcon& icon);

    // The layer of the nearest item of kind 10 or 12 from pItem up (pItem included); null when none.
    EKC::EKLayer* GetItemLayer(QTreeWidgetItem* pItem);
    // The parent's child after or before pItem; null past either end or for an item without parent.
    KVRQTreeWidgetItem* GetNextSibling(QTreeWidgetItem* pItem);
    KVRQTreeWidgetItem* GetPrevSibling(QTreeWidgetItem* pItem);
    // Deletes every child item of pItem (the engine objects stay).
    void ClearChildren(QTreeWidgetItem* pItem);

private:
    static KVRQTreeWidgetItem* NewItem(const QString& strText, const QIcon& icon, bool bChecked);
    // Inserts at nIndex (clamped) and expands the parent when it is in a tree widget.
    static void InsertItem(QTreeWidgetItem* pParent, KVRQTreeWidgetItem* pItem, int nIndex);
    // An item standing for a feature or folder of an array, not yet in a tree; not draggable.
    static KVRQTreeWidgetItem* NewObjectItem(EKC::EKFeature* pObject, const EKC::EKString& strName, const QIcon& icon,
        bool bChecked);
    // Expands the folders among items that hold children, and theirs below.
    static void ExpandFilledFolders(const QList<QTreeWidgetItem*>& items);
};

} // namespace KVR
