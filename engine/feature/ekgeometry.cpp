/*
 * Keeps the state geometries share and works out bounds and moves through two hooks,
 * MergeCoordinates and Translate, which do nothing here until a derived kind overrides them.
 * Bounds come from merging coordinates into an empty box, the default position is the centre of
 * those bounds, and a move is a Translate by the difference. Name, boxes, styles, label and camera
 * state sit behind owning pointers that stay null until something is stored.
 */
#include "ekgeometry.h"

#include "ekcamerastate.h"
#include "ekextrudestyle.h"
#include "ekgeometrykmlwriter.h"
#include "eklabel.h"
#include "ekstyle.h"

namespace EKC {

EKGeometry::EKGeometry() = default;

// Null members stay null in the copy. The style goes through Clone because its concrete kind is
// not known here, while the other parts are copied by their own constructors.
EKGeometry::EKGeometry(const EKGeometry& other)
    : m_pName(other.m_pName ? new EKString(*other.m_pName) : nullptr),
      m_pBoxes(other.m_pBoxes ? new StoredBoxes(*other.m_pBoxes) : nullptr),
      m_pStyle(other.m_pStyle ? other.m_pStyle->Clone() : nullptr),
      m_pLabel(other.m_pLabel ? new EKLabel(*other.m_pLabel) : nullptr),
      m_pExtrudeStyle(other.m_pExtrudeStyle ? new EKExtrudeStyle(*other.m_pExtrudeStyle) : nullptr),
      m_pCameraState(other.m_pCameraState ? new EKCameraState(*other.m_pCameraState) : nullptr),
      m_dAltitude(other.m_dAltitude),
      m_nID(other.m_nID),
      m_nCustomID(other.m_nCustomID),
      m_nAltitudeMode(other.m_nAltitudeMode),
      m_bModified(other.m_bModified),
      m_bAsynLoaded(other.m_bAsynLoaded),
      m_bHighlight(other.m_bHighlight)
{
}

// Defined here, where the types the header merely forward-declares are complete; the owning
// pointers need that to delete them.
EKGeometry::~EKGeometry() = default;

const EKString& EKGeometry::GetName() const
{
    static const EKString empty;
    return m_pName ? *m_pName : empty;
}

void EKGeometry::SetName(const EKString& name)
{
    if (m_pName)
        *m_pName = name;
    else if (!name.IsEmpty())
        m_pName = std::make_unique<EKString>(name);
}

EKGeometry::StoredBoxes& EKGeometry::Boxes()
{
    if (!m_pBoxes)
        m_pBoxes = std::make_unique<StoredBoxes>();
    return *m_pBoxes;
}

// Reading through a const geometry allocates nothing: without stored boxes it answers a shared
// empty one. The non-const overload creates the store.
const EKBBox& EKGeometry::GetBBox() const
{
    static const EKBBox empty;
    return m_pBoxes ? m_pBoxes->bbox : empty;
}

const EKGeoBBox& EKGeometry::GetGeoBBox() const
{
    static const EKGeoBBox empty;
    return m_pBoxes ? m_pBoxes->geoBBox : empty;
}

void EKGeometry::ComputeGeoBBox()
{
    EKGeoBBox box;
    // The local box starts empty, so the stored bounds are replaced, not widened, and old extents
    // do not linger after a move.
    MergeCoordinates(box);
    if (!box.IsEmpty()) {
        Boxes().geoBBox = box;
    }
}

EKRect2d EKGeometry::GetGeoBounds() const
{
    EKGeoBBox box;
    MergeCoordinates(box);
    if (box.IsEmpty()) {
        box = GetGeoBBox();
    }
    return box.IsEmpty() ? EKRect2d() : box.GetGeoBounds();
}

void EKGeometry::MergeCoordinates(EKGeoBBox&) const {}

void EKGeometry::Translate(double, double, double) {}

EKPoint3d EKGeometry::GetScale() const
{
    return EKPoint3d(1.0, 1.0, 1.0);
}

EKPoint3d EKGeometry::GetRotation() const
{
    return EKPoint3d(0.0, 0.0, 0.0);
}

EKPoint3d EKGeometry::GetPosition() const
{
    const EKPoint2d centre = GetGeoBounds().CenterPoint();
    return EKPoint3d(centre.x, centre.y, 0.0);
}

// Moves by the difference to the current position. A ground overlay centred at (10, 20) with
// altitude 5, sent to (12, 20, 8), is translated by (2, 0, 3).
void EKGeometry::SetPosition(double x, double y, double z)
{
    const EKPoint3d current = GetPosition();
    Translate(x - current.x, y - current.y, z - current.z);
}

void EKGeometry::SetStyleDirectly(EKStyle* style)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
    // dangling pointer, hence the comparison.
    if (style != m_pStyle.get()) {
        m_pStyle.reset(style);
    }
}

void EKGeometry::SetStyleCopy(const EKStyle* style)
{
    // The clone is made before the old style goes: style may be the current one.
    m_pStyle.reset(style ? style->Clone() : nullptr);
}

void EKGeometry::SetLabelDirectly(EKLabel* label)
{
    if (label != m_pLabel.get()) {
        m_pLabel.reset(label);
    }
}

void EKGeometry::SetLabelCopy(const EKLabel* label)
{
    m_pLabel.reset(label ? new EKLabel(*label) : nullptr);
}

void EKGeometry::SetExtrudeStyleDirectly(EKExtrudeStyle* style)
{
    if (style != m_pExtrudeStyle.get()) {
        m_pExtrudeStyle.reset(style);
    }
}

void EKGeometry::SetExtrudeStyleCopy(const EKExtrudeStyle* style)
{
    m_pExtrudeStyle.reset(style ? new EKExtrudeStyle(*style) : nullptr);
}

void EKGeometry::SetCameraStateCopy(const EKCameraState* state)
{
    m_pCameraState.reset(state ? new EKCameraState(*state) : nullptr);
}

bool EKGeometry::Save(const EKString& path) const
{
    return EKGeometryKmlWriter::Write(*this, path);
}

} // namespace EKC
