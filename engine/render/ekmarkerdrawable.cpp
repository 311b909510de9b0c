#include "ekmarkerdrawable.h"

#include "ekdrawcontext.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "eklabelstyle.h"

namespace EKC {

void EKMarkerDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    const EKPoint3d p = geometry.GetPosition();
    m_vWorld = context.ToWorld(p.x, p.y, p.z, geometry.GetAltitudeMode());
}

bool EKMarkerDrawable::GetScreenItem(const EKGeometry& geometry, ScreenItem& item) const
{
    const auto* icon = dynamic_cast<const EKIconPointStyle3D*>(geometry.GetStyle());
    const auto* markerStyle = dynamic_cast<const EKMarkerStyle3D*>(icon);
    const auto* marker = dynamic_cast<const EKGeoMarker*>(&geometry);
    // A plain point shows only with a marker style.
    if (!marker && !markerStyle)
        return false;
    item = ScreenItem();
    item.world = m_vWorld;
    if (icon && icon->IsIconVisible()) {
        item.iconPath = icon->GetIconPath().Cstr();
        item.iconScale = icon->GetIconScale();
        item.iconColor = icon->GetIconColor();
    }
    if (marker && !marker->GetText().IsEmpty())
        item.text = marker->GetText().Cstr();
    if (markerStyle) {
        item.textStyle = markerStyle->GetTextStyle();
        item.avoidance = markerStyle->IsTextAvoidance();
    }
    if (const EKLabel* label = geometry.GetLabel())
        if (const EKLabelStyle* style = label->GetStyle())
            item.maxDistance = style->GetMaxVisibleDistance();
    return true;
}

} // namespace EKC
