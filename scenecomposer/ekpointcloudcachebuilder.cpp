/*
 * Turns a folder of point clouds into paged tiles. For each model Build writes a chain of thinned
 * tiles that link to finer ones, a third tile that links to four quadrants, and the quadrants with
 * all points; a root tile then links the models. The tile savers share the writer in m_pPlugin,
 * which is set only while Build runs. The description comes last because it holds m_origin, which
 * may be taken from a model.
 */
#include "ekpointcloudcachebuilder.h"

#include <memory>

#include "ekfeaturepagelodnode.h"
#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmarkup.h"
#include "ekmodelaccessorlookup.h"
#include "ekrenderelement.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

const double kFar = 1e30;
const unsigned int kDefaultColour = 0xFFFFFFFFu;
// Indexed by the quadrant number of BuildQuadModel: north-west, north-east, south-east,
// south-west. SaveThirdTile links to these names, so both must use the same table.
const char* const kQuadrants[4] = {"_3_1", "_3_2", "_3_3", "_3_4"};

// A new paged node with the model's box and one mesh child holding the element.
std::unique_ptr<EKFeaturePageLODNode> PagedNode(const EKGeoModel& model, EKRenderElement* pElement)
{
    std::unique_ptr<EKFeaturePageLODNode> node(new EKFeaturePageLODNode);
    node->SetNodeType(EKFeaturePageLODNode::EKNT_PAGEDLOD);
    node->SetBBox(model.GetBBox());
    auto* mesh = new EKFeaturePageLODNode;
    mesh->SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
    mesh->GetRenderElementList().AddTail(pElement);
    node->AddChild(mesh);
    return node;
}

// A point element of n points: vertices, colours and second values from the callbacks.
template <typename Vertex, typename Colour, typename Second>
EKRenderElement* PointElement(unsigned int n, Vertex vertex, Colour colour, Second second)
{
    auto* element = new EKRenderElement;
    element->m_bIndexed = 0;
    element->m_nPrimitiveType = 1;
    element->m_nRenderFlags |= EKRenderElement::RF_DIFFUSE_COLORS | EKRenderElement::RF_SPECULAR_COLORS;
    element->SetVertexNum(n);
    element->SetDiffuseColorNum(n);
    element->SetSpecularColourNum(n);
    for (unsigned int i = 0; i < n; ++i)
    {
        const float* v = vertex(i);
        element->m_pVertices[3 * size_t(i)] = v[0];
        element->m_pVertices[3 * size_t(i) + 1] = v[1];
        element->m_pVertices[3 * size_t(i) + 2] = v[2];
        element->SetDiffuseColorValue(i, colour(i));
        element->m_pSpecularColours[i] = second(i);
    }
    return element;
}

} // namespace

EKPointCloudCacheBuilder::EKPointCloudCacheBuilder()
{
    // One point in step is kept. Build runs the chain over all but the last two levels, here 50
    // and 30; SaveThirdTile has the step 10 of its own.
    for (int step : {50, 30, 10, 1})
    {
        LodLevel level;
        level.step = step;
        m_levels.Add(level);
    }
}

EKPointCloudCacheBuilder::EKPointCloudCacheBuilder(const EKString& strSourceFolder) : EKPointCloudCacheBuilder()
{
    m_strSourceFolder = strSourceFolder;
}

// Keeps vertices 0, step, 2 * step and so on of the first mesh. The division drops the remainder,
// so the last index stays inside: 105 vertices at step 50 give n = 2, vertices 0 and 50, and 40
// vertices give an empty tile. A missing mesh or a step below 1 also gives an empty element, not
// null.
EKRenderElement* EKPointCloudCacheBuilder::SimplificationMesh(EKGeoModel* pModel, int nStep)
{
    const EKSimpleMesh* mesh = pModel ? pModel->GetMesh(0) : nullptr;
    if (!mesh || nStep < 1)
    {
        const float none[3] = {0, 0, 0};
        return PointElement(
            0, [&](unsigned int) { return none; }, [](unsigned int) { return kDefaultColour; },
            [](unsigned int) { return 0u; });
    }
    const uint32_t count = mesh->GetVerticesCount();
    const unsigned int n = count / unsigned(nStep);
    const float* vertices = mesh->GetVertices();
    const uint32_t* colours = mesh->GetColors();
    const uint32_t* seconds = mesh->GetSecondColors();
    const size_t step = size_t(nStep);
    return PointElement(
        n, [&](unsigned int i) { return vertices + 3 * i * step; },
        [&](unsigned int i) { return colours && i * step < mesh->GetColorsCount() ? colours[i * step] : kDefaultColour; },
        [&](unsigned int i) { return seconds && i * step < mesh->GetSecondColorsCount() ? seconds[i * step] : 0u; });
}

