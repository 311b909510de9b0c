/*
 * Builds the items of the scene tree from engine layers, folders and features, and brings feature
 * geometry into a uniform shape on the way. SetLayerItemType marks a layer item and hands a
 * feature layer's content to AddFeatureArrayToItem, which recurses into folders and makes an item
 * for every feature that has geometry. SetFeatureItemType is more than a lookup: it can restyle or
 * replace the geometry, so the name and icon are taken before it runs. Items are tied to their
 * engine objects through SetData, and the icon cache is the only state the calls share.
 */
#include "tool/kvrtreewidgettool.h"

#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfile.h"
#include "ekgeometry.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklayer.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QHash>
#include <QTreeWidgetItem>

#include <memory>
#include <utility>

using namespace EKC;

namespace KVR {

namespace {

// Font size of a caption at text scale 1.
constexpr double kCaptionFontSize = 20.0;

// Engine strings are read in the system's 8-bit encoding, so the same bytes can give other text
// under another locale. The length is passed along, so the text is not cut by a search for a
// terminating zero.
QString FromLocal(const EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr(), text.GetLength());
}

// The kind of a feature item by geometry type; -1 for types without one.
int KindOfGeometryType(int nType)
{
    if (nType == 0)
        return KVRIK_FEATURE_FIRST;
    // Tested ahead of the ranges below, so this type keeps its own kind whatever its number is.
    if (nType == EKGeometry::GEO_MULTI)
        return KVRIK_MULTI_GEOMETRY;
    if (nType >= 200 && nType <= 203)
        return 20 + (nType - 200);
    if (nType >= 300 && nType <= 318)
        return KVRIK_POINT + (nType - 300);
    // The offset within the range is kept: 402 becomes 45 and 410 becomes 53. The next range
    // starts at 54, so a type added here beyond 410 would run into its kinds.
    if (nType >= 400 && nType <= 410)
        return 43 + (nType - 400);
    if (nType >= 500 && nType <= 521)
        return 54 + (nType - 500);
    // SetFeatureItemType takes a negative result as "leave the item's kind alone".
    return -1;
}

// Files give colours as 0-255 values as well as 0-1 ones; any of red, green, blue above 1 tells.
bool IsByteColor(const EKColor3& color)
{
    return color.r > 1.0f || color.g > 1.0f || color.b > 1.0f;
}

// A 0-255 component truncated; out-of-range and NaN values are held to 0..255.
int ByteComponent(float value)
{
    // Written as a negated test because each comparison with NaN is false: NaN ends here, as zero
    // and negative values do, and never reaches the cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    // The fraction is dropped, not rounded: 254.9 gives 254.
    return int(value);
}

// Meant for colours that IsByteColor accepted. Alpha takes the same path as the other three
// components, although the test does not look at it.
EKColor3 ByteColorToUnit(const EKColor3& color)
{
    EKColor3 unit;
    unit.SetValue4i(ByteComponent(color.r), ByteComponent(color.g), ByteComponent(color.b), ByteComponent(color.a));
    return unit;
}

// The caller takes the new style over; both callers pass it straight on to SetTextStyleDirectly.
EKTextStyle* NewCaptionStyle()
{
    auto* style = new EKTextStyle();
    style->SetFaceName("宋体");
    style->SetFontSize(kCaptionFontSize);
    style->SetScale(1.0f);
    return style;
}

// A bare point becomes a marker with the default icon, which the feature adopts.
void PointToMarker(EKFeature* pFeature, const EKGeometry* pPoint)
{
    // The smart pointer holds the marker until the feature takes it at the end. Everything needed
    // from pPoint must be read before that, because the last call puts the marker in the place of
    // the geometry pPoint stands for.
    auto marker = std::make_unique<EKGeoMarker>();
    marker->SetPosition(pPoint->GetPosition());
    marker->SetName(pPoint->GetName());
    // A point placed at an absolute or relative height stays there.
    marker->SetAltitudeMode(pPoint->GetAltitudeMode());
    auto* style = new EKMarkerStyle3D();
    style->SetIconPath(EKFile::GetAppPath() + "Resource/image/DefaultIcon.png");
    marker->SetStyleDirectly(style);
    pFeature->SetGeometryDirectly(marker.release());
}

// Tells three cases apart: a marker style is mended, a missing style is replaced by a new one with
// the default caption, and a style of another class is left as it is.
void NormaliseMarker(EKGeometry* pGeometry)
{
    auto* style = dynamic_cast<EKMarkerStyle3D*>(pGeometry->GetStyle());
    if (style) {
        // Makes sure there is a caption style, so the lines below can use it without a null test.
        if (!style->GetTextStyle())
            style->SetTextStyleDirectly(NewCaptionStyle());
        // The style is the geometry's own, so it is mended in place.
        EKTextStyle* text = style->GetTextStyle();
        if (text->GetScale() != 1.0f) {
            // The size follows the scale alone: files that scale captions give no usable size.
            text->SetFontSize(double(text->GetScale()) * kCaptionFontSize);
            // The scale is now part of the size: a scale of 1.5 gives size 30 and goes back to 1.
            // The reset also keeps a second pass from changing the size again.
            text->SetScale(1.0f);
        }
        if (IsByteColor(text->GetForeColor()))
            text->SetForeColor(ByteColorToUnit(text->GetForeColor()));
        if (IsByteColor(text->GetOutLineColor()))
            text->SetOutLineColor(ByteColorToUnit(text->GetOutLineColor()));
        auto* marker = dynamic_cast<EKGeoMarker*>(pGeometry);
        // A marker without caption text of its own shows its name; text that is already there is
        // kept.
        if (marker && marker->GetText().IsEmpty())
            marker->SetText(pGeometry->GetName());
    } else if (!pGeometry->GetStyle()) {
        auto newStyle = std::make_unique<EKMarkerStyle3D>();
        newStyle->SetTextStyleDirectly(NewCaptionStyle());
        pGeometry->SetStyleDirectly(newStyle.release());
    }
}

// A colour that is already in 0-1 leaves the style untouched, so showing the same line again
// changes nothing.
void NormaliseLine(EKGeometry* pGeometry)
{
    auto* style = dynamic_cast<EKSimpleLineStyle3D*>(pGeometry->GetStyle());
    if (style && IsByteColor(style->GetLineColor())) {
        style->SetLineColor(ByteColorToUnit(style->GetLineColor()));
        pGeometry->SetStyleCopy(style);
    }
}

void NormalisePolygon(EKGeometry* pGeometry)
{
    auto* style = dynamic_cast<EKSimplePolygonStyle3D*>(pGeometry->GetStyle());
    if (!style || !IsByteColor(style->GetFillColor()))
        return;
    style->SetFillColor(ByteColorToUnit(style->GetFillColor()));
    // The outline is finished and put back into the style before the style goes to the geometry,
    // so the one copy at the end carries both colours.
    auto* outline = dynamic_cast<EKSimpleLineStyle3D*>(style->GetOutlineStyle());
    if (outline && IsByteColor(outline->GetLineColor())) {
        outline->SetLineColor(ByteColorToUnit(outline->GetLineColor()));
        style->SetOutlineStyleCopy(outline);
    }
    pGeometry->SetStyleCopy(style);
}

// The icon of a resource path, read once: reading the picture for every item costs more than
// the item. Kept to the end of the process, past the application object that icons need.
QIcon TreeIcon(const char* pszPath)
{
    // The key is the address of the path, not its characters. Callers must therefore pass pointers
    // that last as long as the process, such as the path constants of the class; a temporary
    // buffer would leave a dead key behind, and an equal text at another address gets its own
    // entry.
    static auto* icons = new QHash<const char*, QIcon>();
    auto it = icons->constFind(pszPath);
    if (it == icons->constEnd())
        it = icons->insert(pszPath, QIcon(QString::fromLatin1(pszPath)));
    return *it;
}

// A parent showing a cleared box; one without a check box does not hide what goes below it.
bool IsUnchecked(const QTreeWidgetItem* pItem)
{
    // A partly checked box counts as shown, since only the cleared state gives true.
    const QVariant state = pItem->data(0, Qt::CheckStateRole);
    return state.isValid() && state.toInt() == Qt::Unchecked;
}

} // namespace

