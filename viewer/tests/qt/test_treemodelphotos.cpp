// Dropped photos becoming markers in the destination layer, placed by their tags or the drop point.
#include "treemodelfixture.h"

#include "model/kvrpicinfo.h"
#include "photofiles.h"
#include "tool/kvrfiletool.h"

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dwindow.h"
#include "ekspherecamera.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace EKC;
using KVR::KVRQTreeWidgetItem;
using TreeModelTest::TreeModelTest;

namespace {

// Drop point for the photos. SetUp aims the camera at 116.3, 39.9, so a drop in the middle of the
// view should land there.
const EKPoint2i kViewportCentre(400, 300);

class TreeModelPhotos : public TreeModelTest
{
protected:
    void SetUp() override
    {
        TreeModelTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before the scene and the window are used.
        if (HasFatalFailure())
            return;
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        state.m_dDistance = 20000.0;
        state.m_nAltitudeMode = 2;
        scene->GetSphereCamera()->JumpTo(state, false);
        // Draws a frame after the jump, so that the drop point is turned into a position with the
        // new camera and not the old one.
        engine.window->Refresh();
        engine.window->Render();
    }

    // Empty coordinates make a photo without position tags.
    QString MakePhoto(const QString& name, const QString& longitude = QString(), const QString& latitude = QString())
    {
        return WritePhoto(Path(name), QString(), longitude, latitude);
    }

    // Gives null for a missing item, an item without a feature, a feature without geometry and a
    // geometry of another kind. The casts rely on the item standing for a feature.
    static EKGeoMarker* MarkerOf(KVRQTreeWidgetItem* item)
    {
        auto* feature = item ? static_cast<EKFeature*>(item->GetData()) : nullptr;
        EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
        return geometry && geometry->GetType() == EKGeometry::GEO_MARKER ? static_cast<EKGeoMarker*>(geometry)
                                                                          : nullptr;
    }
};

TEST_F(TreeModelPhotos, PhotosLandAtTheirTagsOrUnderTheDropPoint)
{
    // The tagged photo must keep its own 120.5, 30.25 whatever the drop point. The untagged one
    // takes the position under the drop point, here the camera target, with a wider tolerance
    // because it is worked out from screen coordinates.
    const struct
    {
        const char* name;
        QString longitude;
        QString latitude;
        double x;
        double y;
        double tolerance;
    } cases[] = {
        {"tagged", "120.5", "30.25", 120.5, 30.25, 1e-6},
        {"untagged", QString(), QString(), 116.3, 39.9, 1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentItems.clear();
        const QString path = MakePhoto(QString(c.name) + ".jpg", c.longitude, c.latitude);
        const int before = myPlacesRootFolder->childCount();

        model->AddPictureFiles({path}, kViewportCentre, myPlaceItem);

        ASSERT_EQ(myPlacesRootFolder->childCount(), before + 1);
        // The new marker goes to the front of the folder, so child 0 is the one from this case in
        // both rounds.
        KVRQTreeWidgetItem* item = myPlacesRootFolder->child(0);
        EXPECT_EQ(item->GetType(), int(KVR::KVRIK_MARKER));
        EXPECT_EQ(item->text(0), c.name);
        EXPECT_EQ(item->checkState(0), Qt::Checked);
        EXPECT_EQ(currentItems, QList<KVRQTreeWidgetItem*>{item});
        EKGeoMarker* marker = MarkerOf(item);
        ASSERT_NE(marker, nullptr);
        EXPECT_NEAR(marker->GetPosition().x, c.x, c.tolerance);
        EXPECT_NEAR(marker->GetPosition().y, c.y, c.tolerance);
        EXPECT_EQ(QString::fromUtf8(marker->GetText().Cstr()), c.name);
        auto* feature = static_cast<EKFeature*>(item->GetData());
        EXPECT_EQ(QString::fromUtf8(feature->GetDescription().Cstr()),
                  QString("<img src=\"%1\" width=\"600\" />").arg(path));

        // The photo now carries the position it was placed at.
        KVR::KVRPicInfo tags;
        tags.strPath = path;
        // Read back from the file on disk: tagged.jpg keeps its tags, untagged.jpg has gained
        // those of the drop point.
        KVR::KVRExiv2Tool::ReadImageGPSInfo(tags);
        EXPECT_NEAR(tags.strLongitude.toDouble(), c.x, c.tolerance);
        EXPECT_NEAR(tags.strLatitude.toDouble(), c.y, c.tolerance);

        // The layer file was saved with the new marker in it.
        const QByteArray saved = TestSupport::ReadFile(myPlacesPath);
        EXPECT_TRUE(saved.contains(QByteArray("<name>") + c.name + "</name>")) << saved.constData();
    }
    EXPECT_TRUE(prompts.isEmpty());
}

// The .prj and the world file beside the photo give it a projection and a place, so the same call
// that made markers above must load it as an image layer.
TEST_F(TreeModelPhotos, APhotoWithAProjectionBesideItIsAnImageLayer)
{
    const QString path = MakePhoto("ortho.jpg");
    ASSERT_TRUE(TestSupport::WriteFile(Path("ortho.prj"), "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
                                                        "6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
                                                        "UNIT[\"degree\",0.0174532925199433]]"));
    // Pixels of 0.01 degrees, counted east and south from 116, 40.
    ASSERT_TRUE(TestSupport::WriteFile(Path("ortho.jgw"), "0.01\n0\n0\n-0.01\n116.0\n40.0\n"));
    const int before = myPlacesRootFolder->childCount();

    model->AddPictureFiles({path}, kViewportCentre, myPlaceItem);

    EXPECT_EQ(myPlacesRootFolder->childCount(), before);
    EKLayer* layer = scene->GetLayers()->GetLayer(path.toUtf8().constData());
    ASSERT_NE(layer, nullptr) << PromptTexts().join('|').toStdString();
    KVRQTreeWidgetItem* item = layerRoot->child(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), int(KVR::KVRIK_IMAGE_LAYER));
    EXPECT_EQ(item->GetData(), layer);
    EXPECT_EQ(records.value(0).value(0), "0049");
}

} // namespace
