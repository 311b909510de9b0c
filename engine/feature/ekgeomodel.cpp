#include "ekgeomodel.h"

#include "ekfile.h"
#include "ekmaterial.h"
#include "eksimplemesh.h"

namespace EKC {

EKGeoModel::EKGeoModel() = default;

EKGeoModel::EKGeoModel(const EKGeoModel& other) : EKGeoEntity(other)
{
    for (EKint i = 0; i < other.m_meshes.GetSize(); ++i) {
        const EKSimpleMesh* mesh = other.m_meshes[i];
        m_meshes.Add(mesh ? new EKSimpleMesh(*mesh) : nullptr);
    }
    for (EKint i = 0; i < other.m_materials.GetSize(); ++i) {
        const EKMaterial* material = other.m_materials[i];
        m_materials.Add(material ? new EKMaterial(*material) : nullptr);
    }
}

EKGeoModel::~EKGeoModel()
{
    UnLoad();
}

void EKGeoModel::AddMesh(EKSimpleMesh* mesh)
{
    if (mesh != nullptr) {
        m_meshes.Add(mesh);
    }
}

void EKGeoModel::AddMaterial(EKMaterial* material)
{
    if (material != nullptr) {
        m_materials.Add(material);
    }
}

EKSimpleMesh* EKGeoModel::GetMesh(int i) const
{
    return i >= 0 && i < m_meshes.GetSize() ? m_meshes[i] : nullptr;
}

EKMaterial* EKGeoModel::GetMaterial(int i) const
{
    return i >= 0 && i < m_materials.GetSize() ? m_materials[i] : nullptr;
}

EKString EKGeoModel::GetTexRelativePath() const
{
    return EKFile::GetDir(GetFilePath());
}

void EKGeoModel::UnLoad()
{
    for (EKint i = 0; i < m_meshes.GetSize(); ++i) {
        delete m_meshes[i];
    }
    for (EKint i = 0; i < m_materials.GetSize(); ++i) {
        delete m_materials[i];
    }
    m_meshes.RemoveAll();
    m_materials.RemoveAll();
}

void EKGeoModel::ComputerNormals()
{
    for (EKint i = 0; i < m_meshes.GetSize(); ++i) {
        if (m_meshes[i] != nullptr) {
            m_meshes[i]->ComputerSmoothNormals();
        }
    }
}

EKGeoInstanceModel::EKGeoInstanceModel() = default;

EKGeoInstanceModel::EKGeoInstanceModel(const EKGeoInstanceModel& other) = default;

EKGeoInstanceModel::~EKGeoInstanceModel() = default;

EKGeoInstanceModel::InstanceGeometry EKGeoInstanceModel::GetInstanceGeometry(int i) const
{
    return i >= 0 && i < m_instances.GetSize() ? m_instances[i] : InstanceGeometry();
}

} // namespace EKC
