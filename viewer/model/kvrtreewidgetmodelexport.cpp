// Exporting a layer, folder or feature of the scene tree to a file, and the highlight.
#include "model/kvrtreewidgetmodel.h"

#include <QFileInfo>

#include <memory>

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodelnotice.h"
#include "model/kvrtreewidgetmodeltext.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekdataset.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekpluginmanager.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekutility.h"
#include "ekvectorsource.h"

namespace KVR {

namespace {

EKC::EKString ToEK(const QString& text)
{
    return EKC::EKString(text.toUtf8().constData());
}

// Writes copies of the features through a temporary KML layer that leaves the scene afterwards;
// false when there is no such layer or the write fails. Copies, because the layer would share
// the originals and file them differently. Features go in before folders: whatever is added
// after a folder lands inside it.
bool SaveThroughTempKmlLayer(KVRLayerTool& tool, const EKC::EKFeatureArray& features, const QString& strPath)
{
    EKLayer* temp = tool.CreateTempKmlLayer();
    if (!temp)
        return false;
    EKC::EKFeatureArray copies;
    EKC::CopyFeaturesDeep(features, copies);
    EKC::EKFeatureArray ordered;
    for (int pass = 0; pass < 2; ++pass) {
        const int wanted = pass == 0 ? EKFeature::TYPE_FEATURE : EKFeature::TYPE_FOLDER;
        for (int i = 0; i < copies.GetSize(); ++i) {
            if (copies[i] && copies[i]->GetType() == wanted)
                ordered.Add(copies[i]);
        }
    }
    temp->AddFeatures(ordered);
    const bool bSaved = tool.SaveDataAs(temp, strPath);
    tool.RemoveLayer(temp);
    EKC::ReleaseFeatures(copies);
    return bSaved;
}

// Writes one feature to a ".kmz" through the ".kml" plug-in, its files taken from where the
// feature's own data lies.
bool SaveFeatureAsKmz(EKFeature* pFeature, const QString& strPath)
{
    std::unique_ptr<EKC::EKPlugin> plugin(EKC::m_gPluginManager.FindPluginByExt("AccessorPlugin", ".kml"));
    if (!plugin || !plugin->IsVectorSourcePlugin())
        return false;
    auto* writer = static_cast<EKC::EKVectorSource*>(plugin.get());
    EKC::EKString dataDir;
    if (EKC::EKDataset* dataset = pFeature->GetDataset())
        dataDir = ToEK(QFileInfo(TreeModelText(dataset->GetName())).absolutePath());
    EKLayer* layer = pFeature->GetLayer();
    if (layer && KVRFileTool::GetSuffix(TreeModelText(layer->GetName())).compare("kmz", Qt::CaseInsensitive) == 0)
        dataDir = EKC::EKUtility::GetKMZFileTempDir(layer->GetName());
    writer->SetDataRelDir(dataDir);
    EKC::EKFeatureList list;
    list.Add(pFeature, true);
    const bool bSaved = writer->SaveFeaturesAs(&list, nullptr, ToEK(strPath), nullptr, nullptr);
    // Let go without releasing: the feature stays its layer's.
    list.Release(true);
    return bSaved;
}

} // namespace

void KVRTreeWidgetModel::SaveItemAs(KVRQTreeWidgetItem* pItem)
{
    if (!m_pEngine || !pItem)
        return;
    const int kind = pItem->GetType();
    // Only feature layers, folders and features have something to export.
    const bool bFeature = kind >= KVRIK_FEATURE_FIRST && kind <= KVRIK_FEATURE_LAST;
    if (kind != KVRIK_FEATURE_LAYER && kind != KVRIK_FOLDER && !bFeature)
        return;
    const QString path = m_pLayerTool->GetSaveAsFileName();
    if (path.isEmpty())
        return;
    const QString suffix = KVRFileTool::GetSuffix(path);
    QString operation;
    QString target = suffix;
    bool bSaved = false;

    if (kind == KVRIK_FEATURE_LAYER) {
        EKLayer* layer = m_pTreeWidgetTool->GetItemLayer(pItem);
        operation = "0187";
        target = (layer ? KVRFileTool::GetSuffix(TreeModelText(layer->GetName())) : QString()) + "#" + suffix;
        bSaved = layer && m_pLayerTool->SaveDataAs(layer, path);
    } else if (kind == KVRIK_FOLDER) {
        auto* folder = static_cast<EKFeatureFolder*>(pItem->GetData());
        operation = "0188";
        EKC::EKFeatureArray children;
        if (folder)
            folder->GetFeatureArray(children);
        // The folder's children are written without an element for the folder itself.
        bSaved = folder && SaveThroughTempKmlLayer(*m_pLayerTool, children, path);
    } else {
        auto* feature = static_cast<EKFeature*>(pItem->GetData());
        if (!feature || !feature->GetGeometry())
            return;
        operation = "0170";
        if (suffix.compare("kmz", Qt::CaseInsensitive) == 0) {
            bSaved = SaveFeatureAsKmz(feature, path);
        } else {
            EKC::EKFeatureArray features;
            features.Add(feature);
            bSaved = SaveThroughTempKmlLayer(*m_pLayerTool, features, path);
        }
    }
    if (!bSaved)
        ShowTreeModelNotice(m_pParentWidget, QStringLiteral("另存失败"));
    emit SignalRecordUserOperation(operation, bSaved ? QString() : QStringLiteral("02"), target);
}

void KVRTreeWidgetModel::SetHighLightFeature(EKFeature* pFeature)
{
    if (!pFeature)
        return;
    if (m_pHighLightFeature) {
        m_pHighLightFeature->SetHighlight(false);
        if (m_pEngine && m_pEngine->scene)
            m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
    }
    pFeature->SetHighlight(true);
    m_pHighLightFeature = pFeature;
}

} // namespace KVR
