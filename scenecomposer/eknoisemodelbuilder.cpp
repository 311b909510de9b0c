/*
 * Turns a text file of valued rectangles into coloured model files by reading it twice. The first
 * pass finds the extent that sizes the cell grid; the second colours each complete record and adds
 * it to its cell. The projection has to be registered before Build, because the grid uses its id
 * whenever it writes a model.
 */
#include "eknoisemodelbuilder.h"

#include <algorithm>
#include <cfloat>

#include "ekbuilderutility.h"
#include "eknoisedatareader.h"
#include "eknoisemodelgrid.h"
#include "ekprojmanager.h"

namespace EKC {

namespace {

// Numbers of one data record: four corners and a fifth point (x, y, z each), then the value.
constexpr int kRecordNumbers = 16;
constexpr int kPoints = 5;

} // namespace

void EKNoiseModelBuilder::LoadColorset(const EKString& path)
{
    // The result can be dropped: a failed load keeps the previous table, and an empty table
    // colours everything white.
    LoadNoiseColorset(path, m_aColorTable);
}

EKColor3 EKNoiseModelBuilder::NoiseValueToColor(double value) const
{
    // With class bounds 50 and 60, a value of 50 takes the first colour, 50.1 the second and 70
    // the second again.
    return NoiseColorOf(m_aColorTable, value);
}

void EKNoiseModelBuilder::FetchDataRange()
{
    EKNoiseDataReader reader;
    if (!reader.Open(m_strSrcDataPath))
        return;
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    double minValue = DBL_MAX, maxValue = -DBL_MAX;
    double number = 0.0;
    for (int token = 0; reader.Next(number); token = (token + 1) % kRecordNumbers) {
        if (token == kRecordNumbers - 1) {
            minValue = std::min(minValue, number);
            maxValue = std::max(maxValue, number);
            continue;
        }
        // Token 7, for example, is y of the third point. The fifth point counts towards the extent
        // like the corners.
        const int axis = token % 3;
        lo[axis] = std::min(lo[axis], number);
        hi[axis] = std::max(hi[axis], number);
    }
    m_Bounds.SetRect(lo[0], hi[1], hi[0], lo[1]);
    m_dMinZ = lo[2];
    m_dMaxZ = hi[2];
    m_dMinValue = minValue;
    m_dMaxValue = maxValue;
}

bool EKNoiseModelBuilder::Build()
{
    LoadColorset(m_strColorset);
    FetchDataRange();
    EKNoiseDataReader reader;
    if (!reader.Open(m_strSrcDataPath))
        return false;

    EKNoiseModelGrid grid;
    grid.SetSize(m_nGridNumX, m_nGridNumY, m_nGridNumZ, m_Bounds, m_dMaxZ, m_dMinZ, m_nMaxFaceNum);
    // Has to be set before the reading loop, since AddRectangle writes a file as soon as a cell is
    // full.
    grid.SetSaveDir(m_strDestDataDir);
    const EKPoint2d centre = m_Bounds.CenterPoint();
    const EKPoint3d dataCentre(centre.x, centre.y, 0.0);
    EKPoint3d origin;
    if (m_bUseOrg)
        origin = m_nOrgType != 0 ? m_Org : EKPoint3d(centre.x, centre.y, EKPoint3d().z);

    EKArray<EKPoint3d> points;
    points.SetSize(kPoints);
    double record[kRecordNumbers];
    int filled = 0;
    while (reader.Next(record[filled])) {
        // An incomplete record at the end of the file never gets past this test, so it adds no
        // rectangle.
        if (++filled < kRecordNumbers)
            continue;
        filled = 0;
        for (int p = 0; p < kPoints; ++p)
            points[p] = EKPoint3d(record[3 * p], record[3 * p + 1], record[3 * p + 2]);
        grid.AddRectangle(points, NoiseValueToColor(record[kRecordNumbers - 1]), m_nAltitudeMode, dataCentre, origin,
                          m_bUseOrg, m_nProjectId);
    }
    // Writes the models still held in the cells, which have not reached the face limit check again
    // since they were started.
    grid.Save(m_nAltitudeMode, dataCentre, m_bUseOrg, origin, m_nProjectId);
    grid.Release();
    return true;
}

bool EKNoiseModelBuilder::SetProject(const EKString& definition)
{
    return EKBuilderUtility::ReplaceProject(m_nProjectId, definition);
}

bool EKNoiseModelBuilder::SetProjectFile(const EKString& path)
{
    EKProjManager* manager = EKProjManager::Instance();
    if (m_nProjectId > 0)
        manager->RemovePorject(m_nProjectId);
    // Cleared before loading, so that no failure leaves the id of the removed projection behind.
    m_nProjectId = 0;
    if (path.IsEmpty())
        return false;
    m_nProjectId = EKBuilderUtility::LoadProject(path);
    if (m_nProjectId <= 0)
        return false;
    manager->SetProject(m_nProjectId);
    return true;
}

} // namespace EKC
