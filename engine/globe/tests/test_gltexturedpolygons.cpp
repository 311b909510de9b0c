// Pictures of polygon styles on fills and extrusion walls.
#include <gtest/gtest.h>

#include "ekcamerastate.h"
#include "ekextrudestyle.h"
#include "ekpolygonstyle3d.h"
#include "ekspherecamera.h"
#include "ektextureparam.h"
#include "globefeaturesgl.h"

using namespace EKC;
using namespace GlobeTest;

namespace {

// Checks how pictures are placed on polygon fills and extrusion walls by counting colours in
// rendered frames. AddSquare adds a polygon with a texture parameter and stores where its left and
// right edges and one row fall in the window. ColourChanges and InSquare read pixels relative to
// these fields, so they hold for the last square added and the view it was projected in. Once a
// style has been drawn, edits to it are followed by Refresh and a new frame before pixels are read
// again.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kLon = 116.3;
constexpr double kLat = 39.9;

class TexturedPolygonsGl : public GlobeFeaturesGl
{
protected:
    // A 2 × 2 checker of 16-px cells: red top left and bottom right, blue elsewhere.
    EKString WriteChecker(const std::string& name) const
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, (x < 16) == (y < 16) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        const EKString path = PathOf(name);
        EXPECT_TRUE(image.save(QString::fromUtf8(path.Cstr()), "PNG"));
        return path;
    }

    // A square of side metres centred on the view, in a white fill without outline carrying
    // the picture placed by the parameter.
    EKSimplePolygonStyle3D* AddSquare(double metres, const EKTextureParam& param)
    {
        // A degree of longitude shrinks with the cosine of the latitude, so the square needs more
        // degrees across than up: 100 m is about 0.00117° of longitude but 0.0009° of latitude.
        const double lonSize = metres / (EKSphereCamera::EARTH_RADIUS * kDeg * std::cos(kLat * kDeg));
        const double latSize = metres / (EKSphereCamera::EARTH_RADIUS * kDeg);
        auto* polygon = new EKGeoPolygon3D;
        const EKPoint3d ring[] = {{kLon - lonSize / 2, kLat - latSize / 2},
                                  {kLon + lonSize / 2, kLat - latSize / 2},
                                  {kLon + lonSize / 2, kLat + latSize / 2},
                                  {kLon - lonSize / 2, kLat + latSize / 2}};
        polygon->Make(ring, 4);
        auto* style = new EKSimplePolygonStyle3D;
        style->SetOutlineVisible(false);
        // Several callers pass a temporary that is gone after the call, so the style needs its own
        // copy. Later edits go through the style's GetTextureParam.
        style->SetTextureParamCopy(&param);
        polygon->SetStyleDirectly(style);
        m_pFeature = Add(polygon);
        // The row lies off the picture's seams at every placement the tests use.
        const double rowLat = kLat - latSize / 2 + 0.37 * latSize;
        // On a 100 m square the row is 37 m up, between the seams at 25 and 50 m for two repeats
        // and at 35 and 40 m for repeats of 10 m. Both calls write m_nRow, which works because the
        // two points share a latitude.
        ProjectToWidget(kLon - lonSize / 2, rowLat, 0.0, m_nLeft, m_nRow);
        ProjectToWidget(kLon + lonSize / 2, rowLat, 0.0, m_nRight, m_nRow);
        return style;
    }

    // As the cases below use them, type 0 takes the size as a number of repeats and type 1 as the
    // length of one repeat in metres. Both directions get the same values.
    static EKTextureParam Param(const EKString& path, int type, float size)
    {
        EKTextureParam param;
        param.SetTexturePath(path);
        param.SetUSizeType(type);
        param.SetVSizeType(type);
        param.SetUSize(size);
        param.SetVSize(size);
        return param;
    }

    // Changes between red and blue runs along the square's middle row.
    int ColourChanges() const
    {
        int changes = 0;
        char last = 0;
        // Starts and ends two pixels inside the square, so that blended edge pixels are not read.
        for (int x = m_nLeft + 2; x < m_nRight - 2; ++x) {
            const EKColor3 c = Pixel(x, m_nRow);
            const char now = IsRed(c) ? 'r' : (IsBlue(c) ? 'b' : 0);
            if (now && last && now != last)
                ++changes;
            // A pixel that is neither red nor blue leaves the last colour alone, so red, a mixed
            // seam pixel and then blue count as one change.
            if (now)
                last = now;
        }
        return changes;
    }

    // Looks at a band 20 pixels high around the stored row, not at the whole square.
    int InSquare(const std::function<bool(const EKColor3&)>& test) const
    {
        return CountIf(m_nLeft + 2, m_nRow - 10, m_nRight - 2, m_nRow + 10, test);
    }

    EKFeature* m_pFeature = nullptr;
    int m_nLeft = 0;
    int m_nRight = 0;
    int m_nRow = 0;
};

