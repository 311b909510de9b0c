/*
 * Turns a geometry's style into one line of text that tests can compare, and puts prepared styles
 * on geometries. StyleText begins with the altitude mode and the style's type number, then adds
 * the values of marker, simple line and simple polygon styles, writing colours through Color. The
 * setters build a style or texture with new and hand it to the geometry or its style without
 * keeping a pointer. SetTexture works on a style that is already there, while the other two
 * setters bring their own.
 */
#include "batchstylevalues.h"

#include "ekcolor3.h"
#include "ekgeometry.h"
#include "ekiconpointstyle3d.h"
#include "ekpipelinestyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ektextureparam.h"

namespace BatchStyleTest {

QString Color(const EKC::EKColor3& c)
{
    // Opaque red comes out as 255,0,0,255.
    int r = 0, g = 0, b = 0, a = 0;
    c.GetRGBA(r, g, b, a);
    return QString("%1,%2,%3,%4").arg(r).arg(g).arg(b).arg(a);
}

QString StyleText(const EKC::EKGeometry* geometry)
{
    QString text = QString("mode %1 ").arg(geometry->GetAltitudeMode());
    const EKC::EKStyle* style = geometry->GetStyle();
    // A geometry without a style still gives a comparable text: with altitude mode 0 it is "mode 0
    // none".
    if (!style)
        return text + "none";
    text += QString("type %1").arg(style->GetType());
    // The type number decides which cast is valid, so a new case must pair its constant with the
    // matching class. Other types, pipes among them, end after the type number.
    switch (style->GetType()) {
    case EKC::EKStyle::STYLE_MARKER: {
        const auto* marker = static_cast<const EKC::EKMarkerStyle3D*>(style);
        text += " icon " + Color(marker->GetIconColor());
        // Without a text style the label part is missing altogether, so gaining or losing one
        // changes the text.
        if (const EKC::EKTextStyle* label = marker->GetTextStyle())
            text += " label " + Color(label->GetForeColor()) + " " + Color(label->GetOutLineColor()) +
                    QString(" size %1 weight %2 outline %3 align %4")
                        .arg(label->GetFontSize())
                        .arg(label->GetFontWeight())
                        .arg(label->GetFontOutlineWeight())
                        .arg(label->GetAlign());
        break;
    }
    case EKC::EKStyle::STYLE_SIMPLE_LINE: {
        const auto* line = static_cast<const EKC::EKSimpleLineStyle3D*>(style);
        text += " line " + Color(line->GetLineColor()) + QString(" width %1").arg(line->GetLineWidth());
        break;
    }
    case EKC::EKStyle::STYLE_SIMPLE_POLYGON: {
        const auto* polygon = static_cast<const EKC::EKSimplePolygonStyle3D*>(style);
        // The two switches are written as adjacent digits, fill first: 10 means filled with no
        // outline.
        text += " fill " + Color(polygon->GetFillColor()) +
                QString(" %1%2").arg(int(polygon->IsFill())).arg(int(polygon->IsOutlineVisible()));
        if (const EKC::EKTextureParam* texture = polygon->GetTextureParam())
            text += QString(" texture %1 %2").arg(texture->GetUSize()).arg(texture->GetVSize());
        break;
    }
    default:
        break;
    }
    return text;
}

void SetPipeStyle(EKC::EKGeometry* geometry)
{
    geometry->SetStyleDirectly(new EKC::EKPipeLineStyle3D(EKC::EKStyle::STYLE_PIPE_LINE));
}

void SetMarkerStyle(EKC::EKGeometry* geometry, float red, float green, float blue, float alpha)
{
    auto* style = new EKC::EKMarkerStyle3D;
    style->SetIconColor(EKC::EKColor3(red, green, blue, alpha));
    geometry->SetStyleDirectly(style);
}

void SetTexture(EKC::EKGeometry* geometry, float uSize, float vSize, const char* path)
{
    auto* texture = new EKC::EKTextureParam;
    texture->SetUSize(uSize);
    texture->SetVSize(vSize);
    texture->SetTexturePath(path);
    // The cast is unchecked, so the geometry must already have a simple polygon style. A missing
    // style or one of another class would be undefined behaviour.
    static_cast<EKC::EKSimplePolygonStyle3D*>(geometry->GetStyle())->SetTextureParamDirectly(texture);
}

} // namespace BatchStyleTest
