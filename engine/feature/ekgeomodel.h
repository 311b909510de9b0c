// EKGeoModel and EKGeoInstanceModel: 3D models made of meshes and materials.
#pragma once

#include "ekarray.h"
#include "ekgeoentity.h"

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

private:
    EKArray<EKSimpleMesh*> m_meshes;
    EKArray<EKMaterial*> m_materials;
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

private:
    EKArray<InstanceGeometry> m_instances;
};

} // namespace EKC