// These pointers also serve as the keys of TreeIcon's cache, so pass the constants themselves and
// not copies of their text.
const char* const KVRTreeWidgetTool::FolderIconPath = ":Images/kvr_icon/sidecolumn/wjjl.png";
const char* const KVRTreeWidgetTool::LayerIconPath = ":Images/kvr_icon/sidecolumn/bdsjl.png";
const char* const KVRTreeWidgetTool::TerrainIconPath = ":Images/kvr_icon/sidecolumn/dxl.png";
const char* const KVRTreeWidgetTool::MarkerIconPath = ":Images/kvr_icon/sidecolumn/dsjl.png";
const char* const KVRTreeWidgetTool::LineIconPath = ":Images/kvr_icon/sidecolumn/xsjl.png";
const char* const KVRTreeWidgetTool::PolygonIconPath = ":Images/kvr_icon/sidecolumn/msjl.png";
const char* const KVRTreeWidgetTool::ModelIconPath = ":Images/kvr_icon/sidecolumn/mxsjl.png";
const char* const KVRTreeWidgetTool::MultiGeometryIconPath = ":Images/kvr_icon/sidecolumn/musjl.png";

KVRTreeWidgetTool::KVRTreeWidgetTool() = default;

QString KVRTreeWidgetTool::SizeToText(qint64 bytes, bool perSecond)
{
    return SizeToTextEx(bytes > 0 ? (double)bytes : 0.0, perSecond);
}

