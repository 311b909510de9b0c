/*
 * Carries values between the property dialog's pages and the engine's 3D styles. An area page is
 * read into a polygon style, whose outline is a line style allocated for each write; texture
 * values travel both ways, out to a texture window and back into the parameters. Styles of unknown
 * kind have their type checked before they are cast. Nothing is kept between calls: each function
 * works on its arguments alone.
 */
#include "dialog/kvrpropertystyletool.h"

#include "widget/kvrareastyleinfo.h"
#include "widget/kvrstylepagetool.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekextrudestyle.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextureparam.h"

namespace KVR {

namespace KVRPropertyStyleTool {

using KVRStylePageTool::OpacityToAlphaCeil;

// The result is a raw pointer that the caller has to hand on or delete; WriteAreaPage gives it to
// the polygon style.
EKC::EKSimpleLineStyle3D* NewOutline(const QColor& color, int opacity, double width, int lineType)
{
    auto* outline = new EKC::EKSimpleLineStyle3D;
    KVRStylePageTool::FillLineStyle(*outline, color, OpacityToAlphaCeil(opacity), width, 0);
    // A line type outside 0 to 4, such as -1, leaves the 0 set in the line above.
    if (lineType >= 0 && lineType <= 4)
        outline->SetLineType(lineType);
    return outline;
}

void WriteAreaValues(EKC::EKSimplePolygonStyle3D& style, const QColor& color, int opacity, bool outline, bool fill)
{
    style.SetFillColor(KVRStylePageTool::ToEngineColor(color, OpacityToAlphaCeil(opacity)));
    style.SetOutlineVisible(outline);
    style.SetFill(fill);
}

void WriteAreaPage(EKC::EKSimplePolygonStyle3D& style, KVRAreaStyleInfo* page)
{
    WriteAreaValues(style, page->GetAreaColor(), page->GetAreaOpacity(), page->IsOutlineVisible(), page->IsAreaFill());
    style.SetOutlineStyleDirectly(NewOutline(page->GetOutlineColor(), page->GetOutlineOpacity(),
                                             page->GetOutlineWide(), page->GetOutlineStyle()));
}

EKC::EKSimpleLineStyle3D* AsLineStyle(EKC::EKStyle* style)
{
    return style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_LINE ? static_cast<EKC::EKSimpleLineStyle3D*>(style)
                                                                         : nullptr;
}

EKC::EKSimplePolygonStyle3D* AsPolygonStyle(EKC::EKStyle* style)
{
    return style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON
        ? static_cast<EKC::EKSimplePolygonStyle3D*>(style)
        : nullptr;
}

EKC::EKSimplePolygonStyle3D* PolygonStyleOr(EKC::EKStyle* style)
{
    EKC::EKSimplePolygonStyle3D* polygon = AsPolygonStyle(style);
    // A new style is attached to nothing yet. The caller sees by comparing the result with its
    // argument whether it has to take the style over.
    return polygon ? polygon : new EKC::EKSimplePolygonStyle3D;
}

void SetExtrudeType(EKC::EKExtrudeStyle& extrusion, int index)
{
    if (index >= 0 && index <= 2)
        extrusion.SetExtrudeType(3 - index);
}

void ShowTexture(KVRTexturePictureInfo* window, const EKC::EKTextureParam* param)
{
    // Without a texture the window still needs values: both size types 0, both sizes 1, no offset,
    // no rotation and an empty path, which also clears what an earlier texture left there.
    if (!param) {
        window->SetTextureValue(0, 1, 0, 1, 0, 0, 0, QString());
        return;
    }
    window->SetTextureValue(param->GetUSizeType(), param->GetUSize(), param->GetVSizeType(), param->GetVSize(),
                            param->GetStartU(), param->GetStartV(), param->GetRotation(),
                            QString::fromLocal8Bit(param->GetTexturePath().Cstr()));
}

void WriteTexture(EKC::EKTextureParam& param, const TextureValues& values)
{
    if (values.uSizeType == 0 || values.uSizeType == 1)
        param.SetUSizeType(values.uSizeType);
    if (values.vSizeType == 0 || values.vSizeType == 1)
        param.SetVSizeType(values.vSizeType);
    param.SetUSize(values.uSize);
    param.SetVSize(values.vSize);
    param.SetStartU(values.uStart);
    param.SetStartV(values.vStart);
    param.SetRotation(values.rotation);
    // Converted with the same local 8-bit encoding that ShowTexture reads, so a path that was
    // merely shown and handed back compares equal.
    const EKC::EKString path(values.path.toLocal8Bit().constData());
    // The renderer fetches the picture again only when told to.
    if (path != param.GetTexturePath()) {
        // Path and flag are set together. A change of size, offset or rotation alone skips both
        // and causes no reload.
        param.SetTexturePath(path);
        param.SetTextureChanged(true);
    }
}

} // namespace KVRPropertyStyleTool

} // namespace KVR
