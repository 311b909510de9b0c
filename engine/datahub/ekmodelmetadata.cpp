/*
 * Parses the SRS and SRSOrigin of a model's metadata into plain values and turns an EPSG code into
 * a projection id on request. Read and ReadText differ just in where the document comes from; both
 * end in ReadMarkup, which starts from a cleared object, so an instance can be used again.
 */
#include "ekmodelmetadata.h"

#include <algorithm>
#include <cstdlib>

#include "ekdatahubutility.h"
#include "ekmarkup.h"
#include "ekprojmanager.h"

namespace EKC {

bool EKModelMetadata::Read(const EKString& path)
{
    EKMarkup markup;
    return markup.Load(path) && ReadMarkup(markup);
}

bool EKModelMetadata::ReadText(const EKString& text)
{
    EKMarkup markup;
    return markup.SetDoc(text) && ReadMarkup(markup);
}

bool EKModelMetadata::ReadMarkup(EKMarkup& markup)
{
    *this = EKModelMetadata();
    if (!markup.FindElem("ModelMetadata") || !markup.IntoElem())
        return false;
    if (markup.FindElem("SRS"))
    {
        EKString srs = markup.GetData();
        srs.Trim();
        const EKStrings parts = srs.Split(":");
        // "EPSG:32650+5773" splits into two parts at the colon, and the code taken is 32650.
        if (parts.GetSize() == 2 && parts[0].CompareNoCase("EPSG") == 0)
        {
            m_nKind = SRS_EPSG;
            // A compound code names the horizontal CRS first; the vertical one does not place.
            const EKStrings codes = parts[1].Split("+");
            // Text that is no number, or a negative one, becomes 0; the kind stays SRS_EPSG, but
            // RegisterProjection then returns 0.
            m_nEPSGCode = std::max(0, std::atoi(codes[0].Cstr()));
        }
        else if (parts.GetSize() == 2 && parts[0].CompareNoCase("ENU") == 0)
        {
            m_nKind = SRS_ENU;
            // Latitude first.
            const EKStrings latLon = parts[1].Split(",");
            // Without both numbers the kind is still ENU, only without a position.
            if (latLon.GetSize() >= 2)
            {
                m_bHasENUPosition = true;
                m_dENULatitude = std::atof(latLon[0].Cstr());
                m_dENULongitude = std::atof(latLon[1].Cstr());
            }
        }
    }
    // Goes back to the start so that SRSOrigin is found even when it stands before SRS.
    markup.ResetMainPos();
    if (markup.FindElem("SRSOrigin"))
    {
        const EKStrings xyz = markup.GetData().Split(",");
        if (xyz.GetSize() >= 3)
        {
            m_bHasOrigin = true;
            m_vOrigin = EKVec3d(std::atof(xyz[0].Cstr()), std::atof(xyz[1].Cstr()), std::atof(xyz[2].Cstr()));
        }
    }
    return true;
}

int EKModelMetadata::RegisterProjection() const
{
    if (m_nKind != SRS_EPSG || m_nEPSGCode <= 0)
        return 0;
    const EKString proj4 = EKDataHubUtility::ConvertEPSGToProj4(m_nEPSGCode);
    return proj4.IsEmpty() ? 0 : EKProjManager::Instance()->AddProject(proj4);
}

} // namespace EKC
