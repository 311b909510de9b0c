// The buffer's look: a red outline over a mostly transparent yellow fill. Kept apart from the
// scene cases, whose device headers name the line types differently.
#include "dialog/kvrcreatebufferdialog.h"

#include "ekfeature.h"
#include "ekgeopolyline3d.h"
#include "eklayer.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns the four channels as one vector, so a single comparison covers them and a failure prints
// them all.
std::vector<int> Rgba(const EKC::EKColor3& color)
{
    int r, g, b, a;
    color.GetRGBA(r, g, b, a);
    return {r, g, b, a};
}

} // namespace

TEST(BufferStyle, TheBufferIsOutlinedRedAndFilledTranslucentYellow)
{
    const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.001, 39.0, 0.0}};
    EKC::EKGeoPolyline3D line;
    line.Make(points, 2);
    // The layer and the line live on the stack and the dialog gets only their addresses, so it is
    // deleted before they go out of scope.
    EKC::EKLayer target(nullptr, "target");
    auto* dialog = new KVR::KVRCreateBufferDialog(nullptr);
    dialog->SetTargetLayer(&target);
    dialog->SetSourceGeometry(&line);
    EKC::EKFeature* result = nullptr;
    QObject::connect(dialog, &KVR::KVRCreateBufferDialog::SignalAddBufferDataToNode,
                     [&result](QString, EKC::EKFeature* feature) {
                         // Takes a reference so that the feature can still be read after the
                         // signal has returned; the DecRef at the end gives it back.
                         feature->Sink();
                         result = feature;
                     });
    // The lambda is called directly from within this call, so the result is set by the time it
    // returns.
    dialog->SlotDoCreateBuffer();
    ASSERT_NE(result, nullptr);
    const auto* style = dynamic_cast<const EKC::EKSimplePolygonStyle3D*>(result->GetGeometry()->GetStyle());
    ASSERT_NE(style, nullptr);
    // An alpha of 60 out of 255 leaves the fill about 24 percent opaque, while the outline below
    // is fully opaque.
    EXPECT_EQ(Rgba(style->GetFillColor()), (std::vector<int>{255, 255, 0, 60}));
    const auto* outline = dynamic_cast<const EKC::EKSimpleLineStyle3D*>(style->GetOutlineStyle());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(Rgba(outline->GetLineColor()), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_TRUE(outline->IsModified());
    result->DecRef();
    delete dialog;
}
