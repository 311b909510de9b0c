// EKExtrudeParam: the inputs of an extrusion kept as one record.
#pragma once

#include "ekarray.h"
#include "ekcolor3.h"
#include "ekstring.h"
#include "ektextureparam.h"

namespace EKC {

class EKExtrudeParam
{
public:
    EKExtrudeParam();
    EKExtrudeParam(const EKExtrudeParam& other);
    EKExtrudeParam& operator=(const EKExtrudeParam& other);

    // Stored and copied as a pointer, never owned.
    void* m_pGeometry = nullptr;
    bool m_bAbsoluteHeight = false;
    bool m_bWithFloor = false;
    EKColor3 m_WallColor;
    EKColor3 m_FloorColor;
    EKColor3 m_RoofColor;
    EKArray<EKTextureParam> m_WallTextures;
    EKTextureParam m_FloorTexture;
    EKTextureParam m_RoofTexture;
    EKString m_strTextureFolder;
};

} // namespace EKC
