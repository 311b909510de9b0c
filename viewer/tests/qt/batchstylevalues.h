// Styles of geometries read and set where the style headers cannot meet the render device's
// (both name a line type enum).
#pragma once

#include <QString>

namespace EKC {
class EKColor3;
class EKGeometry;
} // namespace EKC

namespace BatchStyleTest {

// "r,g,b,a" with components 0-255.
QString Color(const EKC::EKColor3& color);
// The altitude mode and the style values the batch dialogs edit, as one comparable text.
QString StyleText(const EKC::EKGeometry* geometry);

// Gives the geometry a pipe style (kind 400) of its own.
void SetPipeStyle(EKC::EKGeometry* geometry);
// Gives the geometry a marker style with only an icon colour.
void SetMarkerStyle(EKC::EKGeometry* geometry, float red, float green, float blue, float alpha);
// A texture on the geometry's polygon style (which must be one).
void SetTexture(EKC::EKGeometry* geometry, float uSize, float vSize, const char* path);

} // namespace BatchStyleTest
