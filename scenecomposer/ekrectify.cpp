/*
 * Fits a mapping between two sets of paired control points and moves the geometry of vector
 * features through it. CalParamSimple solves for the coefficients, by a scale and offset per axis
 * for order 0 or by least squares for orders 1 to 3, and keeps them in the object. Transform
 * evaluates those stored coefficients, so a fit has to succeed before points are moved.
 * RectifyVector runs the whole path: fit, replace the geometry in the dataset's features, then
 * list them in a new memory dataset. The number of coefficients alone tells the evaluation which
 * polynomial to use.
 */
#include "ekrectify.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturedataset.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekmemorydataset.h"
#include "ekvectorsource.h"

namespace EKC {

namespace {

// Smallest coordinate difference between the two control points that the order 0 fit accepts.
const double kSimpleTolerance = 1e-10;
// A pivot smaller than this makes the normal equations count as singular.
const double kPivotTolerance = 1e-30;

// The polynomial terms 1, x, y, x², xy, y², x³, x²y, xy², y³ of a point, the first count of them.
void Terms(const EKPoint2d& p, int count, double* terms)
{
    const double x = p.x, y = p.y;
    // The position of a term is the row of its coefficient. XTransPoint has the same positions
    // written into its formulas, so the two must change together.
    const double all[10] = {1.0, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
    for (int i = 0; i < count; ++i)
        terms[i] = all[i];
}

// The terms of a polynomial of the degree the order allows with n points; 0 when none fits.
int TermCount(int order, int n)
{
    // Even a plane has three coefficients, so fewer than three points cannot fix it.
    if (n < 3)
        return 0;
    // The degree drops until the points suffice: order 3 with 7 points gives degree 2 and 6 terms,
    // order 2 with 5 points gives degree 1 and 3 terms.
    int degree = 1;
    if (order == 2 && n >= 6)
        degree = 2;
    else if (order == 3)
        degree = n >= 10 ? 3 : (n >= 6 ? 2 : 1);
    return degree == 1 ? 3 : (degree == 2 ? 6 : 10);
}

// A polyline or polygon like the source, part by part through the transform, every z 0;
// scratch carries the moved points of one part.
template <class Parts, class Transform>
Parts* TransformParts(const EKGeoPartsGeometry& source, const Transform& transform, std::vector<EKPoint3d>& scratch)
{
    auto* result = new Parts;
    for (int part = 0; part < source.GetSubCount(); ++part) {
        const int n = source.GetSubPntCount(part);
        std::unique_ptr<EKPoint2d[]> points(source.GenPoint2ds(part));
        // A part without points is dropped, so the result can have fewer parts than the source.
        if (!points || n <= 0)
            continue;
        scratch.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const EKPoint2d p = transform(points[i]);
            scratch[size_t(i)] = EKPoint3d(p.x, p.y, 0.0);
        }
        result->AddSub(scratch.data(), n);
    }
    return result;
}

} // namespace

EKRectify::EKRectify() = default;
EKRectify::EKRectify(const EKRectify& other) = default;
EKRectify& EKRectify::operator=(const EKRectify& other) = default;
EKRectify::~EKRectify() = default;

// Point i here pairs with point i of the target set. Setting points does not refit: Transform
// keeps using the stored coefficients until CalParamSimple succeeds again.
bool EKRectify::SetOriginGCP(EKArray<EKPoint2d> points)
{
    m_originGCP = std::move(points);
    return true;
}

bool EKRectify::SetTargetGCP(EKArray<EKPoint2d> points)
{
    m_targetGCP = std::move(points);
    return true;
}

EKArray<EKPoint2d> EKRectify::GetOriginGCP() const
{
    return m_originGCP;
}

EKArray<EKPoint2d> EKRectify::GetTargetGCP() const
{
    return m_targetGCP;
}

// Returns null for a null dataset or a failed fit. The features of the given dataset are
// themselves changed, so a second call on it would move coordinates that have already been moved.
EKFeatureDataset* EKRectify::RectifyVector(EKFeatureDataset* dataset, int order)
{
    if (!dataset)
        return nullptr;
    EKMatrix xParam, yParam;
    if (!CalParamSimple(order, xParam, yParam, true))
        return nullptr;

    auto* result = new EKMemoryDataset;
    EKVectorSource* target = result->GetVectorSource();
    target->AddFeatures(EKFeatureArray());
    EKFeatureList* source = dataset->GetAllFeature();
    // A dataset without a feature list gives an empty result, not null.
    if (!source)
        return result;
    RectifyList(*source);
    // Top-level elements in their order, folders as they are (no feature slips into a folder).
    EKFeatureList* list = target->GetAllFeature();
    for (auto pos = source->GetHeadPosition(); !source->IsEOF(pos);)
        if (EKFeature* feature = source->GetNext(pos))
            list->AddTail(feature, true);
    return result;
}

EKPoint2d EKRectify::Transform(const EKPoint2d& point) const
{
    // Both coefficient sets come from the same fit and have equal row counts, so the x count
    // serves for y too.
    const int count = m_xParam.GetRowCount();
    return EKPoint2d(XTransPoint(count, m_xParam, point), YTransPoint(count, m_yParam, point));
}

// Replaces geometry in place and descends into folders at any depth. Features without geometry,
// and geometry types not handled below, stay as they are.
void EKRectify::RectifyList(EKFeatureList& list) const
{
    const auto transform = [this](const EKPoint2d& p) { return Transform(p); };
    std::vector<EKPoint3d> scratch;
    for (auto pos = list.GetHeadPosition(); !list.IsEOF(pos);) {
        EKFeature* feature = list.GetNext(pos);
        if (!feature)
            continue;
        if (feature->GetType() == EKFeature::TYPE_FOLDER) {
            RectifyList(*static_cast<EKFeatureFolder*>(feature)->GetFeatureList());
            continue;
        }
        const EKGeometry* geometry = feature->GetGeometry();
        if (!geometry)
            continue;
        EKGeometry* moved = nullptr;
        switch (geometry->GetType()) {
        case EKGeometry::GEO_POINT: {
            const auto* point = static_cast<const EKGeoPoint3D*>(geometry);
            const EKPoint2d p = Transform(EKPoint2d(point->GetX(), point->GetY()));
            // A new point receives x and y alone; the source's z is not carried over.
            auto* created = new EKGeoPoint3D;
            created->SetX(p.x);
            created->SetY(p.y);
            moved = created;
            break;
        }
        case EKGeometry::GEO_MARKER: {
            // A copy keeps the marker's text and style.
            auto* marker = static_cast<EKGeoMarker*>(geometry->Clone());
            const EKPoint2d p = Transform(EKPoint2d(marker->GetX(), marker->GetY()));
            marker->SetX(p.x);
            marker->SetY(p.y);
            moved = marker;
            break;
        }
        case EKGeometry::GEO_POLYLINE:
            moved = TransformParts<EKGeoPolyline3D>(*static_cast<const EKGeoPartsGeometry*>(geometry), transform,
                                                     scratch);
            break;
        case EKGeometry::GEO_POLYGON:
            moved = TransformParts<EKGeoPolygon3D>(*static_cast<const EKGeoPartsGeometry*>(geometry), transform,
                                                     scratch);
            break;
        default:
            break;
        }
        // Stays null for unhandled types, which keeps their old geometry.
        if (moved)
            feature->SetGeometryDirectly(moved);
    }
}

// Members change only on success, so a failed call leaves the previous fit in use. Orders 1 to 3
// map origin to target when forward is true and target to origin otherwise; order 0 ignores the
// flag and maps origin to target.
bool EKRectify::CalParamSimple(int order, EKMatrix& xParam, EKMatrix& yParam, bool forward)
{
    if (order == 0) {
        // Order 0 uses the first two pairs and ignores the rest.
        if (m_originGCP.GetSize() < 2 || m_targetGCP.GetSize() < 2)
            return false;
        const EKPoint2d o0 = m_originGCP[0], o1 = m_originGCP[1];
        const EKPoint2d t0 = m_targetGCP[0], t1 = m_targetGCP[1];
        const double dox = o0.x - o1.x, doy = o0.y - o1.y, dtx = t0.x - t1.x, dty = t0.y - t1.y;
        // The origin differences are divisors, and a target difference of zero would flatten that
        // axis to a constant.
        for (double d : {dox, doy, dtx, dty})
            if (std::fabs(d) < kSimpleTolerance)
                return false;
        xParam.ReInit(2, 1);
        yParam.ReInit(2, 1);
        // Solves x' = a + b·x through both points. Origins 0 and 10 with targets 100 and 120 give
        // a = (120 × 0 - 100 × 10) / -10 = 100 and b = -20 / -10 = 2.
        xParam(0, 0) = (t1.x * o0.x - t0.x * o1.x) / dox;
        xParam(1, 0) = dtx / dox;
        yParam(0, 0) = (t1.y * o0.y - t0.y * o1.y) / doy;
        yParam(1, 0) = dty / doy;
        m_xParam = xParam;
        m_yParam = yParam;
        // Two points fix each line exactly, so no residuals are calculated.
        m_xError.ReInit(2, 1);
        m_yError.ReInit(2, 1);
        return true;
    }
    if (order < 1 || order > 3)
        return false;
    const int n = m_originGCP.GetSize();
    // The origin count decides how many pairs are used; surplus target points are ignored.
    if (m_targetGCP.GetSize() < n)
        return false;
    EKArray<EKPoint2d> from, to;
    for (int i = 0; i < n; ++i) {
        from.Add(forward ? m_originGCP[i] : m_targetGCP[i]);
        to.Add(forward ? m_targetGCP[i] : m_originGCP[i]);
    }
    // One design matrix serves both axes, since x' and y' are polynomials in the same source
    // points.
    EKMatrix design;
    if (!SetCoefficientMatrix(from, design, order))
        return false;
    EKMatrix xObserved(n, 1), yObserved(n, 1);
    for (int i = 0; i < n; ++i) {
        xObserved(i, 0) = to[i].x;
        yObserved(i, 0) = to[i].y;
    }
    if (!CalcuReParam(design, xObserved, xParam) || !CalcuReParam(design, yObserved, yParam))
        return false;
    CalcuError(design, xObserved, xParam, m_xError);
    CalcuError(design, yObserved, yParam, m_yError);
    m_xParam = xParam;
    m_yParam = yParam;
    return true;
}

// Builds one row per point and one column per term. TermCount never asks for more terms than there
// are points, so the system is not underdetermined by count.
bool EKRectify::SetCoefficientMatrix(const EKArray<EKPoint2d>& points, EKMatrix& design, int order)
{
    const int n = points.GetSize();
    const int count = TermCount(order, n);
    if (count == 0)
        return false;
    design.ReInit(n, count);
    double terms[10];
    for (int i = 0; i < n; ++i) {
        Terms(points[i], count, terms);
        for (int j = 0; j < count; ++j)
            design(i, j) = terms[j];
    }
    return true;
}

// Least squares through the normal equations AᵀA·p = Aᵀb, solved by Gaussian elimination with row
// pivoting and back substitution. On failure param is left untouched.
bool EKRectify::CalcuReParam(const EKMatrix& design, const EKMatrix& observed, EKMatrix& param)
{
    const EKMatrix transposed = design.TranMatrix();
    EKMatrix normal = transposed.MulMatrix(design);
    EKMatrix right = transposed.MulMatrix(observed);
    const int m = normal.GetRowCount();
    if (m == 0 || right.GetRowCount() != m)
        return false;
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int row = col + 1; row < m; ++row)
            if (std::fabs(normal(row, col)) > std::fabs(normal(pivot, col)))
                pivot = row;
        // Three points all at (0, 0) give a first pivot of 3 and then a second of 0, so the fit is
        // refused here.
        if (std::fabs(normal(pivot, col)) < kPivotTolerance)
            return false;
        if (pivot != col) {
            for (int k = 0; k < m; ++k)
                std::swap(normal(pivot, k), normal(col, k));
            // The right side must follow the row swap, or the equations would no longer match
            // their values.
            std::swap(right(pivot, 0), right(col, 0));
        }
        for (int row = col + 1; row < m; ++row) {
            const double factor = normal(row, col) / normal(col, col);
            if (factor == 0.0)
                continue;
            // Starts at the pivot column because the entries to its left are already eliminated.
            for (int k = col; k < m; ++k)
                normal(row, k) -= factor * normal(col, k);
            right(row, 0) -= factor * right(col, 0);
        }
    }
    param.ReInit(m, 1);
    // Runs upwards, as each unknown needs those after it; the pivot check has ruled out a
    // near-zero divisor.
    for (int row = m - 1; row >= 0; --row) {
        double sum = right(row, 0);
        for (int k = row + 1; k < m; ++k)
            sum -= normal(row, k) * param(k, 0);
        param(row, 0) = sum / normal(row, row);
    }
    return true;
}

