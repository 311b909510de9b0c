/*
 * Saves tree items through the model's SaveItemAs and checks the written KML, the posted records
 * and the prompts. A test places features under the places root folder, arms the reply with a
 * target path, calls SaveItemAs and then reads the file back. The reply has to be set first,
 * because the path is asked for during the call. The scene is checked too, since an export must
 * leave its layers and features as they were. The last fixture points the global plug-in manager
 * at an empty directory to see the same call fail.
 */
#include "treeeditfixture.h"

#include "ekpluginmanager.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

using namespace KVR;

namespace {

class TreeExport : public TreeModelTest::TreeEditTest
{
protected:
    // The save dialog answers target; message boxes get their first button.
    void AnswerSaveWith(const QString& target)
    {
        // The target is captured by value because reply is called later, when the argument may be
        // gone. An empty target stands for a cancelled save dialog.
        reply = [target](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::SaveFile ? QVariant(target) : QVariant(0);
        };
    }
};

// A folder's children land in the file's Document without an element for the folder, and the
// temporary layer leaves the scene; the folder's own features keep their place.
TEST_F(TreeExport, FolderChildrenWrittenDirectly)
{
    KVRQTreeWidgetItem* folder = Place(NewFolder("导出夹", {"甲点", "乙点"}), myPlacesRootFolder);
    // Taken before the export, so a temporary layer left in the scene would show as one layer too
    // many.
    const int layers = scene->GetLayers()->GetLayerCount();
    const QString target = Path("f.kml");
    AnswerSaveWith(target);

    model->SaveItemAs(folder);
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);
    // The middle field is the status: empty here, where the write succeeds, and 02 in the tests
    // where it fails.
    EXPECT_EQ(records, (QList<QStringList>{{"0188", "", "kml"}}));
    EXPECT_TRUE(PromptTexts().filter(QStringLiteral("另存失败")).isEmpty());

    QDomDocument document;
    ASSERT_TRUE(document.setContent(TestSupport::ReadFile(target)));
    const QDomElement root = document.documentElement().firstChildElement("Document");
    ASSERT_FALSE(root.isNull());
    QStringList placemarks;
    // Only direct children of the Document are visited, so a placemark nested any deeper would be
    // missing from the list.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == "Placemark")
            placemarks << e.firstChildElement("name").text();
    }
    // Sorted so that the check does not depend on the order in which the writer puts the features.
    placemarks.sort();
    EXPECT_EQ(placemarks, (QStringList{QStringLiteral("乙点"), QStringLiteral("甲点")}));
    EXPECT_EQ(document.elementsByTagName("Folder").size(), 0);

    // The folder must still hold both features once the temporary layer is gone. The scene counts
    // of 2 and 2 show that no feature or renderer was lost or doubled on the way.
    auto* exported = static_cast<EKC::EKFeatureFolder*>(folder->GetData());
    EXPECT_EQ(exported->GetFeatureList()->GetCount(), 2);
    EXPECT_EQ(FeatureCount(), 2);
    EXPECT_EQ(RendererCount(), 2);
}

// A sub-folder keeps its own contents in the file, and the exported folder stays as it was.
TEST_F(TreeExport, SubFolderKeepsItsContents)
{
    EKC::EKFeatureFolder* outer = NewFolder("外夹", {});
    EKC::EKFeatureFolder* inner = NewFolder("内夹", {"里点"});
    // The folder is filled completely before Place is called. The outer folder ends up with two
    // entries, the inner folder and one marker, and the inner folder with one marker.
    outer->GetFeatureList()->Add(inner, true);
    outer->GetFeatureList()->Add(NewMarker("外点"), true);
    KVRQTreeWidgetItem* folder = Place(outer, myPlacesRootFolder);
    const QString target = Path("h.kml");
    AnswerSaveWith(target);

    model->SaveItemAs(folder);
    // Exporting must not pull features out of either folder, so the counts are still 1 and 2.
    EXPECT_EQ(inner->GetFeatureList()->GetCount(), 1);
    EXPECT_EQ(outer->GetFeatureList()->GetCount(), 2);

    QDomDocument document;
    ASSERT_TRUE(document.setContent(TestSupport::ReadFile(target)));
    const QDomElement root = document.documentElement().firstChildElement("Document");
    ASSERT_FALSE(root.isNull());
    // The writer may give a sub-folder as a Folder or a nested Document.
    QStringList top;
    QDomElement sub;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const bool container = e.tagName() == "Folder" || e.tagName() == "Document";
        if (container)
            sub = e;
        // Other children of the Document, such as its own name, are passed over. The prefix keeps
        // a container and a placemark apart even if they bear the same name.
        if (container || e.tagName() == "Placemark")
            top << (container ? "container:" : "placemark:") + e.firstChildElement("name").text();
    }
    top.sort();
    EXPECT_EQ(top, (QStringList{QStringLiteral("container:内夹"), QStringLiteral("placemark:外点")}));
    // The list above allows a single container, so sub is the inner folder and must hold its one
    // placemark itself.
    EXPECT_EQ(sub.elementsByTagName("Placemark").size(), 1);
}