int KVRTreeWidgetTool::StepByLength(double length)
{
    if (length <= 0.0)
        return -1;
    // Bounds must stay in rising order, since the first one that holds the length wins: 1000 gives
    // 20, while 1000.5 gives 50.
    const std::pair<double, int> steps[] = {{100.0, 10}, {1000.0, 20}, {5000.0, 50}, {10000.0, 100}, {100000.0, 500}};
    for (const auto& step : steps)
        if (length <= step.first)
            return step.second;
    return 1000;
}

// The unit is picked before rounding, so a size just under a limit keeps the smaller unit: 1048575
// bytes become "1024.00 KB". GB is the largest unit, so 2048 GB stays in GB.
QString KVRTreeWidgetTool::SizeToTextEx(double bytes, bool perSecond)
{
    static const double kKB = 1024.0;
    static const double kMB = kKB * 1024.0;
    static const double kGB = kMB * 1024.0;
    double number = bytes;
    QString unit = "B";
    if (bytes >= kGB) {
        number = bytes / kGB;
        unit = "GB";
    } else if (bytes >= kMB) {
        number = bytes / kMB;
        unit = "MB";
    } else if (bytes >= kKB) {
        number = bytes / kKB;
        unit = "KB";
    }
    if (perSecond)
        unit += "/S";
    return QString("%1 %2").arg(QString::number(number, 'f', 2), unit);
}

KVRTreeWidgetTool::~KVRTreeWidgetTool() = default;

KVRQTreeWidgetItem* KVRTreeWidgetTool::AddTreeItem(QTreeWidgetItem* pParent, const QString& strText,
    const QString& strIconPath, bool bChecked)
{
    // The icon is read anew on each call: the path is the caller's string, which cannot be a key
    // for TreeIcon.
    return AddTreeItemAt(pParent, strText, 0, QIcon(strIconPath), bChecked);
}

KVRQTreeWidgetItem* KVRTreeWidgetTool::AddTreeItemIcon(QTreeWidgetItem* pParent, const QString& strText,
    const QIcon& icon, bool bChecked)
{
    return AddTreeItemAt(pParent, strText, 0, icon, bChecked);
}

