/*
 * Sets the defaults and the copying of the extrusion record. The copy constructor starts from the
 * default members and then runs the assignment, so both ways of copying share one member list.
 */
#include "ekextrudeparam.h"

namespace EKC {

namespace {
const EKColor3 kGrey(0.6f, 0.6f, 0.6f, 1.0f);
}

EKExtrudeParam::EKExtrudeParam() : m_WallColor(kGrey), m_FloorColor(kGrey), m_RoofColor(kGrey) {}

EKExtrudeParam::EKExtrudeParam(const EKExtrudeParam& other)
{
    *this = other;
}

// A member added to the class must be added here too, or copies keep its default.
EKExtrudeParam& EKExtrudeParam::operator=(const EKExtrudeParam& other)
{
    // Without this check RemoveAll below would empty the very textures about to be copied.
    if (this == &other)
        return *this;
    m_pGeometry = other.m_pGeometry;
    m_bAbsoluteHeight = other.m_bAbsoluteHeight;
    m_bWithFloor = other.m_bWithFloor;
    m_WallColor = other.m_WallColor;
    m_FloorColor = other.m_FloorColor;
    m_RoofColor = other.m_RoofColor;
    m_WallTextures.RemoveAll();
    m_WallTextures.SetSize(other.m_WallTextures.GetSize());
    for (int i = 0; i < other.m_WallTextures.GetSize(); ++i)
        m_WallTextures[i] = other.m_WallTextures[i];
    m_FloorTexture = other.m_FloorTexture;
    m_RoofTexture = other.m_RoofTexture;
    m_strTextureFolder = other.m_strTextureFolder;
    return *this;
}

} // namespace EKC
