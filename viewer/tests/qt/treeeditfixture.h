// The scene tree model fixture with markers and folders placed in my places, for the editing tests.
#pragma once

#include "treefixtures.h"
#include "treemodelfixture.h"

#include "ekfeaturefolder.h"
#include "ekfeaturelayer.h"
#include "ekgeopoint3d.h"
#include "testfiles.h"

#include <QStringList>

namespace TreeModelTest {

class TreeEditTest : public TreeModelTest
{
protected:
    void SetUp() override
    {
        TreeModelTest::SetUp();
        if (!HasFatalFailure())
            rootChildren = myPlacesRootFolder->childCount();
    }

    // A floating marker named like its geometry.
    static EKC::EKFeature* NewMarker(const char* name, double lon = 116.3, double lat = 39.9)
    {
        auto* marker = new EKC::EKGeoMarker();
        marker->SetPosition(lon, lat, 0.0);
        return TreeTest::MakeFeature(marker, name).release();
    }

    // A floating folder holding one marker per name.
    static EKC::EKFeatureFolder* NewFolder(const char* name, const QStringList& markers)
    {
        auto* folder = new EKC::EKFeatureFolder();
        folder->SetName(name);
        for (const QString& marker : markers)
            folder->GetFeatureList()->Add(NewMarker(marker.toUtf8().constData()), true);
        return folder;
    }

    // Puts the feature or folder into my places below the folder item and shows it there as
    // the item's first child.
    KVR::KVRQTreeWidgetItem* Place(EKC::EKFeature* object, KVR::KVRQTreeWidgetItem* folderItem)
    {
        model->AddFeatureToLayer(folderItem, object, myPlaces, false);
        EKC::EKFeatureArray one;
        one.Add(object);
        model->GetTreeWidgetTool()->AddFeatureArrayToItem(folderItem, one, 1);
        return folderItem->child(0);
    }

    int RendererCount() const { return static_cast<EKC::EKFeatureLayer*>(myPlaces)->GetRendererCount(); }

    int FeatureCount() const
    {
        EKC::EKFeatureArray all;
        myPlaces->GetAllFeature(all, true);
        return all.GetSize();
    }

    static int CountInFile(const QString& path, const char* needle)
    {
        return TestSupport::ReadFile(path).count(needle);
    }

    // Items the root folder of my places holds before the test adds any.
    int rootChildren = 0;
};

} // namespace TreeModelTest
