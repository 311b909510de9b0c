// Labels of features: by a field, and the visible distance of shapefile labels.
#include "widget/kvrscenedatatreewidget.h"

#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "window/kvrglobals.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "eklabel.h"
#include "eklabelstyle.h"
#include "eklayer.h"
#include "eklayers.h"

namespace KVR {

namespace {

// Collects the pointers held by the folder's list, not copies, so the array is valid only while
// the folder keeps its features.
EKFeatureArray FolderFeatures(const EKC::EKFeatureFolder* pFolder)
{
    EKFeatureArray features;
    const EKC::EKFeatureList* list = pFolder->GetFeatureList();
    // GetNext returns the feature at pos and moves pos on, which is why the loop has no step of
    // its own.
    for (EKC::EKFeatureList::POSITION pos = list->GetHeadPosition(); !list->IsEOF(pos);)
        features.Add(list->GetNext(pos));
    return features;
}

// Every item below pItem shows the name of its feature's geometry.
void RefreshGeometryNames(QTreeWidgetItem* pItem)
{
    for (int i = 0; i < pItem->childCount(); ++i) {
        QTreeWidgetItem* child = pItem->child(i);
        auto* item = dynamic_cast<KVRQTreeWidgetItem*>(child);
        // The cast does not check the kind of data, so pItem has to be a layer item or lie below
        // one, where items carry features.
        auto* feature = item ? static_cast<EKFeature*>(item->GetData()) : nullptr;
        if (feature && feature->GetType() == EKFeature::TYPE_FEATURE && feature->GetGeometry())
            child->setText(0, QString::fromLocal8Bit(feature->GetGeometry()->GetName().Cstr()));
        // Outside the condition, so the children of folders and of items without a feature are
        // visited too.
        RefreshGeometryNames(child);
    }
}

bool IsServerLayer(const EKLayer* pLayer)
{
    return QString::fromLocal8Bit(pLayer->GetAlias().Cstr()).compare(QLatin1String("OnServer"), Qt::CaseInsensitive) == 0;
}

bool IsShpLayer(const EKLayer* pLayer)
{
    // The case is ignored: a layer named "Roads.SHP" passes, "roads.shp.kml" does not.
    return QString::fromLocal8Bit(pLayer->GetName().Cstr()).endsWith(QLatin1String(".shp"), Qt::CaseInsensitive);
}

} // namespace

// Labels each feature directly in the array and calls itself for each folder. The nested call is
// given true for bSaveFlag, so the layer behind a folder's features is saved even if the caller
// passed false. If the array holds nothing but folders, layer stays null here and the nested calls
// have done the refresh and the save.
void KVRSceneDataTreeWidget::SlotSetFeatureArrayText(EKFeatureArray features, QString strField, bool bSaveFlag)
{
    const EKC::EKString field(strField.toLocal8Bit().constData());
    EKLayer* layer = nullptr;
    for (int i = 0; i < features.GetSize(); ++i) {
        EKFeature* feature = features[i];
        if (!feature)
            continue;
        if (feature->GetType() == EKFeature::TYPE_FOLDER) {
            SlotSetFeatureArrayText(FolderFeatures(static_cast<EKC::EKFeatureFolder*>(feature)), strField, true);
            continue;
        }
        KVRLayerTool::SetLabelByField(feature, field, true);
        // The first feature that reports a layer stands for the whole array; the features are
        // expected to share one layer.
        if (!layer)
            layer = feature->GetLayer();
    }

    if (QTreeWidgetItem* layerItem = GetItemByLayer(layer)) {
        // Collapsed while the texts change, so the view does not lay out every row.
        const bool bExpanded = layerItem->isExpanded();
        layerItem->setExpanded(false);
        RefreshGeometryNames(layerItem);
        layerItem->setExpanded(bExpanded);
    }
    if (!layer)
        return;
    // The alias changes even when bSaveFlag is false; the flag decides just about writing the
    // layer. IsServerLayer and the workspace filters read this same alias.
    layer->SetAlias(field);
    if (bSaveFlag && m_pLayerTool)
        m_pLayerTool->SaveLayer(layer);
}

void KVRSceneDataTreeWidget::SlotSetLabelMaxVisibleDistance(double)
{
    // The options dialog has already stored the value process-wide.
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKLayers* layers = m_pEngine->scene->GetLayers();
    for (int i = layers->GetLayerCount() - 1; i >= 0; --i) {
        EKLayer* layer = layers->GetLayer(i);
        if (!layer || IsServerLayer(layer) || !IsShpLayer(layer))
            continue;
        EKFeatureArray features;
        layer->GetAllFeature(features, true);
        bool bHadLayer = false;
        for (int j = 0; j < features.GetSize(); ++j) {
            EKFeature* feature = features[j];
            EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
            EKC::EKLabel* label = geometry ? geometry->GetLabel() : nullptr;
            if (!label || !label->GetStyle())
                continue;
            // Works from the inside out on copies: the changed style goes into a copied label, the
            // label into the geometry, and the geometry back into the feature.
            EKC::EKLabelStyle style(*label->GetStyle());
            style.SetMaxVisibleDistance(g_dMaxVisibleDistance);
            EKC::EKLabel newLabel(*label);
            newLabel.SetStyleCopy(&style);
            geometry->SetLabelCopy(&newLabel);
            feature->SetGeometryCopy(geometry);
            // A layer in which no label was changed is not written again.
            bHadLayer = bHadLayer || feature->GetLayer();
        }
        if (bHadLayer && m_pLayerTool)
            m_pLayerTool->SaveLayer(layer);
    }
}

} // namespace KVR
