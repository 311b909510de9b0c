/*
 * Edits the selected feature with the left button: drags or inserts vertices, or moves, scales,
 * raises and rotates whole objects. A press picks a mode and Begin takes a reference and a clone
 * of the feature; moves then change the feature in place, and the release ends the edit. Finish
 * records the change with the clone as the earlier state, while Drop just lets go. Object drags
 * are computed from the clone and the total distance since the press, so steps do not accumulate.
 * UpdateHandles separately keeps the overlay's vertex handles in line with the selection.
 */
#include "ekedittool.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturerenderer.h"
#include "ekgeoentity.h"
#include "ekgeopartsgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobefeatures.h"
#include "ekinteractionhandler.h"
#include "eklayer.h"
#include "ekrenderargs.h"
#include "ekvertexhandles.h"

namespace EKC {

namespace {

// Pixels within which a press catches a handle or a segment.
const double kGrabPixels = 6.0;

// Vertices of part 0 that carry handles: a ring's closing point has none.
int HandleCount(const EKGeoPartsGeometry& geometry)
{
    const int n = geometry.GetSubPntCount(0);
    return geometry.GetType() == EKGeometry::GEO_POLYGON && n > 1 ? n - 1 : n;
}

// Projects p onto the line and clamps t to the segment's ends. With a (0,0), b (10,0) and p
// (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment of zero length uses t = 0,
// which gives the distance to a and avoids dividing by zero.
double SegmentDistance(const EKPoint2d& p, const EKPoint2d& a, const EKPoint2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Every coordinate of to = the same coordinate of from, changed by shift.
void CopyShifted(const EKGeoPartsGeometry& from, EKGeoPartsGeometry& to, const std::function<void(EKPoint3d&)>& shift)
{
    for (int part = 0; part < from.GetSubCount() && part < to.GetSubCount(); ++part) {
        // The smaller count bounds the loop, so neither array is overrun if the two shapes differ.
        const int n = std::min(from.GetSubPntCount(part), to.GetSubPntCount(part));
        const EKPoint3d* source = from.GetPoints(part);
        EKPoint3d* target = to.GetPoints(part);
        for (int i = 0; i < n; ++i) {
            // The whole point is restored before shifting, which discards the result of the
            // previous drag step.
            target[i] = source[i];
            shift(target[i]);
        }
    }
}

} // namespace

EKEditTool::EKEditTool(EKInteractionHandler& handler)
    : m_Handler(handler)
{
}

EKEditTool::~EKEditTool()
{
    Drop();
}

EKFeatureRenderer* EKEditTool::Selected() const
{
    return dynamic_cast<EKFeatureRenderer*>(m_Handler.GetScene()->GetSelectedObject());
}

// A non-null result has at least one vertex in part 0, so callers can read the points without
// checking. Null covers no selection, a selection that is not a feature, and geometry without
// parts.
EKGeoPartsGeometry* EKEditTool::SelectedParts() const
{
    EKFeatureRenderer* renderer = Selected();
    auto* parts = renderer ? dynamic_cast<EKGeoPartsGeometry*>(renderer->GetFeature()->GetGeometry()) : nullptr;
    return parts && parts->GetSubPntCount(0) > 0 ? parts : nullptr;
}

int EKEditTool::FindHandle(const EKPoint2i& point) const
{
    const EKGeoPartsGeometry* parts = SelectedParts();
    if (!parts)
        return -1;
    const EKPoint3d* points = parts->GetPoints(0);
    int best = -1;
    double bestDistance = kGrabPixels;
    for (int i = 0; i < HandleCount(*parts); ++i) {
        EKPoint2d pixel;
        // A vertex that cannot be projected to a pixel cannot be grabbed.
        if (!m_Handler.ToPixel(points[i], parts->GetAltitudeMode(), pixel))
            continue;
        const double distance = std::hypot(pixel.x - point.x, pixel.y - point.y);
        // Exactly 6 pixels still counts, and of two equally near handles the later one wins.
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int EKEditTool::FindSegment(const EKPoint2i& point) const
{
    const EKGeoPartsGeometry* parts = SelectedParts();
    if (!parts)
        return -1;
    const EKPoint3d* points = parts->GetPoints(0);
    const EKPoint2d at(point.x, point.y);
    int best = -1;
    double bestDistance = kGrabPixels;
    // Runs over the closing point too, unlike the handles: ring A B C A has segments 0, 1 and 2,
    // the last being the edge from C back to A.
    for (int i = 0; i + 1 < parts->GetSubPntCount(0); ++i) {
        EKPoint2d a, b;
        if (!m_Handler.ToPixel(points[i], parts->GetAltitudeMode(), a) ||
            !m_Handler.ToPixel(points[i + 1], parts->GetAltitudeMode(), b))
            continue;
        const double distance = SegmentDistance(at, a, b);
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool EKEditTool::Handle(const EKActionInput& input)
{
    switch (input.kind) {
    case EKActionInput::L_DOWN:
        // Cleared at each press and set by Begin. Drop leaves it alone, so it still tells after
        // the release whether the press was taken.
        m_bUsedPress = false;
        // An edit still open here must be closed first, because Begin overwrites m_pFeature
        // without releasing the old reference.
        if (m_eMode != NONE)
            Finish();
        return Press(input);
    case EKActionInput::MOVE:
        if (m_eMode == NONE)
            return false;
        if (input.buttons & 1)
            Drag(input.point);
        // An open edit claims every move, even one that changes nothing, so navigation does not
        // turn the globe meanwhile.
        return true;
    case EKActionInput::L_UP: {
        if (m_eMode == NONE)
            return false;
        // An inserted vertex has already changed the feature at the press, so it is recorded even
        // if the mouse never moved.
        if (m_bDragging || m_bInserted) {
            Finish();
        } else if (m_eMode == VERTEX && input.click && m_Handler.GetAction() == EKEA_SELECT) {
            // A click on a handle reports the node (the palette deletes or splits it there).
            EKGeometry* geometry = m_pFeature->GetGeometry();
            // Saved because Drop resets m_nVertex to -1. Dropping before the callback leaves the
            // tool idle, so code that changes the feature or the action from there finds no open
            // edit.
            const int node = m_nVertex;
            Drop();
            m_Handler.GetScene()->GetRenderArgs()->FireObjectEdit(geometry, node, EKEA_SELECT);
        } else {
            // The press changed nothing, so no history entry is made.
            Drop();
        }
        return true;
    }
    default: return false;
    }
}

// The select and insert-node actions work on vertices of the feature already selected; every other
// action goes to the object under the mouse. False leaves the press to navigation.
bool EKEditTool::Press(const EKActionInput& input)
{
    const EKEAction action = m_Handler.GetAction();
    if (action != EKEA_SELECT && action != EKEA_INSERT_NODE)
        return PressObject(input);
    EKGeoPartsGeometry* parts = SelectedParts();
    if (!parts)
        return false;
    // Handles are tried before segments, so in the insert-node action a press near a vertex drags
    // that vertex instead of adding another beside it.
    const int handle = FindHandle(input.point);
    if (handle >= 0) {
        Begin(VERTEX, Selected(), input.point);
        m_nVertex = handle;
        return true;
    }
    if (action != EKEA_INSERT_NODE)
        return false;
    const int segment = FindSegment(input.point);
    EKPoint3d geo;
    if (segment < 0 || !m_Handler.PickGround(input.point, geo))
        return false;
    EKFeatureRenderer* renderer = Selected();
    // Must come before InsertPoint: Begin clones the feature, and the clone has to lack the new
    // vertex to serve as the earlier state. Begin also clears m_bInserted, which is therefore set
    // further down.
    Begin(VERTEX, renderer, input.point);
    geo = m_Handler.Snap(input.point, geo, renderer->GetFeature());
    // The new vertex goes between the segment's ends: a hit on segment 1 of A B C inserts at index
    // 2 and gives A B X C. On a ring's closing edge it lands just before the closing point. The
    // mode is VERTEX, so further moves drag it at once.
    parts->InsertPoint(0, segment + 1, geo);
    m_nVertex = segment + 1;
    m_bInserted = true;
    m_pFeature->SetNeedRebuildRenderer(true);
    m_Handler.GetScene()->Refresh();
    m_Handler.GetScene()->GetRenderArgs()->FireObjectEdit(parts, segment + 1, EKEA_INSERT_NODE);
    return true;
}

bool EKEditTool::PressObject(const EKActionInput& input)
{
    EKGlobe3DScene* scene = m_Handler.GetScene();
    EKHitTestItem item;
    if (!scene->GetFeatures()->HitTest(input.point, item, false, true, true, false, 0) || !item.GetRenderer() ||
        !item.GetRenderer()->IsFeatureRenderer())
        return false;
    // A drag starting on a feature selects it first.
    if (!scene->GetRenderArgs()->IsEditSelectLocked())
        scene->GetFeatures()->Select(item.GetRenderer());
    // The selection is read again because Select may have changed it. With selection locked it
    // stays as it was, and the test below then accepts the press only on the feature already
    // selected.
    EKFeatureRenderer* renderer = Selected();
    const EKGeometry* geometry = renderer ? renderer->GetFeature()->GetGeometry() : nullptr;
    if (!geometry || renderer != item.GetRenderer())
        return false;
    // Scaling and rotating need an entity; moving and raising also work on geometry made of parts.
    const bool entity = dynamic_cast<const EKGeoEntity*>(geometry) != nullptr;
    EKPoint3d geo;
    switch (m_Handler.GetAction()) {
    case EKEA_MOVE_FEATURE:
        if (!m_Handler.PickGround(input.point, geo))
            return false;
        Begin(MOVE, renderer, input.point);
        // The ground point under the press, not the feature's position, is the origin of the move,
        // so the feature does not jump to the mouse.
        m_PressGeo = geo;
        return true;
    case EKEA_SCALE_MODEL:
        if (!entity)
            return false;
        Begin(SCALE, renderer, input.point);
        return true;
    case EKEA_RAISE_MODEL:
        Begin(RAISE, renderer, input.point);
        // Fixed at the press, so the rate stays the same throughout the drag. At a camera distance
        // of 1000 a pixel is worth 2, and dragging 30 pixels up raises by 60.
        m_dMetresPerPixel = 0.002 * m_Handler.CameraDistance();
        return true;
    case EKEA_ROTATE_MODEL:
        if (!entity)
            return false;
        Begin(ROTATE, renderer, input.point);
        return true;
    default: return false;
    }
}

// Opens an edit; none may be open already. The reference taken here is given back by Drop. The
// caller sets what belongs to its mode afterwards, such as the vertex index or the press position
// on the ground.
void EKEditTool::Begin(Mode mode, EKFeatureRenderer* renderer, const EKPoint2i& point)
{
    m_eMode = mode;
    m_pFeature = renderer->GetFeature();
    m_pFeature->AddRef();
    m_pLayer = renderer->GetLayer();
    m_pBackup.reset(m_pFeature->Clone());
    m_PressPixel = point;
    m_bDragging = false;
    m_bInserted = false;
    m_bUsedPress = true;
}

void EKEditTool::Drag(const EKPoint2i& point)
{
    if (!m_bDragging) {
        // Small movements do not start a drag, so a slightly shaky click remains a click. Once
        // m_bDragging is set this test is skipped, and the mouse can return to the press point
        // without the drag stopping.
        if (EKInteractionHandler::IsWithinClick(point, m_PressPixel))
            return;
        m_bDragging = true;
    }
    if (m_eMode == VERTEX) {
        auto* parts = dynamic_cast<EKGeoPartsGeometry*>(m_pFeature->GetGeometry());
        EKPoint3d geo;
        // With no ground under the mouse the vertex stays where the last move put it.
        if (!parts || !m_Handler.PickGround(point, geo))
            return;
        parts->SetPoint(0, m_nVertex, m_Handler.Snap(point, geo, m_pFeature));
    } else {
        DragObject(point);
    }
    m_pFeature->SetNeedRebuildRenderer(true);
    m_Handler.GetScene()->Refresh();
}

// Applies the whole offset since the press to the values in the backup. Dragging back to the press
// point therefore restores the original shape, and many small moves give the same result as one
// large one.
void EKEditTool::DragObject(const EKPoint2i& point)
{
    EKGeometry* geometry = m_pFeature->GetGeometry();
    const EKGeometry* before = m_pBackup->GetGeometry();
    if (!geometry || !before)
        return;
    auto* parts = dynamic_cast<EKGeoPartsGeometry*>(geometry);
    const auto* partsBefore = dynamic_cast<const EKGeoPartsGeometry*>(before);
    auto* entity = dynamic_cast<EKGeoEntity*>(geometry);
    const auto* entityBefore = dynamic_cast<const EKGeoEntity*>(before);
    // Used for geometry without parts; geometry with parts is shifted point by point from the
    // backup.
    const EKPoint3d start = before->GetPosition();
    // Upwards and rightwards are positive.
    const double up = m_PressPixel.y - point.y;
    const double right = point.x - m_PressPixel.x;
    switch (m_eMode) {
    case MOVE: {
        EKPoint3d geo;
        if (!m_Handler.PickGround(point, geo))
            return;
        const double dlon = geo.x - m_PressGeo.x, dlat = geo.y - m_PressGeo.y;
        if (parts && partsBefore)
            CopyShifted(*partsBefore, *parts, [&](EKPoint3d& p) {
                p.x += dlon;
                p.y += dlat;
            });
        else
            geometry->SetPosition(start.x + dlon, start.y + dlat, start.z);
        break;
    }
    case SCALE:
        if (entity && entityBefore) {
            // Growth is exponential, so the factor stays positive and equal distances up and down
            // cancel out: 70 pixels up roughly doubles the size, 70 down roughly halves it.
            const double factor = std::pow(1.01, up);
            const EKPoint3d scale = entityBefore->GetScale();
            entity->SetScale(EKPoint3d(scale.x * factor, scale.y * factor, scale.z * factor));
        }
        break;
    case RAISE: {
        const double dz = up * m_dMetresPerPixel;
        if (parts && partsBefore)
            CopyShifted(*partsBefore, *parts, [dz](EKPoint3d& p) { p.z += dz; });
        else
            geometry->SetPosition(start.x, start.y, start.z + dz);
        break;
    }
    case ROTATE:
        // One pixel is one unit of rotation: from 30, dragging 45 pixels right gives 75 and 45
        // left gives -15. Nothing here wraps the value.
        if (entity && entityBefore)
            entity->SetRotateZ(entityBefore->GetRotateZ() + right);
        break;
    default: break;
    }
}

void EKEditTool::Finish()
{
    if (!m_pFeature)
        return;
    m_pFeature->MarkModifyFlag(EKFeature::MODIFY_CHANGED);
    m_pFeature->SetNeedRebuildRenderer(true);
    if (m_pLayer)
        m_pLayer->SetModified(true);
    // One entry covers the whole edit, however many moves it took. It has to be added before Drop,
    // which frees the backup.
    m_Handler.GetScene()->GetRenderArgs()->GetEditHistory()->AddElem(m_pLayer, m_pBackup.get(), m_pFeature,
                                                                     EKEditHistory::EDIT_MODIFY);
    m_Handler.GetScene()->Refresh();
    Drop();
}

// Does not undo anything: a feature already changed keeps its change and gets its history entry,
// and an untouched one is released without a trace.
void EKEditTool::Cancel()
{
    if (m_bDragging || m_bInserted)
        Finish();
    else
        Drop();
}

// Closes the edit without recording it or restoring the backup, so changes already made to the
// feature stay. It does nothing harmful when no edit is open.
void EKEditTool::Drop()
{
    EKFeature* feature = m_pFeature;
    m_eMode = NONE;
    m_pFeature = nullptr;
    m_pLayer = nullptr;
    m_pBackup.reset();
    m_bDragging = m_bInserted = false;
    m_nVertex = -1;
    // Released last, when no member points to the feature any more.
    if (feature)
        feature->DecRef();
}

void EKEditTool::UpdateHandles()
{
    const EKEAction action = m_Handler.GetAction();
    const EKGeoPartsGeometry* parts =
        action == EKEA_SELECT || action == EKEA_INSERT_NODE ? SelectedParts() : nullptr;
    EKVertexHandles& handles = m_Handler.GetOverlay().GetHandles();
    // Selected() cannot be null here, because parts was reached through it.
    const EKFeature* feature = parts ? Selected()->GetFeature() : nullptr;
    if (!feature) {
        m_pHandleFeature = nullptr;
        handles.Clear();
        return;
    }
    const EKPoint3d* points = parts->GetPoints(0);
    const size_t count = (size_t)HandleCount(*parts);
    const std::vector<EKPoint3d>& shown = handles.GetPoints();
    // The feature, the vertex count and the altitude mode must all match for the shown handles to
    // be reused; an inserted or deleted vertex fails the count and rebuilds the whole set below.
    if (feature == m_pHandleFeature && count == shown.size() && parts->GetAltitudeMode() == handles.GetAltitudeMode()) {
        // A drag moves one vertex: only its handle follows.
        for (size_t i = 0; i < count; ++i)
            if (points[i] != shown[i])
                handles.Move(i, points[i]);
        return;
    }
    // Held without a reference and used just for comparison. The Forget methods have to clear it,
    // or a later feature at the same address could pass for this one.
    m_pHandleFeature = feature;
    handles.Set(std::vector<EKPoint3d>(points, points + count), parts->GetAltitudeMode());
}

void EKEditTool::ForgetLayer(const EKLayer* layer)
{
    if (m_pFeature && m_pLayer == layer)
        Drop();
    // Done for whichever layer is named, even one unrelated to the handles. The next UpdateHandles
    // finds no match and builds them again if a feature with vertices is still selected.
    m_pHandleFeature = nullptr;
    m_Handler.GetOverlay().GetHandles().Clear();
}

void EKEditTool::ForgetFeatures(const EKFeatureArray& features)
{
    // Goes through the whole array, since the edited feature and the one showing handles may be
    // different entries.
    for (int i = 0; i < features.GetSize(); ++i) {
        if (m_pFeature && features[i] == m_pFeature)
            Drop();
        if (features[i] == m_pHandleFeature) {
            m_pHandleFeature = nullptr;
            m_Handler.GetOverlay().GetHandles().Clear();
        }
    }
}

} // namespace EKC
