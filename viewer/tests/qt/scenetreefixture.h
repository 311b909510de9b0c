// A scene data tree on an unstarted engine's scene with a fresh application-data folder,
// recording the prompts it shows and the usage records it posts.
#pragma once

#include "layertoolfixture.h"

#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekdatamanager.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "eklayers.h"
#include "ekterrains.h"
#include "gdalrasterfixtures.h"
#include "testfiles.h"
#include "zrcfixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace SceneTreeTest {

// The tree with a my-places save that can be made to fail.
class TestTree : public KVR::KVRSceneDataTreeWidget
{
public:
    bool failMyPlacesSave = false;

    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    bool SaveMyPlaces() override { return !failMyPlacesSave && KVR::KVRSceneDataTreeWidget::SaveMyPlaces(); }
};

class SceneTreeTest : public LayerToolTest::LayerToolTest
{
protected:
    void SetUp() override
    {
        LayerToolTest::SetUp();
        if (HasFatalFailure())
            return;
        tree = std::make_unique<TestTree>();
        tree->SetEngine(&engine);
        QObject::connect(tree.get(), &KVR::KVRSceneDataTreeWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             records.append(QStringList{operation, status, target});
                         });
    }

    void TearDown() override
    {
        tree.reset();
        LayerToolTest::TearDown();
    }

    QString UserData(const QString& name) const { return sceneEngine.appData.Path() + "/Orvanta/UserData/" + name; }
    QString MapSources() const { return sceneEngine.appData.Path() + "/Orvanta/Resource/Layer/"; }

    // A one-point shapefile and a one-band GeoTIFF in the test folder.
    QString WritePoints(const QString& name)
    {
        const QString path = Path(name);
        EXPECT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 40)", {}}}));
        return path;
    }
    QString WriteRaster(const QString& name)
    {
        const QString path = Path(name);
        GdalRasterTest::RasterSpec spec;
        spec.strSrs = "EPSG:4326";
        EXPECT_TRUE(GdalRasterTest::MakeRaster(path, "GTiff", spec));
        return path;
    }

    // A map source on a closed loopback port; "gttz" makes it a terrain cache.
    void WriteMapSource(const QString& relativePath, const QString& fileExt = "png")
    {
        ToolkitTestSupport::ZrcFields fields = ToolkitTestSupport::SystemFields("http://127.0.0.1:9/", fileExt);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(MapSources() + relativePath).path()));
        ASSERT_TRUE(ToolkitTestSupport::WriteZrc(MapSources() + relativePath, fields));
    }

    // Texts of the children of an item, top first.
    static QStringList ChildTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

    EKC::EKLayers* Layers() const { return scene->GetLayers(); }
    EKC::EKTerrains* Terrains() const { return scene->GetTerrains(); }

    std::unique_ptr<TestTree> tree;
    QList<QStringList> records;
};

// A tree whose start-up load has run: my places and its root folder exist.
class StartedTreeTest : public SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        tree->SlotLoadUserData();
        ASSERT_NE(tree->GetMyPlaceLayer(), nullptr);
        rootFolder = tree->GetMyPlaceItem()->child(0);
        ASSERT_NE(rootFolder, nullptr);
    }

    // Every feature of the layer, folders and their contents included.
    static int FeatureCount(EKC::EKLayer* layer)
    {
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, true);
        return int(features.GetSize());
    }

    KVR::KVRQTreeWidgetItem* rootFolder = nullptr;
};

} // namespace SceneTreeTest
