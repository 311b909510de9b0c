// The dispatcher opening the profile dialog, which needs a display for its chart page: a picked
// line and a drawn one.
#include "operatefixture.h"

#include "dialog/kvrprofileanalysisdialog.h"

using namespace KVR;

namespace {

using ProfileDispatch = OperateTest::OperateFixture;

} // namespace

TEST_F(ProfileDispatch, APickedLineOpensTheProfileOfThatLine)
{
    Open(OperateProfile);
    Prepare(EKC::EKEA_SELECT, 9, 2);
    EKC::EKFeature* feature = SelectNew(OperateTest::MakePolyline());
    emitted.clear();
    Pick();
    QList<KVRProfileAnalysisDialog*> dialogs = Dialogs<KVRProfileAnalysisDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_EQ(dialogs[0]->GetPolyline(), feature->GetGeometry());
    EXPECT_EQ(dialogs[0]->size(), QSize(1000, 580));
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    // The dialog records its first analysis while it opens.
    EXPECT_EQ(emitted, (QStringList{"record", "gui 0", "delete panel"}));
    scene->SetSelectedObject(nullptr);
}

TEST_F(ProfileDispatch, ADrawnLineKeepsTheModeAndGoesToTheDialog)
{
    NewDispatcher();
    Prepare(EKC::EKEA_TRACK_POLYLINE, 10, 2);
    FinishLineOrPolygon();
    QList<KVRProfileAnalysisDialog*> dialogs = Dialogs<KVRProfileAnalysisDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->GetPolyline(), trackedPolyline.get());
    EXPECT_EQ(dialogs[0]->size(), QSize(1000, 580));
    EXPECT_EQ(engine.pendingDrawKind, 10);
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    EXPECT_EQ(dispatcher->GetTrackPolyline(), nullptr);
}
