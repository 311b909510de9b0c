// EKGeoModel and EKGeoInstanceModel: 3D models made of meshes and materials.
#pragma once

#include "ekarray.h"
#include "ekgeoentity.h"
#include "ekmatrix4d.h"

namespace EKC {

class EKMaterial;
class EKSimpleMesh;

// A model (type 305): meshes and materials it owns, placed as an entity. A mesh refers to its
// material by the material's position in the material array.
class EKGeoModel : public EKGeoEntity
{
public:
    EKGeoModel();
    // Deep: the copy has copies of the meshes and materials.
    EKGeoModel(const EKGeoModel& other);
    ~EKGeoModel() override;

    int GetType() const override { return GEO_MODEL; }
    EKGeometry* Clone() const override { return new EKGeoModel(*this); }

    // Adopt a mesh or material (null is ignored).
    void AddMesh(EKSimpleMesh* mesh);
    void AddMaterial(EKMaterial* material);
    // The owned arrays themselves; entries put there are owned by the model (null entries are
    // allowed and skipped).
    EKArray<EKSimpleMesh*>& GetMeshArray() { return m_meshes; }
    const EKArray<EKSimpleMesh*>& GetMeshArray() const { return m_meshes; }
    EKArray<EKMaterial*>& GetMaterialArray() { return m_materials; }
    const EKArray<EKMaterial*>& GetMaterialArray() const { return m_materials; }
    // Null when out of range.
    EKSimpleMesh* GetMesh(int i) const;
    EKMaterial* GetMaterial(int i) const;

    // Folder the materials' relative texture paths start from: the model file's folder.
    EKString GetTexRelativePath() const;
    // Frees every mesh and material.
    void UnLoad();
    // Smooth vertex normals for every mesh of triangles.
    void ComputerNormals();

    // Writes the model as a gcm file (EKGcmFile); false on failure.
    bool SaveAsGCM(const EKString& path) const;
    // The same for a ".gcm" path; any other extension gives false.
    bool SaveAs(const EKString& path) const;
    // Replaces the meshes and materials by the file's: ".gcm" here, ".zop" and the ZOB kinds
    // with their in-file node tree flattened, anything else through the accessor plug-in of
    // its extension. True (and marked loaded) only when the model then holds a mesh; the box
    // becomes the vertices' box and the geographic box follows the position; a gcm with valid
    // coordinate information restores its placement, any other file sets the projected
    // position to the box's bottom centre. False with one log line otherwise. Makes no GL call.
    bool LoadDirectly(const EKString& path);
    // LoadDirectly(GetFilePath()).
    bool Load();
    // Reads only the placement of a gcm file; false when it is not one.
    bool LoadGCMCoordInfo(const EKString& path);
    // Moves every vertex so that the box's bottom centre is the origin, plus offset.
    void UnitizeBaseBottom();
    void UnitizeBaseBottom(const EKPoint3d& offset);
    bool IsUnitized() const { return m_bUnitized; }
    void SetUnitized(bool unitized) { m_bUnitized = unitized; }
    // Box of every mesh's vertices (empty without vertices).
    EKBBox ComputeVertexBox() const;

private:
    bool ReadFile(const EKString& path);
    bool ReadNodeFile(const EKString& path);
    bool ReadThroughPlugin(const EKString& path);

    EKArray<EKSimpleMesh*> m_meshes;
    EKArray<EKMaterial*> m_materials;
    bool m_bUnitized = false;
};

// A model drawn several times (type 526): its meshes once per placement.
class EKGeoInstanceModel : public EKGeoModel
{
public:
    // One placement: translation, rotations about x, y and z in degrees, scales.
    struct InstanceGeometry
    {
        double tx = 0.0;
        double ty = 0.0;
        double tz = 0.0;
        double rx = 0.0;
        double ry = 0.0;
        double rz = 0.0;
        double sx = 1.0;
        double sy = 1.0;
        double sz = 1.0;
    };

    EKGeoInstanceModel();
    EKGeoInstanceModel(const EKGeoInstanceModel& other);
    ~EKGeoInstanceModel() override;

    int GetType() const override { return GEO_INSTANCE_MODEL; }
    EKGeometry* Clone() const override { return new EKGeoInstanceModel(*this); }

    void AddInstance(const InstanceGeometry& instance) { m_instances.Add(instance); }
    int GetInstancesNum() const { return m_instances.GetSize(); }
    // Placement i; an identity placement when out of range.
    InstanceGeometry GetInstanceGeometry(int i) const;
    // Placement i as a matrix (row vectors): scale × rotation (x, then y, then z, from the
    // degrees) × translation.
    EKMatrix4d GetInstanceMatrix(int i) const;

private:
    EKArray<InstanceGeometry> m_instances;
};

} // namespace EKC
