// Features for the style pages, made in code, on a scene whose refreshes are counted, and a way
// to act on the modal dialog a page is about to run.
#pragma once

#include "stylescenefixture.h"

#include "ekfeature.h"
#include "ekgeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace StylePageTest {

// A feature owning the geometry, which owns the style (style may be null).
inline std::unique_ptr<EKC::EKFeature> FeatureWith(EKC::EKGeometry* geometry, EKC::EKStyle* style)
{
    geometry->SetStyleDirectly(style);
    auto feature = std::make_unique<EKC::EKFeature>();
    feature->SetGeometryDirectly(geometry);
    return feature;
}

inline std::unique_ptr<EKC::EKFeature> MarkerFeature()
{
    auto* style = new EKC::EKMarkerStyle3D;
    EKC::EKTextStyle text;
    style->SetTextStyleCopy(&text);
    return FeatureWith(new EKC::EKGeoMarker, style);
}

inline EKC::EKStyle* StyleOf(const EKC::EKFeature& feature)
{
    return feature.GetGeometry()->GetStyle();
}

// Alpha 0-255 of an engine colour.
inline int AlphaOf(const EKC::EKColor3& color)
{
    int r = 0, g = 0, b = 0, a = 0;
    color.GetRGBA(r, g, b, a);
    return a;
}

// Runs fn on the modal dialog of type Dialog once its exec() has started; fn closes it.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> fn)
{
    QTimer::singleShot(0, [fn] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            fn(dialog);
    });
}

} // namespace StylePageTest
