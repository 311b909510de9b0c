// The cloud plots page: one record per uploaded feature, and downloads under 我的地标.
#include "clouddialogfixture.h"
#include "treefixtures.h"

#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudplotwidget.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpoint.h"
#include "ektextstyle.h"

#include <QJsonObject>

using TestSupport::FakeCloud;

namespace {

// Opens the cloud plots page together with the local tree, so that plots can be sent from 我的地标 and
// downloads checked in its layer.
class CloudPlotPage : public CloudDialogTest
{
protected:
    void SetUp() override
    {
        CloudDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        AddFolders();
    }

    KVR::KVRCloudPlotWidget* Page() const { return window->GetPlotWidget(); }

    // Adds the features to 我的地标; the layer keeps them.
    void AddToMyPlaces(EKC::EKFeatureArray& features) { tree->AddFeaturesToNode(rootFolder, features); }

    // Gives one form per upload request, in the order sent. Pairs are kept instead of a map, so
    // that the order of the fields can be checked too.
    QList<QList<QPair<QString, QString>>> PostedPlots() const
    {
        QList<QList<QPair<QString, QString>>> forms;
        for (const auto& request : cloud.RequestsOf("kvrcloud/uploadCloudData.action"))
            forms << FakeCloud::DecodeForm(request.body);
        return forms;
    }
};

// Returns the first value for the key, or a marker text if the key is missing, so an absent field
// differs from an empty one.
QString Value(const QList<QPair<QString, QString>>& form, const char* key)
{
    for (const auto& pair : form)
        if (pair.first == QLatin1String(key))
            return pair.second;
    return "<none>";
}

// The font size and icon scale have fractions on purpose: 12.9 must arrive as 12 and 1.5 as 1,
// which shows that they are cut and not rounded. The caller gets the feature as a raw pointer and
// has to hand it on.
EKC::EKFeature* Marker()
{
    auto* marker = new EKC::EKGeoMarker();
    marker->SetPosition(116.5, 40.25, 10.0);
    EKC::EKTextStyle text;
    text.SetFontSize(12.9);
    EKC::EKMarkerStyle3D style;
    style.SetIconScale(1.5f);
    style.SetTextStyleCopy(&text);
    marker->SetStyleCopy(&style);
    return TreeTest::MakeFeature(marker, "marker").release();
}

// The three points have the altitudes 1, 2 and 3, so a changed order would show in the posted
// text. The geometry is handed on to the new feature, so callers pass a fresh one each time.
EKC::EKFeature* Parts(EKC::EKGeoPartsGeometry* geometry, const char* name)
{
    const EKC::EKPoint3d points[] = {{116, 40, 1}, {117, 40, 2}, {117, 41, 3}};
    geometry->AddPoints(points, 3);
    return TreeTest::MakeFeature(geometry, name).release();
}

} // namespace

