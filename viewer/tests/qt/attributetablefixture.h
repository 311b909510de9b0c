// An attribute table over layers the test makes: KML layers in the test folder, the scene's
// memory layer and shapefiles with typed fields, with prompts answered by `reply`.
#pragma once

#include "layertoolfixture.h"

#include "dialog/kvrshppropertydialog.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfieldattr.h"
#include "ekmemorylayer.h"
#include "testfiles.h"
#include "treefixtures.h"

#include <QPointer>
#include <QTableWidget>

#include <memory>

namespace AttributeTableTest {

class AttributeTableTest : public LayerToolTest::LayerToolTest
{
protected:
    void TearDown() override
    {
        delete table.data();
        LayerToolTest::TearDown();
    }

    // The scene's memory layer holding marker features of these names, in this order.
    EKC::EKLayer* MemoryLayer(const QStringList& names)
    {
        for (const QString& name : names)
            EXPECT_NE(AddMemoryFeature(name.toUtf8().constData()), nullptr);
        return scene->GetMemoryLayer();
    }

    // A point shapefile without fields in the test folder, opened as a layer.
    EKC::EKLayer* PointShapefile(const QString& file, int count)
    {
        QList<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.append(Row{"POINT (116 40)", {}});
        EXPECT_TRUE(WriteShapefile(Path(file), wkbPoint, {}, rows));
        return AddLayer(Path(file));
    }

    // A shapefile of points with a text field NAME and an integer field POP, opened as a layer.
    EKC::EKLayer* TypedShapefile(const QString& file, int count)
    {
        const QString path = Path(file);
        const bool written = GdalVectorTest::WriteVector("ESRI Shapefile", path.toStdString(), [&](GDALDataset* ds) {
            OGRLayer* layer = ds->CreateLayer("data", nullptr, wkbPoint, nullptr);
            OGRFieldDefn name("NAME", OFTString);
            OGRFieldDefn pop("POP", OFTInteger);
            layer->CreateField(&name);
            layer->CreateField(&pop);
            for (int i = 0; i < count; ++i)
                GdalVectorTest::AddFeature(layer, "POINT (116 40)", [&](OGRFeature* feature) {
                    feature->SetField(0, QString("n%1").arg(i).toUtf8().constData());
                    feature->SetField(1, i * 10);
                });
        });
        EXPECT_TRUE(written);
        return AddLayer(path);
    }

    // The layer's top-level features in layer order.
    static EKC::EKFeatureArray Features(EKC::EKLayer* layer)
    {
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, false);
        return features;
    }

    // Adds the field to every feature of the array; returns its index in the first one.
    static int AddField(const EKC::EKFeatureArray& features, const char* name, EKC::EKFieldAttr::FieldType type)
    {
        int index = -1;
        for (int i = 0; i < features.GetSize(); ++i) {
            const int added = features[i]->AddFieldAttr(EKC::EKFieldAttr(name, type));
            if (index < 0)
                index = added;
        }
        return index;
    }

    // A feature of the memory layer with a point geometry.
    EKC::EKFeature* AddMemoryFeature(const char* name)
    {
        std::unique_ptr<EKC::EKFeature> feature = TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, name);
        EKC::EKFeature* added = feature.get();
        if (!scene->GetMemoryLayer()->AddFeature(added))
            return nullptr;
        feature.release();
        return added;
    }

    KVR::KVRShpPropertyDialog* Open(EKC::EKLayer* layer)
    {
        table = new KVR::KVRShpPropertyDialog(nullptr);
        table->SetEngine(&engine);
        table->SetLayer(layer);
        return table;
    }

    QTableWidget* Table() const { return table->GetTable(); }
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem* item = Table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QStringList Headers() const
    {
        QStringList headers;
        for (int column = 0; column < Table()->columnCount(); ++column)
            headers << Table()->horizontalHeaderItem(column)->text();
        return headers;
    }
    int Column(const QString& header) const { return Headers().indexOf(header); }

    QPointer<KVR::KVRShpPropertyDialog> table;
};

} // namespace AttributeTableTest
