// EKNoiseModelGrid: coloured rectangles of a 3D value grid gathered into gcm files per cell.
#pragma once

#include "ekarray.h"
#include "ekcolor3.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKGeoModel;
class EKSimpleMesh;

// One cell's model being filled and the number of files already written for the cell.
struct EKNoiseModelGridItem
{
    EKNoiseModelGridItem() = default;
    EKNoiseModelGridItem(const EKNoiseModelGridItem&) = delete;
    EKNoiseModelGridItem& operator=(const EKNoiseModelGridItem&) = delete;
    ~EKNoiseModelGridItem();

    EKGeoModel* pModel = nullptr;
    int nFileCounter = 0;
};

// A columns × rows × layers grid over an extent. Each rectangle goes to the cell holding its
// centre; a cell's model is written as "<folder>/<x>_<y>_<z>_<counter>.gcm" when it reaches the
// face limit, and every model left is written by Save. Models are placed relative to the data
// centre, in a frame tangent to the globe when a projection is given. Owns its cells; not
// copyable.
class EKNoiseModelGrid
{
public:
    EKNoiseModelGrid() = default;
    EKNoiseModelGrid(const EKNoiseModelGrid&) = delete;
    EKNoiseModelGrid& operator=(const EKNoiseModelGrid&) = delete;
    ~EKNoiseModelGrid();

    // Starts a run: releases every cell, then makes columns × rows × layers empty cells (none
    // when a count is below 1). An axis of zero extent counts as one cell along it.
    void SetSize(int columns, int rows, int layers, const EKRect2d& bounds, double topHeight, double bottomHeight,
                 int faceLimit);
    void SetSaveDir(const EKString& folder) { m_strSaveDir = folder; }
    void SetMaxFaceNumOneModel(int faceLimit) { m_nMaxFaceNum = faceLimit; }

    // Adds the rectangle of corners points[0..3] (points[4] and further only widen its box) to
    // the cell of its box centre, writing the cell's model first when it is full. An empty
    // array does nothing; otherwise at least four points are needed.
    void AddRectangle(const EKArray<EKPoint3d>& points, const EKColor3& color, int altitudeMode,
                      const EKPoint3d& dataCentre, const EKPoint3d& origin, bool useOrigin, int projectId);
    // Appends one vertex; the arrays of a mesh made by the grid double from 36 vertices.
    static void AddPoint(EKSimpleMesh* mesh, const EKPoint3d& position, const EKVec3d& normal, const EKColor3& color);
    // Moves the model's vertices to its box centre (into the local frame of the globe at that
    // centre when projectId is above 0) and sets its placement.
    static void CalcOrgModelCoord(int altitudeMode, const EKPoint3d& dataCentre, bool useOrigin,
                                  const EKPoint3d& origin, EKGeoModel* model, int projectId);
    // Writes every cell's current model; the models stay until Release.
    void Save(int altitudeMode, const EKPoint3d& dataCentre, bool useOrigin, const EKPoint3d& origin, int projectId);
    void Release();

    int GetCellCount() const { return m_aCells.GetSize(); }
    // Index of the cell holding a point, every axis clamped to the grid; -1 without cells.
    int GetCellIndex(const EKPoint3d& point) const;

private:
    EKString FileName(int cell, int counter) const;
    void WriteModel(int cell, EKNoiseModelGridItem& item, int altitudeMode, const EKPoint3d& dataCentre,
                    bool useOrigin, const EKPoint3d& origin, int projectId) const;

    EKString m_strSaveDir;
    int m_nMaxFaceNum = 0;
    EKArray<EKNoiseModelGridItem*> m_aCells;
    EKRect2d m_Bounds;
    double m_dTopHeight = 0.0;
    double m_dBottomHeight = 0.0;
    double m_dCellWidth = 0.0;
    double m_dCellDepth = 0.0;
    double m_dCellHeight = 0.0;
    int m_nNumX = 0;
    int m_nNumY = 0;
    int m_nNumZ = 0;
};

} // namespace EKC