bool EKPointCloudCacheBuilder::SaveToFile(EKArray<float>& positions, EKArray<unsigned int>& colours,
                                          EKArray<unsigned int>& secondColours, EKString strPath)
{
    const unsigned int n = unsigned(positions.GetSize() / 3);
    std::unique_ptr<EKFeaturePageLODNode> node(new EKFeaturePageLODNode);
    node->SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
    node->GetRenderElementList().AddTail(PointElement(
        n, [&](unsigned int i) { return &positions[3 * EKint(i)]; },
        [&](unsigned int i) { return EKint(i) < colours.GetSize() ? colours[EKint(i)] : kDefaultColour; },
        [&](unsigned int i) { return EKint(i) < secondColours.GetSize() ? secondColours[EKint(i)] : 0u; }));
    // Outside Build there is no shared writer, so one is looked up here. The accessor in own has
    // to outlive the if block because plugin only borrows from it.
    std::unique_ptr<EKFeatureDataAccessor> own;
    EKFeaturePageLODNodeDataAccessor* plugin = m_pPlugin;
    if (!plugin)
    {
        own = FindModelAccessor(m_strTileExt);
        plugin = dynamic_cast<EKFeaturePageLODNodeDataAccessor*>(own.get());
    }
    if (plugin && plugin->SaveNodeFile(node.get(), strPath))
        return true;
    EKFile::WriteLogInfo("EKPointCloudCacheBuilder: %s could not be saved", strPath.Cstr());
    return false;
}

// Splits the full cloud at the centre of the model's box. A file is attempted for all four
// quadrants, even empty ones or with no mesh, because the third tile links to each of them.
// strOutputFolder is joined without a separator and must end in one.
bool EKPointCloudCacheBuilder::BuildQuadModel(EKString strOutputFolder, EKString strFileName, EKGeoModel* pModel)
{
    EKArray<float> positions[4];
    EKArray<unsigned int> colours[4], seconds[4];
    const EKSimpleMesh* mesh = pModel ? pModel->GetMesh(0) : nullptr;
    if (mesh && mesh->GetVerticesCount() > 0)
    {
        const EKVec3d c = pModel->GetBBox().GetCenter();
        const float* v = mesh->GetVertices();
        for (uint32_t i = 0; i < mesh->GetVerticesCount(); ++i)
        {
            const float x = v[3 * size_t(i)], y = v[3 * size_t(i) + 1], z = v[3 * size_t(i) + 2];
            // A point on a dividing line goes east and south, so each point lands in one quadrant:
            // with the centre at (10, 10), point (10, 10) goes to 2 and (3, 15) to 0.
            const bool east = x >= c.x, south = y <= c.y;
            const int q = south ? (east ? 2 : 3) : (east ? 1 : 0);
            positions[q].Add(x);
            positions[q].Add(y);
            positions[q].Add(z);
            colours[q].Add(mesh->GetColors() && i < mesh->GetColorsCount() ? mesh->GetColors()[i] : kDefaultColour);
            seconds[q].Add(mesh->GetSecondColors() && i < mesh->GetSecondColorsCount() ? mesh->GetSecondColors()[i]
                                                                                       : 0u);
        }
    }
    const EKString title = EKFile::GetTitle(strFileName);
    bool ok = true;
    // The save stands left of && so that a failed quadrant does not stop the others.
    for (int q = 0; q < 4; ++q)
        ok = SaveToFile(positions[q], colours[q], seconds[q], strOutputFolder + title + kQuadrants[q] + m_strTileExt) &&
             ok;
    return ok;
}

// Writes level k with its own thinned points for ranges 0 to bound and the next file beyond it.
// Level 0 goes to the bare title, which the root links to, and points to title_1 from 89; level 1
// goes to title_1 and points to title_2 from 178. Needs m_pPlugin, so it runs only within Build.
bool EKPointCloudCacheBuilder::SaveChainTile(EKGeoModel& model, const EKString& strTitle, int k)
{
    std::unique_ptr<EKFeaturePageLODNode> node = PagedNode(model, SimplificationMesh(&model, m_levels[k].step));
    const double bound = 89.0 * (k + 1);
    EKString next;
    next.Format("%s_%d%s", strTitle.Cstr(), k + 1, m_strTileExt.Cstr());
    // File names and ranges pair up by position; the empty name stands for the node's own mesh.
    node->GetFileNames().Add(EKString());
    node->GetRangeList().Add(EKPoint2d(0.0, bound));
    node->GetFileNames().Add(next);
    node->GetRangeList().Add(EKPoint2d(bound, kFar));
    EKString path = m_strOutputFolder + strTitle;
    if (k > 0)
        path += EKString().Format("_%d", k);
    path += m_strTileExt;
    if (m_pPlugin->SaveNodeFile(node.get(), path))
        return true;
    EKFile::WriteLogInfo("EKPointCloudCacheBuilder: %s could not be saved", path.Cstr());
    return false;
}

