// EKRectify: moves a vector dataset between two plane coordinate systems by a polynomial fitted
// to ground control points.
#pragma once

#include "ekarray.h"
#include "ekmatrix.h"
#include "ekpoint.h"

namespace EKC {

class EKFeatureDataset;
class EKFeatureList;

class EKRectify
{
public:
    EKRectify();
    EKRectify(const EKRectify& other);
    EKRectify& operator=(const EKRectify& other);
    virtual ~EKRectify();

    bool SetOriginGCP(EKArray<EKPoint2d> points);
    bool SetTargetGCP(EKArray<EKPoint2d> points);
    EKArray<EKPoint2d> GetOriginGCP() const;
    EKArray<EKPoint2d> GetTargetGCP() const;

    // Fits order 0 (scale and offset per axis, first two pairs) or 1 to 3 (least squares over
    // every pair), moves every point, marker, polyline and polygon of the dataset in place and
    // answers a new memory dataset listing the same features in the same structure; null, and
    // the dataset untouched, when no transform can be fitted.
    EKFeatureDataset* RectifyVector(EKFeatureDataset* dataset, int order);

private:
    bool CalParamSimple(int order, EKMatrix& xParam, EKMatrix& yParam, bool forward);
    bool SetCoefficientMatrix(const EKArray<EKPoint2d>& points, EKMatrix& design, int order);
    bool CalcuReParam(const EKMatrix& design, const EKMatrix& observed, EKMatrix& param);
    bool CalcuError(const EKMatrix& design, const EKMatrix& observed, const EKMatrix& param, EKMatrix& error);
    double XTransPoint(int count, const EKMatrix& param, const EKPoint2d& point) const;
    double YTransPoint(int count, const EKMatrix& param, const EKPoint2d& point) const;
    void RectifyList(EKFeatureList& list) const;
    EKPoint2d Transform(const EKPoint2d& point) const;

    EKArray<EKPoint2d> m_originGCP;
    EKArray<EKPoint2d> m_targetGCP;
    EKMatrix m_xParam;
    EKMatrix m_yParam;
    EKMatrix m_xError;
    EKMatrix m_yError;
};

} // namespace EKC
