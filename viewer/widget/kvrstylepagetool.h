#pragma once

#include <QColor>
#include <QString>

class QComboBox;
class QGridLayout;
class QImage;
class QSpinBox;
class QWidget;

namespace EKC {
class EKColor3;
class EKFeature;
class EKGeometry;
class EKSimpleLineStyle3D;
class EKStyle;
} // namespace EKC

namespace KVR {

class KVRClickedLineEdit;
class KVREngine;

// What the feature style pages share: opacity to alpha, colour fields, the height-mode row and
// the typed access to a geometry's style.
namespace KVRStylePageTool {

// Opacity in percent to an alpha 0-255, truncated toward zero (50 gives 127).
int OpacityToAlpha(int opacity);
// The same, rounded up (70 gives 179).
int OpacityToAlphaCeil(int opacity);
// Red, green and blue of the colour with the given alpha 0-255.
EKC::EKColor3 ToEngineColor(const QColor& color, int alpha);

// A page colour from an engine colour: the colour with its alpha, and the alpha as a percentage.
struct PageColor
{
    QColor color;
    int opacity;
};
PageColor ToPage(const EKC::EKColor3& engineColor);
// An icon colour: red, green and blue truncated, alpha 255, and the alpha component as a percentage.
PageColor ToPageIcon(const EKC::EKColor3& engineColor);

// A switch's state to a flag; partially checked keeps the previous flag.
bool FlagOfState(int state, bool previous);

// Style sheet that shows a colour as a field's background.
QString ColorFieldSheet(const QColor& color);

// Fills a line style: colour with alpha, width, and the line type only when it is 0 to 4.
void FillLineStyle(EKC::EKSimpleLineStyle3D& style, const QColor& color, int alpha, double wide, int lineType);

// The feature's geometry when it is of the geometry type; else null (also for a null feature).
EKC::EKGeometry* GeometryOfType(EKC::EKFeature* feature, int geometryType);
// The geometry's style when it is of the style type; else null.
EKC::EKStyle* StyleOfType(EKC::EKGeometry* geometry, int styleType);

// A marker icon's picture brought to 32 x 32 (stretched); null when the file is no image.
QImage MarkerIconImage(const QString& path);

// Redraws the engine's globe scene; nothing without an engine or a scene.
void RefreshScene(KVREngine* engine);

// A height-mode box: 0 "紧贴地表", 1 "相对地表", 2 "海拔高度".
QComboBox* CreateHeightModeBox(QWidget* parent);

// A read-only colour field exactly 60 pixels wide whose background shows the colour.
KVRClickedLineEdit* CreateColorField(QWidget* parent);
// An opacity box 0 to 100 in steps of 1, with the suffix.
QSpinBox* CreateOpacityBox(QWidget* parent, const QString& suffix);
// Row 0 of the line and area grids: colour label and field, a free column, opacity label and box.
void AddColorOpacityRow(QGridLayout* grid, const QString& colorText, KVRClickedLineEdit* colorField,
    const QString& opacityText, QSpinBox* opacityBox);

} // namespace KVRStylePageTool

} // namespace KVR