TEST_F(CloudPlotPage, EachFeatureIsPostedAsOneRecord)
{
    EKC::EKFeatureArray features;
    features.Add(Marker());
    features.Add(Parts(new EKC::EKGeoPolyline3D(), "line"));
    features.Add(Parts(new EKC::EKGeoPolygon3D(), "polygon"));
    // From here on the layer keeps the features, so the test uses the array for the upload but
    // does not release them.
    AddToMyPlaces(features);
    OpenWindow();
    // The empty parent guid stands for the page's own plots folder, as the posted parent shows.
    Page()->SlotSelectUploadFeatureEx(features, QString());

    const auto forms = PostedPlots();
    ASSERT_EQ(forms.size(), 3);
    QStringList keys;
    for (const auto& pair : forms[0])
        keys << pair.first;
    // Compares names, count and order of the fields at once, so a new field in the upload has to
    // be added here in its place.
    EXPECT_EQ(keys, (QStringList{"folderstructure.parentGuid", "folderstructure.nodeName", "folderstructure.nodeType",
                                 "clouddata.stateid", "clouddata.featureName", "clouddata.featureText",
                                 "clouddata.points", "clouddata.remark", "clouddata.iconurl",
                                 "clouddata.featuretype", "clouddata.altitudemode", "clouddata.iconscale",
                                 "clouddata.textscale", "clouddata.fillcolor", "clouddata.outcolor",
                                 "clouddata.font", "clouddata.fontsize", "clouddata.linewidth",
                                 "clouddata.linetype"}));
    EXPECT_EQ(Value(forms[0], "folderstructure.parentGuid"), plots);
    EXPECT_EQ(Value(forms[0], "folderstructure.nodeType"), "4");
    EXPECT_EQ(Value(forms[0], "clouddata.featureName"), "marker");
    EXPECT_EQ(Value(forms[0], "clouddata.featuretype"), "0");
    // Coordinates are written as longitude, latitude and altitude with ten decimals.
    EXPECT_EQ(Value(forms[0], "clouddata.points"), "116.5000000000,40.2500000000,10.0000000000");
    EXPECT_EQ(Value(forms[0], "clouddata.iconscale"), "1");
    EXPECT_EQ(Value(forms[0], "clouddata.fontsize"), "12");

    EXPECT_EQ(Value(forms[1], "clouddata.featuretype"), "1");
    // Points are joined by semicolons in the order they were added, with none after the last.
    const QString threeGroups = "116.0000000000,40.0000000000,1.0000000000;117.0000000000,40.0000000000,"
                                "2.0000000000;117.0000000000,41.0000000000,3.0000000000";
    EXPECT_EQ(Value(forms[1], "clouddata.points"), threeGroups);

    EXPECT_EQ(Value(forms[2], "clouddata.featuretype"), "2");
    // The polygon was given no style, so these are the values sent when none is set.
    EXPECT_EQ(Value(forms[2], "clouddata.linewidth"), "1");
    EXPECT_EQ(Value(forms[2], "clouddata.linetype"), "0");
    EXPECT_EQ(ChildNames(plots), (QStringList{"marker", "line", "polygon"}));
    EXPECT_EQ(Page()->GetCurrentRootNodeID(), plots);
}

TEST_F(CloudPlotPage, AnEmptySetPostsAndListsNothing)
{
    OpenWindow();
    // Counted after the window has opened, because opening lists the folder itself. What matters
    // is that the count stays the same afterwards.
    const int listings = cloud.RequestsOf("kvrcloud/queryChildNode.action").size();
    // A valid parent is passed here, so the empty set is the sole reason why nothing is posted.
    Page()->SlotSelectUploadFeatureEx(EKC::EKFeatureArray(), plots);
    EXPECT_TRUE(PostedPlots().isEmpty());
    EXPECT_EQ(cloud.RequestsOf("kvrcloud/queryChildNode.action").size(), listings);
}

TEST_F(CloudPlotPage, DownloadingAFolderAddsOnlyItsDirectPlotsUnderMyPlaces)
{
    const QString folder = cloud.AddNode(plots, "trip", KVR::KVRCloudPlotFolder);
    const QJsonObject marker{{"points", "116,40,0"}, {"featuretype", 0.0}};
    cloud.AddNode(folder, "p1", KVR::KVRCloudPlot, marker);
    cloud.AddNode(folder, "p2", KVR::KVRCloudPlot, marker);
    const QString inner = cloud.AddNode(folder, "inner", KVR::KVRCloudPlotFolder);
    // One level deeper than the selected folder. It must not be downloaded, as subfolders are not
    // entered.
    cloud.AddNode(inner, "p3", KVR::KVRCloudPlot, marker);
    OpenWindow();
    auto* grid = Page()->findChild<KVR::KVRCloudListWidget*>();
    ASSERT_EQ(grid->count(), 1);
    grid->item(0)->setSelected(true);
    // Compared as a difference, so plots already in the layer do not matter. p1 and p2 add 2; a
    // download that went into the inner folder would add 3.
    const int before = FeatureCount(tree->GetMyPlaceLayer());
    records.clear();

    QMetaObject::invokeMethod(Page(), "SlotDownload");
    EXPECT_EQ(FeatureCount(tree->GetMyPlaceLayer()), before + 2);
    QStringList names;
    // The layer count alone would miss plots that were stored but not shown, so the tree's own
    // items are checked by name as well.
    for (int i = 0; i < tree->GetMyPlaceItem()->childCount(); ++i)
        names << tree->GetMyPlaceItem()->child(i)->text(0);
    EXPECT_TRUE(names.contains("p1") && names.contains("p2")) << names.join(",").toStdString();
    EXPECT_FALSE(names.contains("p3"));
    // One record for the whole folder, not one per plot.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value(0), "0021");
}
