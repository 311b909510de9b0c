// EKNoiseModelBuilder: coloured gcm models of a text file of valued rectangles (noise volumes).
#pragma once

#include "ekarray.h"
#include "ekcolor3.h"
#include "eknoisecolorset.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

// Reads the data file (records of 16 numbers: four corners, a fifth point for the box, the
// value) twice: for the extent and value range, then to colour every rectangle by the colour
// set and gather it into the cell grid, which writes the gcm files. No progress, no cancel.
// Copies share the registered projection.
class EKNoiseModelBuilder
{
public:
    EKNoiseModelBuilder() = default;
    EKNoiseModelBuilder(const EKNoiseModelBuilder&) = default;
    EKNoiseModelBuilder& operator=(const EKNoiseModelBuilder&) = default;
    virtual ~EKNoiseModelBuilder() = default;

    // False only when the data file cannot be opened; failed saves are not reported.
    bool Build();
    // Replaces the colour table when the file holds at least one item.
    void LoadColorset(const EKString& path);
    // Bounds, height range and value range of the data file; unchanged when it does not open.
    void FetchDataRange();
    EKColor3 NoiseValueToColor(double value) const;

    // Register a PROJ.4 text, or the projection of a projection or data file, and make it
    // current; false when there is none (the earlier registration is dropped either way).
    bool SetProject(const EKString& definition);
    bool SetProjectFile(const EKString& path);

    void SetColorset(const EKString& path) { m_strColorset = path; }
    void SetSrcDataPath(const EKString& path) { m_strSrcDataPath = path; }
    void SetDestDataDir(const EKString& folder) { m_strDestDataDir = folder; }
    void SetGridNumZ(int layers) { m_nGridNumZ = layers; }
    void SetGridNumY(int rows) { m_nGridNumY = rows; }
    void SetGridNumX(int columns) { m_nGridNumX = columns; }
    void SetMaxFaceNumOneModel(int faces) { m_nMaxFaceNum = faces; }
    EKRect2d& GetBounds() { return m_Bounds; }
    double GetMinZ() const { return m_dMinZ; }
    double GetMaxZ() const { return m_dMaxZ; }
    double GetMaxNoiseValue() const { return m_dMaxValue; }
    double GetMinNoiseValue() const { return m_dMinValue; }
    void SetOrgType(int type) { m_nOrgType = type; }
    int GetOrgType() const { return m_nOrgType; }
    void SetOrg(const EKPoint3d& origin) { m_Org = origin; }
    EKPoint3d GetOrg() const { return m_Org; }
    void SetUseOrg(bool use) { m_bUseOrg = use; }
    bool IsUseOrg() const { return m_bUseOrg; }
    void SetAltitudeMode(int mode) { m_nAltitudeMode = mode; }
    int GetAltitudeMode() const { return m_nAltitudeMode; }

private:
    EKString m_strColorset;
    EKString m_strSrcDataPath;
    EKString m_strDestDataDir;
    int m_nGridNumZ = 1;
    int m_nGridNumY = 10;
    int m_nGridNumX = 10;
    int m_nMaxFaceNum = 10000;
    EKRect2d m_Bounds;
    double m_dMinZ = 0.0;
    double m_dMaxZ = 0.0;
    double m_dMaxValue = 0.0;
    double m_dMinValue = 0.0;
    EKArray<EKSNoiseColorItem> m_aColorTable;
    int m_nOrgType = 0;
    int m_nProjectId = 0;
    EKPoint3d m_Org;
    bool m_bUseOrg = false;
    int m_nAltitudeMode = 0;
};

} // namespace EKC
