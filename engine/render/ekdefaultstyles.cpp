/*
 * Builds the fallback look from one colour constant, varying only line width and fill opacity.
 * Builtin hands out one shared instance, so a style changed through a returned pointer changes for
 * everyone who reads the set.
 */
#include "ekdefaultstyles.h"

#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"

namespace EKC {

namespace {

// Orange: visible on sea, forest and desert alike, and apart from the yellow of highlights.
const EKColor3 kColour(1.0f, 0.55f, 0.1f, 1.0f);
constexpr float kFillOpacity = 0.25f;
constexpr float kOutlineWidth = 1.5f;
constexpr float kLineWidth = 2.0f;

} // namespace

EKDefaultStyles::EKDefaultStyles()
    : m_pPolygon(new EKSimplePolygonStyle3D)
    , m_pLine(new EKSimpleLineStyle3D)
    , m_PointColor(kColour)
{
    m_pLine->SetLineColor(kColour);
    m_pLine->SetLineWidth(kLineWidth);
    EKColor3 fill = kColour;
    // Changes a copy, so outline, lines and points stay opaque.
    fill.a = kFillOpacity;
    m_pPolygon->SetFillColor(fill);
    auto outline = std::make_unique<EKSimpleLineStyle3D>();
    outline->SetLineColor(kColour);
    outline->SetLineWidth(kOutlineWidth);
    // After release() nothing in this class deletes the outline.
    m_pPolygon->SetOutlineStyleDirectly(outline.release());
}

// Defined here because unique_ptr needs the complete style types, which the header only declares.
EKDefaultStyles::~EKDefaultStyles() = default;

const EKDefaultStyles& EKDefaultStyles::Builtin()
{
    static const EKDefaultStyles styles;
    return styles;
}

} // namespace EKC
