/*
 * Gathers stateless helpers for style pages: conversions between page values and engine colours,
 * type-checked lookups and builders for shared controls. Colours go out through an alpha
 * conversion and ToEngineColor and come back through ToPage or ToPageIcon, which truncate, so a
 * percentage may not survive the round trip. The lookups answer null on a mismatch and can be
 * chained, the geometry found by one going straight into the other. Connecting the built controls
 * is left to the caller.
 */
#include "widget/kvrstylepagetool.h"

#include "engine/kvrengine.h"
#include "widget/kvrclickedlineedit.h"

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "eksimplelinestyle3d.h"

#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

namespace KVR {
namespace KVRStylePageTool {

// 70 percent is 178.5 and becomes 178 here, but 179 in the rounded-up variant. Neither clamps, so
// the input has to lie within 0 to 100.
int OpacityToAlpha(int opacity)
{
    return static_cast<int>(opacity / 100.0 * 255.0);
}

int OpacityToAlphaCeil(int opacity)
{
    return static_cast<int>(std::ceil(opacity / 100.0 * 255.0));
}

EKC::EKColor3 ToEngineColor(const QColor& color, int alpha)
{
    EKC::EKColor3 engineColor(1.0f, 1.0f, 1.0f, 1.0f);
    engineColor.SetValue4i(color.red(), color.green(), color.blue(), alpha);
    return engineColor;
}

// Alpha 127, which OpacityToAlpha makes of 50 percent, comes back as 49; alpha 128 from the
// rounded-up variant comes back as 50.
PageColor ToPage(const EKC::EKColor3& engineColor)
{
    int red = 0, green = 0, blue = 0, alpha = 0;
    engineColor.GetRGBA(red, green, blue, alpha);
    return {QColor(red, green, blue, alpha), int(alpha / 255.0 * 100.0)};
}

PageColor ToPageIcon(const EKC::EKColor3& engineColor)
{
    // The components are scaled as fractions of 1: 0.5 gives 127 for a colour and 50 for the
    // opacity.
    return {QColor(int(engineColor.r * 255), int(engineColor.g * 255), int(engineColor.b * 255), 255),
            int(engineColor.a * 100)};
}

bool FlagOfState(int state, bool previous)
{
    if (state == Qt::Checked)
        return true;
    if (state == Qt::Unchecked)
        return false;
    return previous;
}

QString ColorFieldSheet(const QColor& color)
{
    return QString("background-color:rgb(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

void FillLineStyle(EKC::EKSimpleLineStyle3D& style, const QColor& color, int alpha, double wide, int lineType)
{
    style.SetLineColor(ToEngineColor(color, alpha));
    style.SetLineWidth(static_cast<float>(wide));
    // Any other line type leaves the style's present one in place, though colour and width have
    // already been written.
    if (lineType >= EKC::LINE_SOLID && lineType <= EKC::LINE_DASH_DOT_DOT)
        style.SetLineType(lineType);
}

// The type check is what lets callers cast the result to the matching class.
EKC::EKGeometry* GeometryOfType(EKC::EKFeature* feature, int geometryType)
{
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    return geometry && geometry->GetType() == geometryType ? geometry : nullptr;
}

EKC::EKStyle* StyleOfType(EKC::EKGeometry* geometry, int styleType)
{
    EKC::EKStyle* style = geometry ? geometry->GetStyle() : nullptr;
    return style && style->GetType() == styleType ? style : nullptr;
}

QImage MarkerIconImage(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    const QImage image(path);
    // A null image or one already 32 x 32 is passed on unscaled; a 64 x 16 picture is squeezed to
    // a square.
    if (image.isNull() || image.size() == QSize(32, 32))
        return image;
    return image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void RefreshScene(KVREngine* engine)
{
    if (engine && engine->scene)
        engine->scene->Refresh();
}

QComboBox* CreateHeightModeBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("紧贴地表"), QStringLiteral("相对地表"), QStringLiteral("海拔高度")});
    return box;
}

KVRClickedLineEdit* CreateColorField(QWidget* parent)
{
    auto* field = new KVRClickedLineEdit(parent);
    field->setReadOnly(true);
    field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Equal minimum and maximum widths pin the field at 60 pixels, while the height is left to the
    // size hint.
    field->setMinimumSize(60, 0);
    field->setMaximumSize(60, QWIDGETSIZE_MAX);
    return field;
}

QSpinBox* CreateOpacityBox(QWidget* parent, const QString& suffix)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setSingleStep(1);
    box->setSuffix(suffix);
    return box;
}

void AddColorOpacityRow(QGridLayout* grid, const QString& colorText, KVRClickedLineEdit* colorField,
    const QString& opacityText, QSpinBox* opacityBox)
{
    // The labels start without a parent and get one through the grid once it belongs to a widget.
    auto* colorLabel = new QLabel(colorText);
    colorLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* opacityLabel = new QLabel(opacityText);
    opacityLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    opacityLabel->setMinimumWidth(70);
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(colorField, 0, 1);
    grid->addWidget(opacityLabel, 0, 3);
    grid->addWidget(opacityBox, 0, 4);
}

} // namespace KVRStylePageTool
} // namespace KVR
