// EKRasterClip: writes the part of a pyramid file inside a rectangle, levels and polygons.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekfeaturelist.h"
#include "ekleveindexlinfo.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekzrpheader.h"
#include "ekzrpitembuilder.h"

namespace EKC {

// Image tiles cut by the region are decoded, made transparent outside it and encoded again
// (".zmq"); terrain bags get their samples outside it set to 0; items wholly outside are not
// written. In complement mode the part outside the polygons is kept instead. The output is
// written under a temporary name and put at the save path only when the run finished; a failed
// or cancelled run leaves an older file there untouched.
class EKRasterClip : public EKZRPItemBuilder
{
public:
    EKRasterClip() = default;
    ~EKRasterClip() override = default;

    void SetSrcPath(const EKString& strPath) { m_strSrcPath = strPath; }
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    // The clip rectangle and the output's levels; must come before Clip.
    void SetClipRange(double dWest, double dSouth, double dEast, double dNorth, int nFirstLevel, int nLastLevel);
    // Each call switches complement mode over.
    void SetComplement() { m_bComplement = !m_bComplement; }
    bool IsComplement() const { return m_bComplement; }
    // Copies the polygons of the list (folders entered to any depth); their bounds' union
    // limits the region.
    void SetRestrictedRegions(EKFeatureList* pList);

    // False when the source does not open or is unusable, the clip levels or rectangle cannot
    // make an output, the output cannot be written, or the run was cancelled.
    unsigned char Clip();

private:
    EKString m_strSavePath;
    EKString m_strSrcPath;
    EKRect2d m_restricBounds;
    EKRect2d m_clipRange;
    int m_nClipFirstLevel = 0;
    int m_nClipLastLevel = -1;
    EKFeatureList m_restricFeatures;
    EKZRPHeader m_header;
    EKArray<EKLeveIndexlInfo> m_aDestLevelIndexInfo;
    bool m_bComplement = false;
};

} // namespace EKC
