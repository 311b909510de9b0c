/*
 * Turns one OSG tile graph into a tree of EKFeaturePageLODNode by recursion. ReadNodeToPageLODNode
 * picks a reader by node kind; the group and paged-LOD readers call it again for their children,
 * and a geode ends the descent by handing its geometries to ReadGeometryToPageLODNode. The root is
 * passed down unchanged, because the readers take the model, origin and data path from it and
 * merge geode boxes into it. A per-thread depth counter lets the outermost call alone reset and
 * report the tile's counts.
 */
#include "ekpagelodconverter.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PagedLOD>

#include <cstring>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekmatrix4d.h"
#include "ekpagelodgeometry.h"
#include "ekpagelodgeoreference.h"
#include "ekpagelodmaterial.h"
#include "ekscenegraphstoredenums.h"
#include "ekstring.h"

namespace EKC {

namespace {

constexpr int kLoaded = EKFeaturePageLODNode::EKLS_LOADED;

// Nesting depth of ReadNodeToPageLODNode on this thread; tiles read on different threads keep
// separate depths.
thread_local int t_nWalkDepth = 0;

// The outermost call of a tile's walk starts and ends its counts.
class TileWalk
{
public:
    explicit TileWalk(const EKFeaturePageLODNode* root) : m_pRoot(root), m_bOutermost(t_nWalkDepth++ == 0)
    {
        if (!m_bOutermost)
            return;
        // The result is dropped on purpose: this clears what geometry read outside a walk may have
        // left on the thread, so the log covers this tile alone.
        TakeClampedIndexCount();
        ResetEmbeddedImageCount();
    }
    ~TileWalk()
    {
        // Runs at every level, before the early return, or the depth would never get back to 0 and
        // later tiles would not count as outermost.
        --t_nWalkDepth;
        if (!m_bOutermost)
            return;
        if (const uint32_t clamped = TakeClampedIndexCount())
            EKFile::WriteLogInfo("SceneGraphPlugin: %u indices past the vertex count of %s drawn as 0", clamped,
                                 m_pRoot->GetDataPath().Cstr());
    }
    // A copy would lower the depth a second time when destroyed.
    TileWalk(const TileWalk&) = delete;
    TileWalk& operator=(const TileWalk&) = delete;

private:
    const EKFeaturePageLODNode* m_pRoot;
    bool m_bOutermost;
};

// Links the child upward before it is walked: ReadPagedLOD asks for the target's parent and model,
// while ReadGroup adds the child to its parent only after the walk.
EKFeaturePageLODNode* NewChild(EKFeaturePageLODNode* target, EKFeaturePageLODNode* root)
{
    auto* child = new EKFeaturePageLODNode;
    child->SetFeaturePageLOD(root->GetFeaturePageLOD());
    child->SetParent(target);
    child->SetRoot(root);
    return child;
}

void ReadGroup(osg::Group* group, EKFeaturePageLODNode* target, EKFeaturePageLODNode* root, const EKMatrix4d& matrix,
               unsigned char flag)
{
    target->SetName(EKString(group->getName().c_str()));
    for (unsigned i = 0; i < group->getNumChildren(); ++i)
    {
        EKFeaturePageLODNode* child = NewChild(target, root);
        ReadNodeToPageLODNode(group->getChild(i), child, root, matrix, EKString(), flag);
        child->SetLoadStatus(kLoaded);
        target->AddChild(child);
    }
}

void ReadPagedLOD(osg::PagedLOD* lod, EKFeaturePageLODNode* target, EKFeaturePageLODNode* root,
                  const EKMatrix4d& matrix, unsigned char flag)
{
    target->SetName(EKString(lod->getName().c_str()));
    target->SetNodeType(EKFeaturePageLODNode::EKNT_PAGEDLOD);
    // Centre and radius come from the graph; the centre is moved to local coordinates when the
    // tile is geo-referenced, the radius is kept as it is.
    const osg::Vec3d centre = SelectionCentre(*lod);
    const double radius = lod->getRadius();
    EKVec3d c(centre.x(), centre.y(), centre.z());
    const EKPageLODGeoReference geo(root, flag);
    if (geo.IsActive())
        c = geo.ToLocal(c.x, c.y, c.z);

    EKFeaturePageLOD* model = root->GetFeaturePageLOD();
    EKVec3d rootCentre;
    double rootRadius = 0.0;
    root->GetBoundingSphere(rootCentre, rootRadius);
    // The model's box grows only while the root's radius is negative, and only for a LOD at the
    // root or directly below it. The radius is read before the target's sphere is set, since the
    // target may be the root itself. Centre (10, 20, 5) with radius 2 adds the box (8, 18, 3) to
    // (12, 22, 7); the root's origin is subtracted for the sphere but not for this box.
    if (model != nullptr && rootRadius < 0.0 && (target == root || target->GetParent() == root))
        model->UpdateBBox(c - EKVec3d(radius, radius, radius), c + EKVec3d(radius, radius, radius));
    target->SetBoundingSphere(c - root->GetOrg(), radius);
    target->SetRangeMode(StoredRangeMode(*lod));

    // Children of earlier groups walked into the same target keep their places.
    const size_t base = target->GetChildList().size();
    // One child per range, so range, file name and graph child with the same i meet at
    // children[base + i]. With two children already there and three ranges, file name 1 belongs to
    // child 3.
    for (unsigned i = 0; i < lod->getNumRanges(); ++i)
    {
        target->GetRangeList().Add(EKPoint2d(lod->getMinRange(i), lod->getMaxRange(i)));
        auto* child = new EKFeaturePageLODNode;
        child->SetFeaturePageLOD(target->GetFeaturePageLOD());
        target->AddChild(child);
    }
    const auto& children = target->GetChildList();
    for (unsigned i = 0; i < lod->getNumFileNames(); ++i)
    {
        const std::string& name = lod->getFileName(i);
        // An empty name leaves the child without a path; names beyond the number of ranges have no
        // child and are dropped.
        if (!name.empty() && base + i < children.size())
            children[base + i]->SetDataPath(ChildDataPath(root->GetDataPath(), EKString(lod->getDatabasePath().c_str()),
                                                          EKString(name.c_str())));
    }
    for (unsigned i = 0; i < lod->getNumChildren() && base + i < children.size(); ++i)
    {
        EKFeaturePageLODNode* child = children[base + i].get();
        ReadNodeToPageLODNode(lod->getChild(i), child, root, matrix, EKString(), flag);
        // Looks at elements held by the child itself; geometry that a nested Group put into
        // grandchildren does not count here.
        if (child->GetRenderElementList().GetCount() > 0)
        {
            if (EKFeaturePageLOD* own = target->GetFeaturePageLOD())
                own->AddNodeCount(1);
            child->SetLoadStatus(kLoaded);
        }
    }
}

void ReadGeode(osg::Geode* geode, EKFeaturePageLODNode* target, EKFeaturePageLODNode* root, const EKMatrix4d& matrix,
               unsigned char flag)
{
    for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
    {
        osg::Geometry* geometry = geode->getDrawable(i)->asGeometry();
        if (geometry == nullptr)
            continue;
        // The geometry reader looks at the geometry's own state set only, so the geode's is lent
        // to it. This changes the graph; a geometry with its own state set keeps that one, without
        // merging.
        if (geode->getStateSet() != nullptr && geometry->getStateSet() == nullptr)
            geometry->setStateSet(geode->getStateSet());
        ReadGeometryToPageLODNode(geometry, target, matrix, flag);
    }
    // Only the root's box collects the geode boxes, not those of the nodes between. When the
    // target is the root, its box was already widened directly.
    if (target != root && !target->GetBBox().IsEmpty())
    {
        EKBBox box = root->GetBBox();
        box.Merge(target->GetBBox());
        root->SetBBox(box);
    }
}

// The extension of a root's data path; of a web address, that of its "name=" value.
EKString RootExtension(const EKString& path)
{
    if (!IsWebDataPath(path))
        return EKFile::GetExt(path);
    const EKint u = path.Find("name=");
    if (u < 0)
        return EKFile::GetExt(path);
    // For a query ending in "name=top.zop&v=3" the value runs from after the "=" to the "&",
    // giving ".zop"; without an "&" it runs to the end.
    const EKint start = u + EKint(std::strlen("name="));
    const EKint v = path.Find('&', start);
    return EKFile::GetExt(path.Mid(start, v < 0 ? -1 : v - start));
}

} // namespace

void ReadNodeToPageLODNode(osg::Node* node, EKFeaturePageLODNode* target, EKFeaturePageLODNode* root,
                           const EKMatrix4d& matrix, const EKString&, unsigned char flag)
{
    if (node == nullptr || target == nullptr || root == nullptr)
        return;
    const TileWalk walk(root);
    // Geodes are tested first: where OSG derives Geode from Group, one would otherwise reach the
    // last branch and lose its drawables, which are neither geodes nor groups.
    if (osg::Geode* geode = node->asGeode())
    {
        ReadGeode(geode, target, root, matrix, flag);
        return;
    }
    osg::Group* group = node->asGroup();
    if (group == nullptr)
        return;
    // The exact class name decides, so a Group subclass such as MatrixTransform takes the last
    // branch and adds no node of its own.
    const std::string kind = node->className();
    auto* lod = kind == "PagedLOD" ? dynamic_cast<osg::PagedLOD*>(group) : nullptr;
    if (kind == "Group")
        ReadGroup(group, target, root, matrix, flag);
    else if (lod != nullptr)
        ReadPagedLOD(lod, target, root, matrix, flag);
    else
        for (unsigned i = 0; i < group->getNumChildren(); ++i)
            ReadNodeToPageLODNode(group->getChild(i), target, root, matrix, EKString(), flag);
}

bool IsWebDataPath(const EKString& path)
{
    const EKint n = path.GetLength();
    // The length test comes first so that the characters at 0 and 4 exist; the one at 5 needs its
    // own test.
    if (n < 5 || (path.GetAt(0) != 'h' && path.GetAt(0) != 'H'))
        return false;
    return path.GetAt(4) == ':' || (n >= 6 && path.GetAt(5) == ':');
}

EKString ChildDataPath(const EKString& rootPath, const EKString& databasePath, const EKString& fileName)
{
    const EKString folder = EKFile::GetDir(rootPath);
    const EKString base = databasePath.IsEmpty() ? folder : EKFile::GetAbsolutePath(folder, databasePath);
    const EKString ext = RootExtension(rootPath);
    // For other roots the child keeps its own extension; below a ".zop" root on disk, "a.osgb"
    // becomes "a.zop" in the same folder.
    if (ext.CompareNoCase(".zop") != 0)
        return EKFile::GetAbsolutePath(base, fileName);
    if (!IsWebDataPath(rootPath))
        return EKFile::ChangeExt(EKFile::GetAbsolutePath(base, fileName), ext);
    const EKint found = rootPath.Find("name=");
    const EKint u = found < 0 ? 0 : found;
    // The search starts at "name=" so that an "&" of an earlier parameter is not taken.
    // "name=top.zop&v=3" with child "a.osgb" becomes "name=a.zop&v=3"; the database folder plays
    // no part here.
    const EKint v = rootPath.Find('&', u);
    EKString path = rootPath.Left(u) + "name=" + EKFile::GetTitle(fileName) + ".zop";
    if (v >= 0)
        path += rootPath.Mid(v);
    return path;
}

} // namespace EKC