// A layer is written whole; a write that fails says so and records the failure.
TEST_F(TreeExport, LayerWrittenWhole)
{
    Place(NewMarker("层点"), myPlacesRootFolder);
    struct Case
    {
        QString target;
        const char* status;
        bool written;
    };
    // The second target lies in a directory that does not exist, so the write fails: status 02,
    // the failure message and no placemark to count.
    const Case cases[] = {
        {Path("l.kml"), "", true},
        {Path("missing/folder/l.kml"), "02", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // Both rows export the same layer, so records and prompts of the first must not be counted
        // for the second.
        records.clear();
        prompts.clear();
        AnswerSaveWith(c.target);

        model->SaveItemAs(myPlaceItem);
        EXPECT_EQ(records, (QList<QStringList>{{"0187", c.status, "kml#kml"}}));
        EXPECT_EQ(PromptTexts().contains(QStringLiteral("另存失败")), !c.written);
        EXPECT_EQ(CountInFile(c.target, "<Placemark"), c.written ? 1 : 0);
    }
}

TEST_F(TreeExport, FeatureWrittenToKml)
{
    KVRQTreeWidgetItem* marker = Place(NewMarker("单点"), myPlacesRootFolder);
    const QString target = Path("g.kml");
    AnswerSaveWith(target);

    model->SaveItemAs(marker);
    EXPECT_EQ(records, (QList<QStringList>{{"0170", "", "kml"}}));
    EXPECT_EQ(CountInFile(target, "<Placemark"), 1);
    // A lower bound only, as the test does not settle how often the writer repeats the name.
    EXPECT_GE(CountInFile(target, "单点"), 1);
    // The marker is still counted once, so the export neither added a copy to the scene nor took
    // the original out.
    EXPECT_EQ(FeatureCount(), 1);
}

// Items standing for neither a feature layer, a folder nor a feature offer nothing to export.
TEST_F(TreeExport, OtherKindsAskNothing)
{
    for (KVRQTreeWidgetItem* item : {sceneRoot, layerRoot, terrainRoot}) {
        SCOPED_TRACE(item->text(0).toStdString());
        // A usable path is offered, so that an export started by mistake would leave a file behind
        // and be caught below.
        AnswerSaveWith(Path("x.kml"));
        model->SaveItemAs(item);
    }
    // The type says image layer while the data is a real feature layer. Refusing it can therefore
    // only come from the item's type.
    KVRQTreeWidgetItem imageLayer;
    imageLayer.SetType(KVRIK_IMAGE_LAYER);
    imageLayer.SetData(myPlaces);
    model->SaveItemAs(&imageLayer);
    // Nothing is cleared between the calls, so these checks cover all four items at once.
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(records.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("x.kml")));
}

TEST_F(TreeExport, CancelledDialogDoesNothing)
{
    KVRQTreeWidgetItem* marker = Place(NewMarker("不存"), myPlacesRootFolder);
    AnswerSaveWith(QString());
    model->SaveItemAs(marker);
    EXPECT_TRUE(records.isEmpty());
    // One prompt in all means that cancelling brings no failure message. The assertion also guards
    // the access to the first element.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, KVRPromptRequest::SaveFile);
}

// Without a KML plug-in nothing can be written: the failure is said and recorded as such.
class TreeExportWithoutKml : public TreeExport
{
protected:
    void SetUp() override
    {
        TreeExport::SetUp();
        if (HasFatalFailure())
            return;
        const QString empty = Path("noplugins");
        ASSERT_TRUE(QDir().mkpath(empty));
        // Done after the base SetUp, so that what it prepares still runs with the usual plug-in
        // directory. The directory exists but holds nothing, so no plug-in for KML can be found
        // there.
        EKC::m_gPluginManager.SetPluginDir((empty + "/").toUtf8().constData());
    }
    void TearDown() override
    {
        // The plug-in manager is global, so the empty directory would otherwise carry over into
        // later tests in the same process.
        EKC::m_gPluginManager.SetPluginDir("");
        TreeExport::TearDown();
    }
};

TEST_F(TreeExportWithoutKml, FeatureExportFailsVisibly)
{
    KVRQTreeWidgetItem* marker = Place(NewMarker("无插件"), myPlacesRootFolder);
    // The suffix of the chosen file comes back as the last field of the record, here with the
    // failure status 02 before it.
    for (const char* suffix : {"kml", "kmz"}) {
        SCOPED_TRACE(suffix);
        records.clear();
        prompts.clear();
        const QString target = Path(QString("g.%1").arg(suffix));
        AnswerSaveWith(target);
        const int layers = scene->GetLayers()->GetLayerCount();

        model->SaveItemAs(marker);
        EXPECT_TRUE(PromptTexts().contains(QStringLiteral("另存失败")));
        EXPECT_EQ(records, (QList<QStringList>{{"0170", "02", suffix}}));
        EXPECT_FALSE(QFileInfo::exists(target));
        // The failing path, too, must take any temporary layer out of the scene again.
        EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);
    }
}

} // namespace