KVRQTreeWidgetItem* KVRTreeWidgetTool::AddTreeItemAt(QTreeWidgetItem* pParent, const QString& strText, int nIndex,
    const QIcon& icon, bool bChecked)
{
    // No item is made without a parent, as nothing would own it. Callers must be ready for null.
    if (!pParent)
        return nullptr;
    KVRQTreeWidgetItem* item = NewItem(strText, icon, bChecked);
    InsertItem(pParent, item, nIndex);
    return item;
}

void KVRTreeWidgetTool::AddFeatureArrayToItem(QTreeWidgetItem* pParent, const EKFeatureArray& features,
    int nFolderType)
{
    if (!pParent)
        return;
    // Read once, before the insertion. Folder items get the same state as their own box, so the
    // recursion carries a cleared parent down to every level.
    const bool bParentUnchecked = IsUnchecked(pParent);
    // Each item goes first, before those of the features ahead of it. The items are made apart
    // and join the parent at once: a shown parent reports every insertion to its view.
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < features.GetSize(); ++i) {
        EKFeature* feature = features[i];
        if (!feature)
            continue;
        if (feature->GetType() == EKFeature::TYPE_FOLDER) {
            auto* folder = dynamic_cast<EKFeatureFolder*>(feature);
            // A folder that is passed over takes its whole content with it; its features are not
            // lifted to the parent.
            if (nFolderType != 1 || !folder)
                continue;
            KVRQTreeWidgetItem* item =
                NewObjectItem(folder, folder->GetName(), TreeIcon(FolderIconPath), !bParentUnchecked);
            item->SetType(KVRIK_FOLDER);
            EKFeatureArray children;
            folder->GetFeatureArray(children);
            // The folder item is in no tree yet, so this call does not expand it. That is left to
            // ExpandFilledFolders once the items have joined the parent.
            AddFeatureArrayToItem(item, children, nFolderType);
            // Prepending turns the order round: features A, B, C end up as C, B, A from the top.
            items.prepend(item);
            continue;
        }
        EKGeometry* geometry = feature->GetGeometry();
        if (!geometry)
            continue;
        QIcon icon;
        SetGeometryIcon(geometry, icon);
        // KML keeps a placemark's name on the feature; other readers name the geometry.
        const EKString& name = geometry->GetName().IsEmpty() ? feature->GetName() : geometry->GetName();
        // The box is checked only when the feature is visible and the parent is not cleared, so a
        // visible feature under a cleared parent starts cleared.
        KVRQTreeWidgetItem* item = NewObjectItem(feature, name, icon, feature->IsVisible() && !bParentUnchecked);
        // Must come after the name has been used: this call can replace a bare point, and name may
        // refer into the old geometry.
        SetFeatureItemType(feature, item);
        items.prepend(item);
    }
    // With nothing to add, the parent's expanded state stays as it was.
    if (items.isEmpty())
        return;
    // The new items go above the children the parent already has and push them down.
    pParent->insertChildren(0, items);
    // A parent in a tree opens on what it was given, as do the folders given their contents.
    if (pParent->treeWidget()) {
        pParent->setExpanded(true);
        ExpandFilledFolders(items);
    }
}

void KVRTreeWidgetTool::ExpandFilledFolders(const QList<QTreeWidgetItem*>& items)
{
    for (QTreeWidgetItem* item : items) {
        // The cast is unchecked. It holds because the list comes from AddFeatureArrayToItem and
        // the children of its folders were made by the same method.
        auto* kvrItem = static_cast<KVRQTreeWidgetItem*>(item);
        if (kvrItem->GetType() != KVRIK_FOLDER || item->childCount() == 0)
            continue;
        // Expansion is kept by the view, so it takes effect only now that the item belongs to a
        // tree.
        item->setExpanded(true);
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < item->childCount(); ++i)
            children << item->child(i);
        ExpandFilledFolders(children);
    }
}

// The item has no parent yet; the caller owns it until it is inserted.
KVRQTreeWidgetItem* KVRTreeWidgetTool::NewItem(const QString& strText, const QIcon& icon, bool bChecked)
{
    auto* item = new KVRQTreeWidgetItem();
    item->setIcon(0, icon);
    item->setText(0, strText);
    item->SetCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
    return item;
}

