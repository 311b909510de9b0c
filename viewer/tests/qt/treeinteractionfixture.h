// A started scene tree (start-up load done, so check changes propagate) with helpers that load
// shapefile and KML layers and GeoTIFF terrains the test writes.
#pragma once

#include "scenetreefixture.h"

#include "gdalrasterfixtures.h"
#include "model/kvrtreewidgetmodel.h"
#include "qtmessagerecorder.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekterrain.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace TreeInteractionTest {

using KVR::KVRQTreeWidgetItem;

class TreeInteractionTest : public SceneTreeTest::StartedTreeTest
{
protected:

    // A point shapefile with one feature per name (field "name"), loaded as a layer.
    KVRQTreeWidgetItem* LoadPoints(const QString& fileName, const QStringList& names)
    {
        QList<Row> rows;
        for (int i = 0; i < names.size(); ++i)
            rows.append(Row{i % 2 ? "POINT (117 40)" : "POINT (116 39)", {names[i]}});
        const QString path = Path(fileName);
        if (!WriteShapefile(path, wkbPoint, {"name"}, rows))
            return nullptr;
        tree->GetTreeModel()->AddLayerData({path});
        return LayerItem(path);
    }

    // A KML layer with a placemark per name; the document is the layer's root folder.
    KVRQTreeWidgetItem* LoadKml(const QString& fileName, const QStringList& names)
    {
        QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                         "<Document><name>根</name>";
        for (const QString& name : names)
            kml += "<Placemark><name>" + name.toUtf8() +
                   "</name><Point><coordinates>116.3,39.9,0</coordinates></Point></Placemark>";
        kml += "</Document></kml>\n";
        const QString path = Path(fileName);
        if (!TestSupport::WriteFile(path, kml))
            return nullptr;
        tree->GetTreeModel()->AddLayerData({path});
        return LayerItem(path);
    }

    // A one-band GeoTIFF.
    QString WriteTiff(const QString& fileName)
    {
        GdalRasterTest::RasterSpec spec;
        spec.strSrs = "EPSG:4326";
        const QString path = Path(fileName);
        return GdalRasterTest::MakeRaster(path, "GTiff", spec) ? path : QString();
    }

    KVRQTreeWidgetItem* LoadTerrain(const QString& fileName)
    {
        const QString path = WriteTiff(fileName);
        tree->GetTreeModel()->AddTerrainData({path});
        EKC::EKTerrain* terrain = Terrains()->GetTerrain(path.toUtf8().constData());
        return terrain ? tree->GetItemByData(terrain, tree->GetTerrainRootItem()) : nullptr;
    }

    KVRQTreeWidgetItem* LayerItem(const QString& path) const
    {
        return tree->GetItemByLayer(Layers()->GetLayer(path.toUtf8().constData()));
    }

    static EKC::EKLayer* LayerOf(const KVRQTreeWidgetItem* item) { return static_cast<EKC::EKLayer*>(item->GetData()); }
    static EKC::EKFeature* FeatureOf(const QTreeWidgetItem* item)
    {
        return static_cast<EKC::EKFeature*>(static_cast<const KVRQTreeWidgetItem*>(item)->GetData());
    }

    // The values of one field of every feature of the file's layers, read by OGR.
    static QStringList FieldValues(const QString& path, const char* field, const char* driver = nullptr)
    {
        const char* drivers[] = {driver, nullptr};
        GDALDatasetH handle =
            GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, driver ? drivers : nullptr, nullptr, nullptr);
        QStringList values;
        if (!handle)
            return values;
        GDALDataset* dataset = GDALDataset::FromHandle(handle);
        for (int l = 0; l < dataset->GetLayerCount(); ++l)
            for (auto& feature : *dataset->GetLayer(l))
                values << QString::fromUtf8(feature->GetFieldAsString(field));
        GDALClose(handle);
        return values;
    }

    // The file copied under a new name (a shapefile with its companions) and loaded as a layer.
    KVRQTreeWidgetItem* LoadCopy(const QString& path, const QString& copy)
    {
        for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".kml"}) {
            const QString from = QString(path).replace(QRegularExpression("\\.[a-z]+$"), ext);
            if (QFile::exists(from))
                QFile::copy(from, QString(copy).replace(QRegularExpression("\\.[a-z]+$"), ext));
        }
        tree->GetTreeModel()->AddLayerData({copy});
        return LayerItem(copy);
    }

    // Visibility of every feature of the layer, in the layer's order.
    static QList<bool> FeatureVisibility(EKC::EKLayer* layer)
    {
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, true);
        QList<bool> visible;
        for (int i = 0; i < features.GetSize(); ++i)
            visible << features[i]->IsVisible();
        return visible;
    }

    // Records posted with the code.
    int RecordCount(const QString& code) const
    {
        int count = 0;
        for (const QStringList& record : records)
            count += record.value(0) == code ? 1 : 0;
        return count;
    }
};

} // namespace TreeInteractionTest
