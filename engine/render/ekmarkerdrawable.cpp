/*
 * Turns a point or marker geometry into a screen item. Build stores the world position, and
 * GetScreenItem combines it with whatever the style, the marker text and the label provide. The
 * style decides between icon, dot and nothing; the label then adds its distance limit and possibly
 * a caption. Build has to run before GetScreenItem, which copies the stored position unchanged.
 */
#include "ekmarkerdrawable.h"

#include "ekdefaultstyles.h"
#include "ekdrawcontext.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "eklabelpictures.h"
#include "eklabelstyle.h"

namespace EKC {

namespace {

// Drawn for visible icons that name no picture; a dot where it cannot be read.
const char* DefaultIconPath()
{
    // Static so that the returned pointer outlives the call; the path is put together once, on
    // first use.
    static const EKString path = EKFile::GetAppPath() + "Resource/image/DefaultIcon.png";
    return path.Cstr();
}

} // namespace

void EKMarkerDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    const EKPoint3d p = geometry.GetPosition();
    m_vWorld = context.ToWorld(p.x, p.y, p.z, geometry.GetAltitudeMode());
}

bool EKMarkerDrawable::GetScreenItem(const EKGeometry& geometry, ScreenItem& item) const
{
    const EKStyle* style = StyleOf(geometry);
    const auto* icon = dynamic_cast<const EKIconPointStyle3D*>(style);
    // Cast from icon, so a null icon gives a null markerStyle as well.
    const auto* markerStyle = dynamic_cast<const EKMarkerStyle3D*>(icon);
    const auto* marker = dynamic_cast<const EKGeoMarker*>(&geometry);
    item = ScreenItem();
    item.world = m_vWorld;
    // A marker whose style hides the icon, or is of another kind, matches none of these branches
    // and goes on with a caption but no icon.
    if (icon && icon->IsIconVisible()) {
        item.iconPath = icon->GetIconPath().IsEmpty() ? DefaultIconPath() : icon->GetIconPath().Cstr();
        item.iconScale = icon->GetIconScale();
        item.iconColor = icon->GetIconColor();
    } else if (!style && marker) {
        item.iconPath = DefaultIconPath();
    } else if (!style) {
        item.dot = true;
        item.iconColor = EKDefaultStyles::Builtin().GetPointColor();
    } else if (!marker && !markerStyle) {
        // A plain point with a style of another kind shows nothing.
        return false;
    }
    // The marker's own text is set first; the label's text further down only fills the gap when
    // this leaves none.
    if (marker && !marker->GetText().IsEmpty())
        item.text = marker->GetText().Cstr();
    if (markerStyle) {
        item.textStyle = markerStyle->GetTextStyle();
        item.avoidance = markerStyle->IsTextAvoidance();
    }
    if (const EKLabel* label = geometry.GetLabel()) {
        if (const EKLabelStyle* labelStyle = label->GetStyle()) {
            item.maxDistance = labelStyle->GetMaxVisibleDistance();
            item.labelStyle = labelStyle;
            // A framed label shows the label's text when the marker has none.
            if (!item.text && !label->GetText().IsEmpty() && EKLabelPictures::IsFramed(labelStyle))
                item.text = label->GetText().Cstr();
        }
    }
    return true;
}

} // namespace EKC
