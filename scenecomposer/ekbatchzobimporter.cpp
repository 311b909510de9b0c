/*
 * Converts tiled models in two separate ways. Import gives each source folder its own
 * EKZOBImporter and output folder and adds up what they return. ObjConverterToZob reads a
 * description made of nested folder elements: FindModel walks it, parent before children, loads
 * each level's model and computes the threshold at which its children take over, and SaveToZob
 * writes the level as an .osgb file, has it converted to .zob and deletes it. The walk depends on
 * the document's current position, which each FindModel call restores. SetEscape reaches Import's
 * running writer through m_pCurrentWriter, under m_writerMutex.
 */
#include "ekbatchzobimporter.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ekfeaturepagelodnode.h"
#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmarkup.h"
#include "ekmaterial.h"
#include "ekmodelaccessorlookup.h"
#include "ekrenderelement.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

constexpr double kFar = 1e30;

bool IsZero(double value)
{
    return std::fabs(value) < 1e-10;
}

// Whether a path from a description climbs out of the folder it is joined to.
bool ClimbsOut(const EKString& path)
{
    const std::string& s = path.Str();
    size_t start = 0;
    // Each pass tests one whole segment, and either kind of slash ends it, so a/../b is refused
    // and ..a/b is not. After the last segment, start becomes the size plus one and the loop
    // stops.
    while (start <= s.size())
    {
        size_t end = s.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = s.size();
        if (s.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The path named by a level's "model" element (its first attribute), "" when it has none.
EKString ModelPath(EKMarkup& document)
{
    return document.GetAttrib(document.GetAttribName(0));
}

// The number of the next child of that name, when there is one.
void ReadNumber(EKMarkup& document, const char* name, double& value)
{
    if (document.FindElem(name))
        value = std::atof(document.GetData().Cstr());
}

// A render element that points at the mesh's arrays without owning them.
EKRenderElement* MakeExternalElement(EKSimpleMesh& mesh, EKMaterial* material)
{
    // The pointers are stored as they are, so the mesh and the material must stay alive for as
    // long as the element is used. The render flags are raised only for data that is present.
    auto* e = new EKRenderElement;
    e->m_nPrimitiveType = mesh.GetOpType();
    e->m_nFrontFace = mesh.GetPolygonFrontFace();
    e->m_pVertices = mesh.GetVertices();
    e->m_nVertexNum = mesh.GetVerticesCount();
    e->SetExternalVertex(1);
    if (mesh.GetNormals() != nullptr)
    {
        e->m_pNormals = mesh.GetNormals();
        e->m_nNormalNum = mesh.GetNormalCount();
        e->m_nRenderFlags |= EKRenderElement::RF_NORMALS;
    }
    e->SetExternalNormal(1);
    if (mesh.GetColors() != nullptr)
    {
        e->m_pDiffuseColors = mesh.GetColors();
        e->m_nDiffuseColorNum = mesh.GetColorsCount();
        e->m_nRenderFlags |= EKRenderElement::RF_DIFFUSE_COLORS;
    }
    e->SetExternalDiffuse(1);
    e->m_bIndexed = mesh.IsUseIndex() && mesh.GetIndexsCount() > 0 ? 1 : 0;
    e->m_pIndices16 = mesh.GetIndexes16();
    e->m_pIndices32 = mesh.GetIndexes32();
    e->m_nIndexNum = mesh.GetIndexsCount();
    e->SetExternalIndex(1);
    if (mesh.GetTexCoords() != nullptr)
    {
        e->AddTexCoordUnit(mesh.GetTexCoords(), int(mesh.GetTexCoordsCount()), 0, 0, 2);
        e->m_nRenderFlags |= EKRenderElement::RF_TEXTURED;
    }
    e->SetExternaTexCoord(1);
    if (material != nullptr)
    {
        e->m_pMaterial = material;
        e->m_nRenderFlags |= EKRenderElement::RF_MATERIAL;
    }
    e->SetExternalMaterial(1);
    return e;
}

} // namespace

void EKBatchZOBImporter::SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData)
{
    m_pItemProgressFunc = func;
    m_nItemUserData = userData;
}

void EKBatchZOBImporter::SetEscape(unsigned char escape)
{
    // The flag is set before the writer is looked up, while Import publishes the writer before it
    // reads the flag. A cancel therefore either stops the batch at that test or reaches the
    // writer.
    EKBuilderDataProcessor::SetEscape(escape);
    std::lock_guard<std::mutex> lock(m_writerMutex);
    if (m_pCurrentWriter != nullptr)
        m_pCurrentWriter->SetEscape(escape);
}

uint64_t EKBatchZOBImporter::Import()
{
    const EKint n = m_SrcDirs.GetSize();
    uint64_t sum = 0;
    const auto setWriter = [this](EKZOBImporter* writer) {
        std::lock_guard<std::mutex> lock(m_writerMutex);
        m_pCurrentWriter = writer;
    };
    for (EKint i = 0; i < n; ++i)
    {
        auto writer = std::make_unique<EKZOBImporter>();
        writer->SetGetProgressInfoFunc(m_pItemProgressFunc, m_nItemUserData);
        const EKString source = m_SrcDirs[i] + "/";
        std::string trimmed = source.Str();
        // The separator added above, and those the entry already ended with, come off again so
        // that the title is taken from the folder's own name: in/city gives the source in/city/
        // and the trimmed path in/city.
        while (!trimmed.empty() && trimmed.back() == '/')
            trimmed.pop_back();
        while (!trimmed.empty() && trimmed.back() == '\\')
            trimmed.pop_back();
        writer->SetSrcDir(source);
        writer->SetSaveDir(m_strSaveDir + "/" + EKFile::GetTitle(EKString(trimmed)) + "/");
        writer->SetConversionSettings(*this);

        setWriter(writer.get());
        if (IsEscape())
        {
            setWriter(nullptr);
            return sum;
        }
        if (m_pProgressFunc != nullptr)
        {
            EKString message;
            m_pProgressFunc(m_nUserData, double(i) / double(n), message.Format("正在导入第%d个数据...", i + 1));
        }
        sum += writer->Import();
        // Withdrawn before the writer is destroyed, or SetEscape could call a deleted object. What
        // a cancelled import returned is already in the sum.
        setWriter(nullptr);
        writer.reset();
        if (IsEscape())
            return sum;
    }
    if (m_pProgressFunc != nullptr)
        m_pProgressFunc(m_nUserData, 1.0, EKString("所有数据处理完成！"));
    return sum;
}

bool EKBatchZOBImporter::ObjConverterToZob(const EKString& description, const EKString& destination)
{
    std::unique_ptr<EKFeatureDataAccessor> found = FindModelAccessor(".osgb");
    // Borrowed from found, which must live until the walk is over. The cast gives null both when
    // there is no accessor and when it is of another type, and the test comes before anything is
    // written.
    auto* plugin = dynamic_cast<EKFeaturePageLODNodeDataAccessor*>(found.get());
    if (plugin == nullptr)
        return false;
    EKMarkup document;
    if (!document.Load(description))
        return false;
    bool ok = true;
    if (document.FindElem("document"))
    {
        document.IntoElem();
        // The zeros tell FindModel that no base is set yet, so each top folder starts its own. A
        // folder that fails does not stop the next ones.
        while (document.FindElem("folder"))
            if (!FindModel(document, plugin, EKFile::GetDir(description), 0.0, 0.0, destination))
                ok = false;
    }
    return ok;
}

bool EKBatchZOBImporter::FindModel(EKMarkup& document, EKFeaturePageLODNodeDataAccessor* plugin,
                                   const EKString& sourceBase, double baseResolution, double baseRadius,
                                   const EKString& destinationBase)
{
    // Matched by the OutOfElem at the end, which brings the position back to this folder so that
    // the caller's FindElem loop can go on to the next one.
    document.IntoElem();
    EKVec3d minimum(0, 0, 0);
    EKVec3d maximum(0, 0, 0);
    if (document.FindElem("extent"))
    {
        document.IntoElem();
        ReadNumber(document, "xmin", minimum.x);
        ReadNumber(document, "xmax", maximum.x);
        ReadNumber(document, "ymin", minimum.y);
        ReadNumber(document, "ymax", maximum.y);
        ReadNumber(document, "zmin", minimum.z);
        ReadNumber(document, "zmax", maximum.z);
        document.OutOfElem();
    }
    double resolution = 0.0;
    if (document.FindElem("resolution"))
    {
        resolution = std::atof(document.GetData().Cstr());
        // Both base values are parameters passed by value: the first level that has one sets it
        // for itself and the levels below, not for its siblings.
        if (IsZero(baseResolution))
            baseResolution = resolution;
    }
    EKString modelPath;
    if (document.FindElem("model"))
        modelPath = ModelPath(document);
    if (!modelPath.IsEmpty() && ClimbsOut(modelPath))
    {
        EKFile::WriteLogInfo("EKBatchZOBImporter: the model path %s leaves the destination; level skipped",
                             modelPath.Cstr());
        modelPath.Empty();
    }

    bool ok = true;
    if (!modelPath.IsEmpty())
    {
        const EKString source = sourceBase + modelPath;
        // Nothing is put between the two parts, so the destination given to ObjConverterToZob must
        // end with a separator.
        const EKString output = destinationBase + modelPath;
        EKGeoModel model;
        model.SetFilePath(source);
        model.LoadDirectly(source);
        const EKBBox levelBox(minimum, maximum);
        const double radius = std::sqrt(levelBox.RadiusSquare());
        if (IsZero(baseRadius))
            baseRadius = radius;
        if (IsZero(resolution))
            resolution = 1.0;
        model.SetBBox(levelBox);
        // A level set without an extent has no radius to compare with: its own scale counts.
        const double ratio = IsZero(baseRadius) ? 1.0 : radius / baseRadius;
        // With a base radius of 100 and a base resolution of 2, the first level gets 1 * 512 * 2 /
        // 2 = 512. A level below it with radius 25 and resolution 1 gets 0.25 * 512 * 2 / 1 = 256.
        const double threshold = ratio * 512.0 * baseResolution / resolution;

        EKStrings childPaths;
        const EKString levelFolder = EKFile::GetDir(source);
        // A first pass over the child folders that only reads their model paths, because this
        // level's file has to name its children before they are written. The second pass below
        // does the recursion.
        document.ResetMainPos();
        while (document.FindElem("folder"))
        {
            document.IntoElem();
            if (document.FindElem("model"))
            {
                const EKString childModel = ModelPath(document);
                // The same conditions under which FindModel writes a level, so no link is made to
                // a child it will skip.
                if (!childModel.IsEmpty() && !ClimbsOut(childModel))
                {
                    const EKString childFile = sourceBase + childModel;
                    // Relative to this level's folder. The outputs keep the same model paths under
                    // the destination, so a link worked out from the source folders holds there as
                    // well.
                    childPaths.Add(EKFile::GetRelativePath(levelFolder, EKFile::GetDir(childFile), false) +
                                   EKFile::GetName(childFile));
                }
            }
            document.OutOfElem();
        }
        const EKString outputFolder = EKFile::GetDir(output);
        if (!EKFile::IsExist(outputFolder))
            EKFile::MkDir(outputFolder);
        ok = SaveToZob(&model, EKFile::ChangeExt(output, ".osgb"), plugin, childPaths, 0.0, threshold);
    }

    document.ResetMainPos();
    while (document.FindElem("folder"))
        if (!FindModel(document, plugin, sourceBase, baseResolution, baseRadius, destinationBase))
            ok = false;
    document.OutOfElem();
    return ok;
}

bool EKBatchZOBImporter::SaveToZob(EKGeoModel* model, const EKString& path, EKFeaturePageLODNodeDataAccessor* plugin,
                                   const EKStrings& childPaths, double, double threshold)
{
    // Without children nothing takes over from this level, so its own geometry covers the full
    // range up to kFar.
    if (childPaths.GetSize() == 0)
        threshold = kFar;
    auto node = std::make_unique<EKFeaturePageLODNode>();
    node->SetNodeType(EKFeaturePageLODNode::EKNT_PAGEDLOD);
    // File names and ranges are parallel lists, and the first entry of each belongs to the
    // geometry child added below. With a threshold of 512 and two children, the ranges are 0 to
    // 512, then 512 to kFar twice.
    node->GetFileNames().Add(EKString());
    node->GetRangeList().Add(EKPoint2d(0.0, threshold));
    for (EKint i = 0; i < childPaths.GetSize(); ++i)
    {
        node->GetFileNames().Add(EKFile::ChangeExt(childPaths[i], ".osgb"));
        node->GetRangeList().Add(EKPoint2d(threshold, kFar));
    }
    node->SetBBox(model->GetBBox());

    auto* geometry = new EKFeaturePageLODNode;
    geometry->SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
    node->AddChild(geometry);
    // Textures are named relative to the model file; the plug-in writes from another folder.
    const EKString modelFolder = EKFile::GetDir(model->GetFilePath());
    // This changes the model's own materials, so SaveToZob is meant to run once per loaded model:
    // a second call would put the folder in front again wherever the joined path does not begin
    // with a slash.
    for (EKint i = 0; i < model->GetMaterialArray().GetSize(); ++i)
    {
        EKMaterial* material = model->GetMaterialArray()[i];
        if (material != nullptr && !material->GetTexPath().IsEmpty() && material->GetTexPath()[0] != '/')
            material->SetTexPath(modelFolder + material->GetTexPath());
    }
    for (EKint i = 0; i < model->GetMeshArray().GetSize(); ++i)
    {
        EKSimpleMesh* mesh = model->GetMeshArray()[i];
        if (mesh != nullptr && mesh->GetVerticesCount() > 0)
            geometry->GetRenderElementList().AddTail(
                MakeExternalElement(*mesh, model->GetMaterial(mesh->GetMaterialID())));
    }

    if (!plugin->SaveNodeFile(node.get(), path))
    {
        EKFile::WriteLogInfo("EKBatchZOBImporter: %s could not be saved", path.Cstr());
        return false;
    }
    EKZOBImporter converter;
    converter.SetImgSaveType(1);
    // The target comes first, then the file just written. That .osgb file is needed only until
    // this call has read it, so the deletion must stay after it.
    converter.ConvertFile(EKFile::ChangeExt(path, ".zob"), path);
    EKFile::Delete(path);
    return true;
}

} // namespace EKC