KVRQTreeWidgetItem* KVRTreeWidgetTool::NewObjectItem(EKFeature* pObject, const EKString& strName, const QIcon& icon,
    bool bChecked)
{
    KVRQTreeWidgetItem* item = NewItem(FromLocal(strName), icon, bChecked);
    item->SetData(pObject);
    item->SetDragEnabled(false);
    item->SetDropEnabled(false);
    return item;
}

void KVRTreeWidgetTool::InsertItem(QTreeWidgetItem* pParent, KVRQTreeWidgetItem* pItem, int nIndex)
{
    // Qt ignores (and leaks) a child inserted past either end.
    pParent->insertChild(qBound(0, nIndex, pParent->childCount()), pItem);
    if (pParent->treeWidget())
        pParent->setExpanded(true);
}

// Kind and data are set together, which GetItemLayer relies on when it casts the data back to a
// layer. Nothing here clears old children, so a second call for the same feature layer adds its
// features again; use ClearChildren first.
void KVRTreeWidgetTool::SetLayerItemType(EKLayer* pLayer, KVRQTreeWidgetItem* pItem)
{
    if (!pLayer || !pItem)
        return;
    const int nLayerType = pLayer->GetType();
    int nKind;
    switch (nLayerType) {
    case EKLayer::EKLT_IMAGE:
        nKind = KVRIK_IMAGE_LAYER;
        break;
    case EKLayer::EKLT_FEATURE:
        nKind = KVRIK_FEATURE_LAYER;
        break;
    case EKLayer::EKLT_FEATURE_CACHE:
        nKind = KVRIK_FEATURE_CACHE_LAYER;
        break;
    case EKLayer::EKLT_PAGELOD:
        nKind = KVRIK_MODEL_LAYER;
        break;
    case EKLayer::EKLT_POINTCLOUD:
        nKind = KVRIK_POINTCLOUD_LAYER;
        break;
    default:
        return;
    }
    pItem->SetType(nKind);
    pItem->SetData(pLayer);
    // Of the types above, only this one has its features listed; a feature cache layer gets its
    // kind and data and no children.
    if (nLayerType != EKLayer::EKLT_FEATURE)
        return;
    EKFeatureArray features;
    pLayer->GetAllFeature(features, false);
    AddFeatureArrayToItem(pItem, features, 1);
    // AddFeatureArrayToItem opens a parent that is in a tree, so the layer is closed again here.
    // Its folders keep their expanded state and show it when the user opens the layer.
    if (pItem->childCount() > 0)
        pItem->setExpanded(false);
}

void KVRTreeWidgetTool::SetFeatureItemType(EKFeature* pFeature, KVRQTreeWidgetItem* pItem)
{
    if (!pFeature || !pItem)
        return;
    EKGeometry* geometry = pFeature->GetGeometry();
    if (!geometry)
        return;
    // Kept in a local because the switch may replace the geometry; the kind is that of the type
    // found on entry.
    const int nType = geometry->GetType();
    switch (nType) {
    case EKGeometry::GEO_POINT:
        PointToMarker(pFeature, geometry);
        break;
    case EKGeometry::GEO_MARKER:
        NormaliseMarker(geometry);
        break;
    case EKGeometry::GEO_POLYLINE:
        NormaliseLine(geometry);
        break;
    case EKGeometry::GEO_POLYGON:
        NormalisePolygon(geometry);
        break;
    default:
        break;
    }
    const int nKind = KindOfGeometryType(nType);
    if (nKind >= 0)
        pItem->SetType(nKind);
}

