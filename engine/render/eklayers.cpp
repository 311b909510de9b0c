/*
 * Makes the layer that fits a dataset's type, keeps the layers in a stacked list and tells the
 * scene's hooks when the list changes. Adding by path, adding by dataset and loading a workspace
 * all end in Insert, which assigns the ID and hooks and puts the layer on top. RemoveLayer is the
 * way out: the scene is told first, then the layer leaves the list and is deleted.
 */
#include "eklayers.h"

#include <algorithm>

#include "ekdatamanager.h"
#include "ekdatasource.h"
#include "ekfeaturedataset.h"
#include "ekfeaturelayer.h"
#include "ekfeaturepageloddataset.h"
#include "ekfile.h"
#include "ekpagelodfeaturelayer.h"
#include "ekscenehooks.h"
#include "ekworkspacesection.h"

namespace EKC {

EKLayers::EKLayers(EKDataManager* manager) : m_pManager(manager)
{
}

EKLayers::~EKLayers() = default;

// Opens the file and passes the dataset to the other overload, which answers null for null.
// Exceptions stop here and become a log line and a null result, so Load can go on with its next
// entry.
EKLayer* EKLayers::AddLayer(const EKString& path, const EKString& name, int)
{
    try
    {
        EKDataset* dataset = m_pManager->Open(path, name, EKDataManager::EKOF_IMAGE);
        EKLayer* layer = AddLayer(dataset);
        // The file opened but no layer type shows it, so its dataset is taken out of the data
        // source again instead of staying there unused.
        if (dataset && !layer)
            dataset->GetDataSource()->RemoveDataset(dataset);
        return layer;
    }
    catch (const std::exception& e)
    {
        EKFile::WriteLogInfo("EKLayers: adding %s failed: %s", path.Cstr(), e.what());
    }
    catch (...)
    {
        EKFile::WriteLogInfo("EKLayers: adding %s failed", path.Cstr());
    }
    return nullptr;
}

EKLayer* EKLayers::AddLayer(EKDataset* dataset)
{
    if (!dataset)
        return nullptr;
    const EKString& path = dataset->GetDataPath();
    // The static casts below rely on GetDatasetType matching the dataset's real class; a new type
    // needs its own branch or it ends in the log line.
    if (dataset->GetDatasetType() == EKDataset::EKDT_FEATURE)
        return Insert(std::make_unique<EKFeatureLayer>(static_cast<EKFeatureDataset*>(dataset), path));
    if (dataset->GetDatasetType() == EKDataset::EKDT_RASTER)
        return Insert(std::make_unique<EKLayer>(dataset, path));
    if (dataset->GetDatasetType() == EKDataset::EKDT_PAGELOD)
        return Insert(std::make_unique<EKPageLODFeatureLayer>(static_cast<EKFeaturePageLODDataset*>(dataset), path));
    EKFile::WriteLogInfo("EKLayers: no layer shows the data of %s", path.Cstr());
    return nullptr;
}

EKLayer* EKLayers::Insert(std::unique_ptr<EKLayer> layer)
{
    // IDs count up from 1 and the counter does not go back on removal: after layers 1 and 2,
    // removing 2 and adding another gives 3.
    layer->SetID(m_nNextID++);
    // Set before the layer enters the list, so its later changes reach the scene. The list owns
    // the layer; the returned pointer is a plain reference to it.
    layer->SetHooks(m_pHooks);
    EKLayer* added = m_layers.PushFront(std::move(layer));
    Changed();
    return added;
}

EKLayer* EKLayers::FindGeLayer() const
{
    // Searches from index 0, so the topmost match wins.
    for (int i = 0; i < m_layers.Count(); ++i)
        if (m_layers.At(i)->IsGeLayer())
            return m_layers.At(i);
    return nullptr;
}

bool EKLayers::MoveTo(int from, int to)
{
    if (!m_layers.Move(from, to))
        return false;
    // Moving a layer onto its own index succeeds without a change signal.
    if (from != to)
        Changed();
    return true;
}

bool EKLayers::RemoveLayer(EKLayer* layer)
{
    const int index = GetIndexInGroup(layer);
    if (index < 0)
        return false;
    // Called while the layer is still whole and listed, so the scene can drop what it holds of it.
    // The null feature list means the entire layer.
    if (m_pHooks)
        m_pHooks->BeforeRemove(layer, nullptr);
    // Out of the list before it is deleted, so nothing reaches it half destroyed.
    m_layers.Take(index).reset();
    Changed();
    return true;
}

void EKLayers::RemoveAllLayer()
{
    // Goes through RemoveLayer so the scene is told about each layer: three layers give three
    // BeforeRemove and three Changed calls.
    while (!m_layers.IsEmpty())
        RemoveLayer(m_layers.Front());
}

bool EKLayers::Load(EKMarkup& markup, const EKString& baseDir)
{
    EKWorkspaceSection section(markup, "Layers", "Layer");
    while (section.Next())
    {
        const EKString path = section.DataPath(baseDir);
        EKLayer* layer = path.IsEmpty() ? nullptr : AddLayer(path, "", 0);
        if (!layer)
            continue;
        // A property is applied when its read succeeds; otherwise the layer keeps the value it was
        // created with. The setters are the normal ones, so they may signal changes while loading.
        EKString text;
        if (section.Text("Caption", text))
            layer->SetCaption(text);
        if (section.Text("Alias", text))
            layer->SetAlias(text);
        bool flag = false;
        if (section.Flag("Visible", flag))
            layer->SetVisible(flag);
        if (section.Flag("Selectable", flag))
            layer->SetSelectable(flag);
        if (section.Flag("Editable", flag))
            layer->SetEditable(flag);
        if (section.Flag("Collidable", flag))
            layer->SetCollidable(flag);
        if (section.Flag("OnlyShowMostNearRange", flag))
            layer->SetOnlyShowMostNearRange(flag);
        double value = 0.0;
        // Clamped to 0..1, as SetOpaque does not check: 1.7 becomes 1 and -0.2 becomes 0.
        if (section.Number("Opaque", value))
            layer->SetOpaque((float)std::min(1.0, std::max(0.0, value)));
        if (section.Number("MaxVisibleAltitude", value))
            layer->SetMaxVisibleAltitude(value);
        if (section.Number("MinVisibleAltitude", value))
            layer->SetMinVisibleAltitude(value);
        if (section.Number("ObjectMaxVisibleDistance", value))
            layer->SetObjectMaxVisibleDistance(value);
        if (section.Number("ObjectMinVisibleDistance", value))
            layer->SetObjectMinVisibleDistance(value);
        if (section.Number("ObjectMaxVisiblePixelSize", value))
            layer->SetObjectMaxVisiblePixelSize((float)value);
        if (section.Number("ObjectMinVisiblePixelSize", value))
            layer->SetObjectMinVisiblePixelSize((float)value);
    }
    // Reports that the section exists, even when its entries were all skipped.
    return section.IsFound();
}

void EKLayers::SetHooks(const EKSceneHooks* hooks)
{
    // Kept for layers inserted later, while the loop reaches those already in the list.
    m_pHooks = hooks;
    m_layers.ForEach([hooks](EKLayer* layer) { layer->SetHooks(hooks); });
}

void EKLayers::Changed() const
{
    if (m_pHooks)
        m_pHooks->Changed();
}

} // namespace EKC
