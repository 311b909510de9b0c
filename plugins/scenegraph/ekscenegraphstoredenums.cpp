/*
 * Copies the bytes of protected enumeration members into an int, so that a number outside the
 * enumeration is not loaded as one. The derived structs supply the member pointers, StoredNumber
 * copies what they select, and SelectionCentre decides on the resulting number.
 */
#include "ekscenegraphstoredenums.h"

#include <osg/Array>
#include <osg/LOD>

#include <cstring>

namespace EKC {

namespace {

// Names the protected members through pointers to members, which a derived class may form.
struct LODMembers : osg::LOD
{
    // Each of these has the type pointer to member of osg::LOD, the declaring class, so it applies
    // to LODs that are not LODMembers.
    static constexpr auto centerMode = &LODMembers::_centerMode;
    static constexpr auto rangeMode = &LODMembers::_rangeMode;
    static constexpr auto userDefinedCenter = &LODMembers::_userDefinedCenter;
};

struct ArrayMembers : osg::Array
{
    static constexpr auto binding = &ArrayMembers::_binding;
};

// Takes the value by reference, since passing it by copy would already load it as the enumeration.
template <class Enum>
int StoredNumber(const Enum& stored)
{
    static_assert(sizeof(Enum) == sizeof(int), "stored as an int");
    int number = 0;
    std::memcpy(&number, &stored, sizeof number);
    return number;
}

} // namespace

int StoredCenterMode(const osg::LOD& lod)
{
    return StoredNumber(lod.*LODMembers::centerMode);
}

int StoredRangeMode(const osg::LOD& lod)
{
    return StoredNumber(lod.*LODMembers::rangeMode);
}

int StoredBinding(const osg::Array& array)
{
    return StoredNumber(array.*ArrayMembers::binding);
}

osg::Vec3d UserDefinedCentre(const osg::LOD& lod)
{
    return osg::Vec3d(lod.*LODMembers::userDefinedCenter);
}

osg::Vec3d SelectionCentre(osg::LOD& lod)
{
    const int mode = StoredCenterMode(lod);
    if (mode == osg::LOD::USER_DEFINED_CENTER || mode == osg::LOD::UNION_OF_BOUNDING_SPHERE_AND_USER_DEFINED)
        return UserDefinedCentre(lod);
    return osg::Vec3d(lod.getBound().center());
}

} // namespace EKC
