#pragma once

#include <QColor>
#include <QString>

namespace EKC {
class EKExtrudeStyle;
class EKSimpleLineStyle3D;
class EKSimplePolygonStyle3D;
class EKStyle;
class EKTextureParam;
} // namespace EKC

namespace KVR {

class KVRAreaStyleInfo;
class KVRTexturePictureInfo;

// Writing the property dialog's style pages into extrusion and polygon styles, shared by the
// live editing slots and by OK.
namespace KVRPropertyStyleTool {

// Texture values as a texture window reports them.
struct TextureValues
{
    int uSizeType;
    float uSize;
    int vSizeType;
    float vSize;
    float uStart;
    float vStart;
    float rotation;
    QString path;
};

// A new outline: colour with the opacity rounded up, type 0, the width, then the line type.
EKC::EKSimpleLineStyle3D* NewOutline(const QColor& color, int opacity, double width, int lineType);
// Fill colour, fill and outline flags and a new outline from an area page.
void WriteAreaPage(EKC::EKSimplePolygonStyle3D& style, KVRAreaStyleInfo* page);
// Fill colour with the opacity rounded up, outline and fill flags.
void WriteAreaValues(EKC::EKSimplePolygonStyle3D& style, const QColor& color, int opacity, bool outline, bool fill);

// The style when it is of that kind, else null: an extrusion read from a file may carry the
// other kind of tail, and writing through the wrong type would corrupt it.
EKC::EKSimpleLineStyle3D* AsLineStyle(EKC::EKStyle* style);
EKC::EKSimplePolygonStyle3D* AsPolygonStyle(EKC::EKStyle* style);
// The polygon style when the style is one, else a new one.
EKC::EKSimplePolygonStyle3D* PolygonStyleOr(EKC::EKStyle* style);

// Page index 0, 1, 2 to extrude type 3, 2, 1; other indices leave the type.
void SetExtrudeType(EKC::EKExtrudeStyle& extrusion, int index);

// Shows the texture in the window, or the defaults without one.
void ShowTexture(KVRTexturePictureInfo* window, const EKC::EKTextureParam* param);
// Writes the values into the texture; size types other than 0 and 1 leave the stored type.
void WriteTexture(EKC::EKTextureParam& param, const TextureValues& values);

} // namespace KVRPropertyStyleTool

} // namespace KVR
