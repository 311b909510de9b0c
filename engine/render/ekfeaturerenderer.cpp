/*
 * Turns one feature's geometry into a drawable and keeps it until something it was built from
 * changes. Prepare makes a key from the geometry and the context, compares it with that of the
 * last build, and builds again on a difference, a rebuild flag or a provisional drawable. Much of
 * the key is a hash fed by MakeKey and AddPoints, so coordinates edited in place are noticed
 * without a flag. The feature is held by reference count from constructor to destructor.
 */
#include "ekfeaturerenderer.h"

#include <cstring>

#include "ekdrawcontext.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturedrawable.h"
#include "ekfnvhash.h"
#include "ekgeoentity.h"
#include "ekgeogroundoverlay.h"
#include "ekgeometry.h"
#include "ekgeomodel.h"
#include "ekgeomultigeometry.h"
#include "ekgeopartsgeometry.h"

namespace EKC {

namespace {

// Feeds the points of a geometry (every part of a multi-geometry) and gives their count (1
// for a geometry without points of its own).
int AddPoints(const EKGeometry& geometry, EKFnvHash& sum)
{
    if (const auto* multi = dynamic_cast<const EKGeoMultiGeometry*>(&geometry)) {
        int count = 0;
        for (int i = 0; i < multi->GetCount(); ++i) {
            // The type goes in ahead of the part's points, so a part replaced by another type with
            // the same points still changes the hash. A null part counts as type 0.
            const int type = multi->GetGeometry(i) ? multi->GetGeometry(i)->GetType() : 0;
            sum.Add(&type, sizeof type);
            if (type)
                count += AddPoints(*multi->GetGeometry(i), sum);
            else
                sum.Add(&count, sizeof count);
        }
        return count;
    }
    const auto* parts = dynamic_cast<const EKGeoPartsGeometry*>(&geometry);
    if (!parts) {
        sum.Add(geometry.GetPosition());
        return 1;
    }
    for (int i = 0; i < parts->GetSubCount(); ++i) {
        const int n = parts->GetSubPntCount(i);
        // Hashing the size of each part keeps the same five points split 2 + 3 apart from 3 + 2.
        sum.Add(&n, sizeof n);
        const EKPoint3d* points = parts->GetPoints(i);
        for (int k = 0; k < n; ++k) {
            // Gathered as three doubles for AddWords, which takes 3 hash steps a point where
            // feeding bytes would take 24.
            const double xyz[3] = {points[k].x, points[k].y, points[k].z};
            sum.AddWords(xyz, 3);
        }
    }
    return parts->GetPointCount();
}

} // namespace

EKFeatureRenderer::EKFeatureRenderer(EKFeature* feature, EKLayer* layer)
    : m_pFeature(feature)
{
    SetLayer(layer);
    m_pFeature->AddRef();
    // With several renderers on one feature the first stays registered; later ones only hold their
    // reference.
    if (m_pFeature->GetRenderer() == nullptr)
        m_pFeature->SetRenderer(this);
    SetName(m_pFeature->GetName());
}

EKFeatureRenderer::EKFeatureRenderer()
    : m_pFeature(new EKFeature)
{
    // The new feature's one reference is this renderer's.
    m_pFeature->SetRenderer(this);
}

EKFeatureRenderer::~EKFeatureRenderer()
{
    // Another renderer may be the registered one, and clearing it here would detach it. This has
    // to happen before DecRef, which may end the feature's life.
    if (m_pFeature->GetRenderer() == this)
        m_pFeature->SetRenderer(nullptr);
    m_pFeature->DecRef();
}

void EKFeatureRenderer::SetGeometryCopy(const EKGeometry* geometry)
{
    // The clone is made before reset frees the old copy, so even this renderer's present copy may
    // be passed in.
    m_pGeometry.reset(geometry ? geometry->Clone() : nullptr);
    // The key covers only what MakeKey reads; the flag forces a build for a copy that differs in
    // something else.
    SetNeedRebuildRenderer(true);
}

EKGeometry* EKFeatureRenderer::GetGeometry() const
{
    return m_pGeometry ? m_pGeometry.get() : m_pFeature->GetGeometry();
}

EKFeatureRenderer::BuildKey EKFeatureRenderer::MakeKey(const EKGeometry* geometry, const EKDrawContext& context)
{
    BuildKey key;
    key.geometry = geometry;
    // Without geometry the key keeps its defaults and so equals a new renderer's m_BuiltKey; with
    // no flag set, Prepare then returns its null drawable at once.
    if (!geometry)
        return key;
    key.type = geometry->GetType();
    key.altitudeMode = geometry->GetAltitudeMode();
    key.exaggeration = context.GetExaggeration();
    EKFnvHash sum;
    sum.Add(geometry->GetPosition());
    sum.Add(geometry->GetScale());
    sum.Add(geometry->GetRotation());
    sum.Add(geometry->GetAltitude());
    key.pointCount = AddPoints(*geometry, sum);
    if (const auto* entity = dynamic_cast<const EKGeoEntity*>(geometry)) {
        const int align = entity->GetAlign();
        sum.Add(&align, sizeof align);
    }
    if (const auto* model = dynamic_cast<const EKGeoModel*>(geometry)) {
        // For models the count is that of meshes, replacing the one from AddPoints. Meshes are
        // hashed by address: swapping one is noticed, but a change inside a mesh needs a rebuild
        // flag.
        key.pointCount = model->GetMeshArray().GetSize();
        for (int i = 0; i < model->GetMeshArray().GetSize(); ++i) {
            const void* mesh = model->GetMeshArray()[i];
            sum.Add(&mesh, sizeof mesh);
        }
        if (const auto* instances = dynamic_cast<const EKGeoInstanceModel*>(model))
            for (int i = 0; i < instances->GetInstancesNum(); ++i) {
                const EKGeoInstanceModel::InstanceGeometry g = instances->GetInstanceGeometry(i);
                // All nine values of every instance go in, so changing a single instance is enough
                // to bring a rebuild.
                for (double value : {g.tx, g.ty, g.tz, g.rx, g.ry, g.rz, g.sx, g.sy, g.sz})
                    sum.Add(value);
            }
    }
    if (const auto* overlay = dynamic_cast<const EKGeoGroundOverlay*>(geometry)) {
        const EKRect2d& r = overlay->GetDataRect();
        sum.Add(r.left);
        sum.Add(r.top);
        sum.Add(r.right);
        sum.Add(r.bottom);
        sum.Add(overlay->GetRotationValue());
        sum.Add(overlay->GetImagePath().Cstr(), (size_t)overlay->GetImagePath().GetLength());
    }
    if (key.altitudeMode != EKGeometry::ALTITUDE_ABSOLUTE) {
        // Terrain arriving under a feature that follows the ground moves it: the ground under its
        // position (and first point) is part of what it was built from.
        const EKPoint3d p = geometry->GetPosition();
        sum.Add(context.GetGroundHeight(p.x, p.y));
        const EKGeometry* first = geometry;
        // The first child may be null; dynamic_cast turns that into null again and the point
        // lookup below is passed over.
        if (const auto* multi = dynamic_cast<const EKGeoMultiGeometry*>(geometry))
            first = multi->GetGeometry(0);
        if (const auto* parts = dynamic_cast<const EKGeoPartsGeometry*>(first))
            if (parts->GetSubPntCount(0) > 0)
                sum.Add(context.GetGroundHeight(parts->GetPoints(0)[0].x, parts->GetPoints(0)[0].y));
    }
    if (const EKExtrudeStyle* extrude = geometry->GetExtrudeStyle()) {
        const int type = extrude->GetExtrudeType();
        sum.Add(&type, sizeof type);
        sum.Add(extrude->GetExtrudeValue());
    }
    key.checksum = sum.Get();
    return key;
}

EKFeatureDrawable* EKFeatureRenderer::Prepare(const EKDrawContext& context)
{
    EKGeometry* geometry = GetGeometry();
    const BuildKey key = MakeKey(geometry, context);
    // The key is made even when a flag already decides, because it must be stored as the state of
    // this build. A provisional drawable is built again on every call until it stops being so.
    const bool rebuild = IsNeedRebuildRenderer() || m_pFeature->IsNeedRebuildRenderer() || !(key == m_BuiltKey) ||
                         (m_pDrawable && m_pDrawable->IsProvisional());
    if (!rebuild)
        return m_pDrawable.get();
    // Both flags go down before Build runs, so one raised during the build survives to the next
    // call. Either one left up would cause a rebuild every frame.
    SetNeedRebuildRenderer(false);
    m_pFeature->SetNeedRebuildRenderer(false);
    m_BuiltKey = key;
    if (!geometry) {
        m_pDrawable.reset();
        return nullptr;
    }
    // A drawable of the same type is kept and built anew in place. After a Create that gave null,
    // the next rebuild tries Create again.
    if (!m_pDrawable || key.type != m_nDrawableType) {
        m_pDrawable = EKFeatureDrawable::Create(key.type);
        m_nDrawableType = key.type;
    }
    if (m_pDrawable)
        m_pDrawable->Build(*geometry, context);
    return m_pDrawable.get();
}

bool EKFeatureRenderer::IsWithinDistance(const EKDrawContext& context, double minDistance, double maxDistance) const
{
    // Without limits even a renderer lacking geometry passes; once either limit is set, it counts
    // as out of range.
    if (minDistance <= 0.0 && maxDistance <= 0.0)
        return true;
    const EKGeometry* geometry = GetGeometry();
    if (!geometry)
        return false;
    const EKPoint3d p = geometry->GetPosition();
    // Measured from the eye to the geometry's position, not to its nearest point, so a long line
    // can drop out while part of it is close. With limits 0 and 500, a distance of 500 still
    // passes.
    const double distance = (context.ToWorld(p.x, p.y, p.z, geometry->GetAltitudeMode()) - context.GetEye()).Length();
    return (minDistance <= 0.0 || distance >= minDistance) && (maxDistance <= 0.0 || distance <= maxDistance);
}

bool EKFeatureRenderer::IsHighlighted(const EKDrawContext& context) const
{
    const EKGeometry* geometry = GetGeometry();
    return m_pFeature->IsHighlight() || (geometry && geometry->IsHighlight()) ||
           (context.GetHoverFeature() && context.GetHoverFeature() == m_pFeature);
}

} // namespace EKC
