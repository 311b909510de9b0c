// EKProjManager: the process-wide registry of map projections, and its cleaner.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

// Registered projections by id and the one the whole process currently uses. Angles are
// radians; projected coordinates are the definition's units (degrees for a longitude/latitude
// definition). Every thread projects through its own PROJ context and copy of a projection, so
// any thread may call any operation. A failed conversion answers (HUGE_VAL, HUGE_VAL).
class EKProjManager
{
public:
    static EKProjManager* Instance();

    // Registers a PROJ.4 definition (a CRS text PROJ can write as one is accepted too);
    // the new id (>= 1), or 0 when PROJ refuses the text.
    int AddProject(const EKString& proj4);
    // Forgets the id; when it was current, no projection is current afterwards.
    void RemovePorject(int id);

    // Makes a registered id current for every thread (0 = none).
    void SetProject(int id);
    // The current id; 0 when none is current or the spherical Mercator of SetType(0) is.
    int GetProject() const;
    // Type 0 makes the spherical Mercator (radius 6378137) the current projection.
    void SetType(int type);

    // Through the current projection.
    EKPoint2d Forward(const EKPoint2d& lonLatRad) const;
    EKPoint2d Inverse(const EKPoint2d& xy) const;
    // Through a given id, whatever is current.
    EKPoint2d Forward(int id, const EKPoint2d& lonLatRad) const;
    EKPoint2d Inverse(int id, const EKPoint2d& xy) const;

    // Spherical Mercator (radius 6378137) of a longitude and latitude in radians.
    EKPoint2d MecatorForward(double lonRad, double latRad) const;

    // Between Web Mercator metres and the current projection.
    EKPoint2d WebMecator2Pro(const EKPoint2d& wm) const;
    EKPoint2d Pro2WebMecator(const EKPoint2d& pro) const;
    // Bounding boxes of each edge sampled at steps + 1 points, corners included; points that
    // fail to convert are left out, and an empty rectangle comes back when all fail.
    EKRect2d WebMecator2Pro(const EKRect2d& wm, int steps) const;
    EKRect2d Pro2WebMecator(const EKRect2d& pro, int steps) const;

private:
    EKProjManager() = default;
    EKProjManager(const EKProjManager&) = delete;
    EKProjManager& operator=(const EKProjManager&) = delete;

    struct Definition
    {
        EKString text;
        // The definition's output is angular: shown to callers in degrees.
        bool bDegrees = false;
    };

    friend class EKProjThreadCache;
    EKPoint2d Convert(int id, const EKPoint2d& in, bool bForward) const;
    bool LookUp(int id, Definition& def) const;
    template <class Fn>
    EKRect2d SampleRect(const EKRect2d& rect, int steps, Fn convert) const;

    mutable std::mutex m_mutex;
    std::map<int, Definition> m_definitions;
    int m_nNextID = 1;
    std::atomic<int> m_nCurrentID{0};
    // Bumped by every removal, so threads drop their copies of removed projections.
    std::atomic<unsigned> m_nRemovals{0};
};

// Kept by libraries that use the projection manager; the manager needs no clean-up of theirs.
class EKProjManagerCleaner
{
public:
    EKProjManagerCleaner() = default;
    ~EKProjManagerCleaner() = default;
};

} // namespace EKC
