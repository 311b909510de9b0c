// EKModelMetadata: the georeference of a tiled model's "metadata.xml" (SRS and SRSOrigin).
#pragma once

#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

// Reads "ModelMetadata" documents as oblique model sets deliver them: an SRS "EPSG:<code>" (a
// compound "EPSG:<horizontal>+<vertical>" names its horizontal code) or "ENU:<lat>,<lon>", and an
// SRSOrigin "x,y,z". Other SRS texts are ignored. Shared by the cache writers and the dataset
// that places their caches, so both use one projection for one file.
class EKModelMetadata
{
public:
    enum SRSKind { SRS_NONE = 0, SRS_EPSG = 1, SRS_ENU = 2 };

    // Reads the file; false when it does not load or has no "ModelMetadata" root (nothing set).
    bool Read(const EKString& path);
    // The same from the document's text.
    bool ReadText(const EKString& text);

    int GetKind() const { return m_nKind; }
    // The horizontal EPSG code (> 0 only for a usable EPSG SRS).
    int GetEPSGCode() const { return m_nEPSGCode; }
    // Whether an ENU SRS gave a position, and that position (degrees).
    bool HasENUPosition() const { return m_bHasENUPosition; }
    double GetENULongitude() const { return m_dENULongitude; }
    double GetENULatitude() const { return m_dENULatitude; }
    bool HasOrigin() const { return m_bHasOrigin; }
    const EKVec3d& GetOrigin() const { return m_vOrigin; }

    // Registers the EPSG code's projection with EKProjManager: its id, 0 when there is no code
    // or PROJ refuses it.
    int RegisterProjection() const;

private:
    bool ReadMarkup(class EKMarkup& markup);

    int m_nKind = SRS_NONE;
    int m_nEPSGCode = 0;
    bool m_bHasENUPosition = false;
    double m_dENULongitude = 0.0;
    double m_dENULatitude = 0.0;
    bool m_bHasOrigin = false;
    EKVec3d m_vOrigin;
};

} // namespace EKC