void KVRTreeWidgetTool::SetGeometryIcon(const EKGeometry* pGeometry, QIcon& icon)
{
    if (!pGeometry)
        return;
    switch (pGeometry->GetType()) {
    case EKGeometry::GEO_POLYLINE:
        icon = TreeIcon(LineIconPath);
        break;
    case EKGeometry::GEO_MARKER:
        icon = TreeIcon(MarkerIconPath);
        break;
    case EKGeometry::GEO_POLYGON:
    // This type shares the polygon icon but has a kind of its own: KindOfGeometryType gives 43 + 5
    // = 48.
    case 405:
        icon = TreeIcon(PolygonIconPath);
        break;
    case EKGeometry::GEO_MODEL:
        icon = TreeIcon(ModelIconPath);
        break;
    case EKGeometry::GEO_MULTI:
        icon = TreeIcon(MultiGeometryIconPath);
        break;
    default:
        break;
    }
}

void KVRTreeWidgetTool::SetIconByType(int nKind, QIcon& icon)
{
    switch (nKind) {
    case KVRIK_MULTI_GEOMETRY:
        icon = TreeIcon(MultiGeometryIconPath);
        break;
    case KVRIK_MARKER:
        icon = TreeIcon(MarkerIconPath);
        break;
    case KVRIK_POLYLINE:
        icon = TreeIcon(LineIconPath);
        break;
    case KVRIK_POLYGON:
        icon = TreeIcon(PolygonIconPath);
        break;
    case KVRIK_MODEL:
        icon = TreeIcon(ModelIconPath);
        break;
    default:
        break;
    }
}

void KVRTreeWidgetTool::SetDrawnItemType(int nKind, KVRQTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // The same five kinds as in SetIconByType. Keep both lists in step, or a drawn item gets an
    // icon without its kind or the reverse.
    switch (nKind) {
    case KVRIK_MULTI_GEOMETRY:
    case KVRIK_MARKER:
    case KVRIK_POLYLINE:
    case KVRIK_POLYGON:
    case KVRIK_MODEL:
        pItem->SetType(nKind);
        break;
    default:
        break;
    }
}

void KVRTreeWidgetTool::SetLayerIcon(const QString& strLayerName, QIcon& icon)
{
    Q_UNUSED(strLayerName);
    icon = TreeIcon(LayerIconPath);
}

EKLayer* KVRTreeWidgetTool::GetItemLayer(QTreeWidgetItem* pItem)
{
    // The walk starts at the item itself and ends after the top-level item, whose parent() is
    // null.
    for (QTreeWidgetItem* item = pItem; item; item = item->parent()) {
        auto* kvrItem = dynamic_cast<KVRQTreeWidgetItem*>(item);
        // The cast to a layer has no run-time check, so an item of an owner kind must carry a
        // layer as its data.
        if (kvrItem && IsFeatureOwnerItemKind(kvrItem->GetType()))
            return static_cast<EKLayer*>(kvrItem->GetData());
    }
    return nullptr;
}

KVRQTreeWidgetItem* KVRTreeWidgetTool::GetNextSibling(QTreeWidgetItem* pItem)
{
    // Qt gives top-level items no parent(), so they have no siblings here even when the tree shows
    // neighbours.
    QTreeWidgetItem* parent = pItem ? pItem->parent() : nullptr;
    if (!parent)
        return nullptr;
    // No bounds test is needed: child() returns null past the last index, and the cast passes null
    // on.
    return dynamic_cast<KVRQTreeWidgetItem*>(parent->child(parent->indexOfChild(pItem) + 1));
}

KVRQTreeWidgetItem* KVRTreeWidgetTool::GetPrevSibling(QTreeWidgetItem* pItem)
{
    QTreeWidgetItem* parent = pItem ? pItem->parent() : nullptr;
    if (!parent)
        return nullptr;
    const int nIndex = parent->indexOfChild(pItem);
    return nIndex > 0 ? dynamic_cast<KVRQTreeWidgetItem*>(parent->child(nIndex - 1)) : nullptr;
}

void KVRTreeWidgetTool::ClearChildren(QTreeWidgetItem* pItem)
{
    // Detaching the children first means that no item has to take itself out of a list that is
    // being walked. Deleting an item also deletes everything below it, so pointers kept to those
    // items are dead afterwards.
    if (pItem)
        qDeleteAll(pItem->takeChildren());
}

} // namespace KVR
