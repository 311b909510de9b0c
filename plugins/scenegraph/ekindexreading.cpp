/*
 * Hands a finished index list and primitive type to either kind of mesh, so that the index readers
 * need not know which one they fill; simple meshes get a raw array of their own, SP-node meshes
 * the moved vector.
 */
#include "ekindexreading.h"

#include <memory>

#include "eksimplemesh.h"
#include "ekspnode.h"

namespace EKC {

namespace {

template <typename Index>
void StoreSimple(EKSimpleMesh* mesh, const std::vector<Index>& indices, int type)
{
    // The mesh takes over the array on release; until then unique_ptr frees it if anything throws.
    std::unique_ptr<Index[]> out(new Index[indices.size()]);
    std::copy(indices.begin(), indices.end(), out.get());
    mesh->SetIndexes(out.release(), uint32_t(indices.size()));
    mesh->SetUseIndex(1);
    mesh->SetOpType(type);
}

} // namespace

void StoreIndices(EKSimpleMesh* mesh, std::vector<uint16_t> indices, int type)
{
    StoreSimple(mesh, indices, type);
}

void StoreIndices(EKSimpleMesh* mesh, std::vector<uint32_t> indices, int type)
{
    StoreSimple(mesh, indices, type);
}

void StoreIndices(EKSPNodeMesh* mesh, std::vector<uint16_t> indices, int type)
{
    mesh->SetIndices16(std::move(indices));
    mesh->m_nPrimitiveType = type;
}

void StoreIndices(EKSPNodeMesh* mesh, std::vector<uint32_t> indices, int type)
{
    mesh->SetIndices32(std::move(indices));
    mesh->m_nPrimitiveType = type;
}

} // namespace EKC