// Residuals are fitted minus observed, one row per control point: 10.5 fitted against 10 observed
// gives 0.5.
bool EKRectify::CalcuError(const EKMatrix& design, const EKMatrix& observed, const EKMatrix& param, EKMatrix& error)
{
    error = design.MulMatrix(param).SubMatrix(observed);
    return true;
}

double EKRectify::XTransPoint(int count, const EKMatrix& param, const EKPoint2d& point) const
{
    // Too few coefficients for the requested count yield 0 instead of a read outside the matrix.
    if (param.GetRowCount() < count || param.GetColCount() < 1)
        return 0.0;
    const double x = point.x, y = point.y;
    switch (count) {
    case 2:
        return param(0, 0) + param(1, 0) * x;
    case 3:
        return param(0, 0) + param(1, 0) * x + param(2, 0) * y;
    case 6:
        // The terms are grouped to save multiplications. With all six coefficients 1, x = 2 and y
        // = 3 this is 1 + 2 × 6 + 3 × 4 = 25, equal to the plain sum 1 + 2 + 3 + 4 + 6 + 9.
        return param(0, 0) + x * (param(1, 0) + param(3, 0) * x + param(4, 0) * y) +
               y * (param(2, 0) + param(5, 0) * y);
    case 10:
        return param(0, 0) + x * (param(1, 0) + x * (param(3, 0) + param(6, 0) * x + param(7, 0) * y)) +
               y * (param(2, 0) + x * (param(4, 0) + param(8, 0) * y) + y * (param(5, 0) + param(9, 0) * y));
    default:
        return 0.0;
    }
}

double EKRectify::YTransPoint(int count, const EKMatrix& param, const EKPoint2d& point) const
{
    // Only the two-coefficient form differs between the axes, as it reads a single coordinate. The
    // larger forms use both, so the x routine evaluates them with the y coefficients.
    if (count == 2)
        return param.GetRowCount() < 2 || param.GetColCount() < 1 ? 0.0 : param(0, 0) + param(1, 0) * point.y;
    return XTransPoint(count, param, point);
}

} // namespace EKC