// Its fixed suffix _2 is the file that level 1 of the chain links to, so the chain has to end
// there. The four quadrants share one range and take over together.
bool EKPointCloudCacheBuilder::SaveThirdTile(EKGeoModel& model, const EKString& strTitle)
{
    std::unique_ptr<EKFeaturePageLODNode> node = PagedNode(model, SimplificationMesh(&model, 10));
    node->GetFileNames().Add(EKString());
    node->GetRangeList().Add(EKPoint2d(0.0, 356.0));
    for (const char* quadrant : kQuadrants)
    {
        node->GetFileNames().Add(strTitle + quadrant + m_strTileExt);
        node->GetRangeList().Add(EKPoint2d(356.0, kFar));
    }
    const EKString path = m_strOutputFolder + strTitle + "_2" + m_strTileExt;
    if (m_pPlugin->SaveNodeFile(node.get(), path))
        return true;
    EKFile::WriteLogInfo("EKPointCloudCacheBuilder: %s could not be saved", path.Cstr());
    return false;
}

// Has to run after the models are loaded, since Build may only then know m_origin. Node names the
// root tile that Build saves.
bool EKPointCloudCacheBuilder::WriteDescription() const
{
    EKMarkup xml;
    xml.AddElem("DataDefine");
    xml.IntoElem();
    xml.AddElem("Version", "0.00000");
    xml.AddElem("Name", "model");
    xml.AddElem("Position", EKString().Format("%0.9f,%0.9f,%0.9f", m_origin.x, m_origin.y, m_origin.z));
    xml.AddElem("LocalPath", "./");
    xml.AddElem("UrlType", "format");
    xml.AddElem("NodeList");
    xml.IntoElem();
    xml.AddElem("Node", "root" + m_strTileExt);
    xml.OutOfElem();
    xml.OutOfElem();
    return xml.Save(m_strOutputFolder + m_strCacheName + ".zfp");
}

bool EKPointCloudCacheBuilder::Build()
{
    std::unique_ptr<EKFeatureDataAccessor> plugin = FindModelAccessor(m_strTileExt);
    m_pPlugin = dynamic_cast<EKFeaturePageLODNodeDataAccessor*>(plugin.get());
    if (!m_pPlugin)
        return false;
    // Clears the shared pointer on each return; being declared after plugin, it is destroyed
    // first, so m_pPlugin never outlasts the accessor.
    struct Reset
    {
        EKFeaturePageLODNodeDataAccessor*& p;
        ~Reset() { p = nullptr; }
    } reset{m_pPlugin};

    EKFile::MkDirEx(m_strOutputFolder);
    EKStrings names;
    EKFile::ListFiles(names, m_strSourceFolder, "*", 0);
    if (names.GetSize() == 0)
        return false;
    std::unique_ptr<EKFeaturePageLODNode> root(new EKFeaturePageLODNode);
    root->SetNodeType(EKFeaturePageLODNode::EKNT_GROUP);
    bool ok = true;
    for (EKint i = 0; i < names.GetSize(); ++i)
    {
        const EKString path = m_strSourceFolder + "/" + names[i];
        const EKString title = EKFile::GetTitle(names[i]);
        std::unique_ptr<EKGeoModel> model(new EKGeoModel);
        model->SetPosition(m_origin);
        model->SetFilePath(path);
        model->LoadDirectly(path);
        // A gcm keeps its placement as its geographic position, not in the entity's position.
        const EKPoint3d position = model->IsCoordInfoValid() ? model->GetGeoCoordPos() : model->GetPosition();
        // A zero origin counts as not set: the first model with a placement supplies it, and later
        // models leave it alone.
        if (!(position == m_origin) && m_origin == EKPoint3d())
            m_origin = position;
        for (int k = 0; k < m_levels.GetSize() - 2; ++k)
            ok = SaveChainTile(*model, title, k) && ok;
        ok = SaveThirdTile(*model, title) && ok;
        ok = BuildQuadModel(m_strOutputFolder, names[i], model.get()) && ok;
        // The root's child has no points of its own, just a link to the level 0 tile that holds at
        // any range.
        auto* child = new EKFeaturePageLODNode;
        child->SetNodeType(EKFeaturePageLODNode::EKNT_PAGEDLOD);
        child->GetFileNames().Add(title + m_strTileExt);
        child->GetRangeList().Add(EKPoint2d(0.0, kFar));
        child->SetBBox(model->GetBBox());
        root->AddChild(child);
        model.reset();
        // Stopping here leaves the tiles written so far but no root or description.
        if (IsEscape())
            return false;
        if (m_pProgressFunc)
            m_pProgressFunc(m_nUserData, double(i) / double(names.GetSize()), EKString());
    }
    const EKString rootPath = m_strOutputFolder + "root" + m_strTileExt;
    if (!m_pPlugin->SaveNodeFile(root.get(), rootPath))
    {
        EKFile::WriteLogInfo("EKPointCloudCacheBuilder: %s could not be saved", rootPath.Cstr());
        ok = false;
    }
    // The description is written even when a tile failed; the result is still false.
    return WriteDescription() && ok;
}

} // namespace EKC
