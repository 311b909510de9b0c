// A layer tool on an unstarted engine's scene, recording the prompts it shows.
#pragma once

#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlayertool.h"

#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "gdalvectorfixtures.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>

namespace LayerToolTest {

class LayerToolTest : public EngineTest::SceneTest
{
protected:
    // Answers one prompt; unset, every prompt gets 0 (the first button of a built box).
    using Reply = std::function<QVariant(const KVR::KVRPromptRequest&)>;

    void SetUp() override
    {
        SceneTest::SetUp();
        KVR::KVRPrompt::SetAnswerer([this](const KVR::KVRPromptRequest& request) {
            prompts.append(request);
            return reply ? reply(request) : QVariant(0);
        });
    }
    void TearDown() override { KVR::KVRPrompt::SetAnswerer({}); }

    QString Path(const QString& name) const { return sceneEngine.appData.Path() + "/" + name; }

    EKC::EKLayer* AddLayer(const QString& path)
    {
        return scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    }

    // A shapefile without ".prj" of one layer; fields are text fields, each feature sets them in order.
    struct Row
    {
        const char* wkt;
        QStringList values;
    };
    bool WriteShapefile(const QString& path, OGRwkbGeometryType type, const QStringList& fields,
                        const QList<Row>& rows)
    {
        return GdalVectorTest::WriteVector("ESRI Shapefile", path.toStdString(), [&](GDALDataset* dataset) {
            char* options[] = {const_cast<char*>("ENCODING=UTF-8"), nullptr};
            OGRLayer* layer = dataset->CreateLayer("data", nullptr, type, options);
            for (const QString& field : fields) {
                OGRFieldDefn definition(field.toUtf8().constData(), OFTString);
                layer->CreateField(&definition);
            }
            for (const Row& row : rows)
                GdalVectorTest::AddFeature(layer, row.wkt, [&](OGRFeature* feature) {
                    for (int i = 0; i < row.values.size(); ++i)
                        feature->SetField(i, row.values[i].toUtf8().constData());
                });
        });
    }

    // The texts of the prompts shown so far.
    QStringList PromptTexts() const
    {
        QStringList texts;
        for (const KVR::KVRPromptRequest& request : prompts)
            texts << request.text;
        return texts;
    }

    QList<KVR::KVRPromptRequest> prompts;
    Reply reply;
    KVR::KVRLayerTool tool{&engine};
};

} // namespace LayerToolTest