TEST_F(TexturedPolygonsGl, RepeatCountsAndMetresPlaceThePicture)
{
    ASSERT_TRUE(Start(300.0));
    const EKString checker = WriteChecker("checker.png");
    // The expected changes are twice the repeats minus one: one repeat gives 1, two give 3, and 10
    // m repeats on a 100 m square are ten, giving 19.
    struct Case
    {
        int type;
        float size;
        int changes;
    };
    // Each repeat holds two columns of the checker.
    for (const Case& c : {Case{0, 1.0f, 1}, Case{0, 2.0f, 3}, Case{1, 10.0f, 19}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " size " << c.size);
        AddSquare(100.0, Param(checker, c.type, c.size));
        RenderFrame();
        // Twenty columns have to fit into this width; 100 pixels leave five for each, enough to
        // tell them apart.
        ASSERT_GT(m_nRight - m_nLeft, 100);
        EXPECT_GT(InSquare(IsRed), 0);
        EXPECT_GT(InSquare(IsBlue), 0);
        EXPECT_EQ(ColourChanges(), c.changes);
        // Each square lies at the same place, so the old one has to go before the next is
        // measured.
        Scene()->GetMemoryLayer()->RemoveFeature(m_pFeature);
    }
}

TEST_F(TexturedPolygonsGl, TheFillColourModulatesAndAMissingPictureLeavesIt)
{
    ASSERT_TRUE(Start(300.0));
    EKSimplePolygonStyle3D* style = AddSquare(100.0, Param(PathOf("missing.png"), 0, 1.0f));
    style->SetFillColor(EKColor3(0.0f, 1.0f, 0.0f, 1.0f));
    RenderFrame();
    // The second frame would log the missing picture again if its load were retried.
    RenderFrame();
    EXPECT_GT(InSquare(IsGreen), 100);
    const std::string log = ReadFile(EKString(qgetenv("APPDATA").constData()) + "/Orvanta/LogFile/Engine.log");
    // Equal first and last positions mean at most one mention. They are also equal when there is
    // none, so the next check asks for a mention.
    EXPECT_EQ(log.find("missing.png"), log.rfind("missing.png"));
    EXPECT_NE(log.find("missing.png"), std::string::npos);

    // A red picture under a half-red fill comes out dark red.
    style->GetTextureParam()->SetTexturePath(WriteImage("red.png", 4, 4, qRgb(255, 0, 0)));
    // The channels multiply: (1, 0, 0) times (0.5, 1, 1) gives (0.5, 0, 0). Green and blue stay
    // full in the fill, so their absence on screen is due to the picture.
    style->SetFillColor(EKColor3(0.5f, 1.0f, 1.0f, 1.0f));
    Scene()->Refresh();
    RenderFrame();
    const EKColor3 c = Pixel((m_nLeft + m_nRight) / 2, m_nRow);
    EXPECT_NEAR(c.r, 0.5f, 0.1f);
    EXPECT_LT(c.g + c.b, 0.2f);
}

TEST_F(TexturedPolygonsGl, ANewPathMarkedChangedShowsTheNewPicture)
{
    ASSERT_TRUE(Start(300.0));
    EKSimplePolygonStyle3D* style = AddSquare(100.0, Param(WriteImage("red.png", 4, 4, qRgb(255, 0, 0)), 0, 1.0f));
    RenderFrame();
    EXPECT_GT(InSquare(IsRed), 100);
    // The red picture has already been drawn, so the next frame has to replace a loaded picture
    // and not just fetch a first one.
    style->GetTextureParam()->SetTexturePath(WriteImage("blue.png", 4, 4, qRgb(0, 0, 255)));
    style->GetTextureParam()->SetTextureChanged(true);
    Scene()->Refresh();
    RenderFrame();
    EXPECT_EQ(InSquare(IsRed), 0);
    EXPECT_GT(InSquare(IsBlue), 100);
}

TEST_F(TexturedPolygonsGl, ABodyStylePictureCoversTheWalls)
{
    MakeWindow(400, 300);
    EKCameraState state;
    state.m_dLongitude = kLon;
    state.m_dLatitude = kLat;
    state.m_dDistance = 600.0;
    // The camera is tilted so that the walls come into view; for this the test sets up its own
    // camera state.
    state.m_dTilt = 70.0;
    state.m_nAltitudeMode = 2;
    Camera()->JumpTo(state, false);
    ASSERT_TRUE(RenderUntilIdle());

    // The square's own style gets a parameter without a picture, so red can come from the body
    // style alone.
    EKSimplePolygonStyle3D* style = AddSquare(100.0, EKTextureParam());
    style->SetFillColor(EKColor3(0.0f, 1.0f, 0.0f, 1.0f));
    auto* extrude = new EKExtrudeStyle;
    extrude->SetExtrudeType(EKExtrudeStyle::EXTRUDE_BY_VALUE);
    extrude->SetExtrudeValue(100.0);
    auto* body = new EKSimplePolygonStyle3D;
    extrude->SetBodyStyleDirectly(body);
    m_pFeature->GetGeometry()->SetExtrudeStyleDirectly(extrude);
    Scene()->Refresh();
    RenderFrame();
    // A baseline over the whole window: no red before the picture is set, so any red found later
    // belongs to the walls.
    EXPECT_EQ(CountIf(0, 0, m_nWidth, m_nHeight, IsRed), 0);

    const EKTextureParam red = Param(WriteImage("red.png", 4, 4, qRgb(255, 0, 0)), 0, 1.0f);
    // The extrude style was given this very object, so editing it through the old pointer changes
    // the style in use.
    body->SetTextureParamCopy(&red);
    Scene()->Refresh();
    RenderFrame();
    // Counts over the whole window, because the stored row and edges describe the square on the
    // ground and not the walls above it.
    EXPECT_GT(CountIf(0, 0, m_nWidth, m_nHeight, IsRed), 500);
}

} // namespace
