// EKLayers: the scene's list of layers, top first.
#pragma once

#include <memory>

#include "ekstackedlist.h"
#include "ekstring.h"
#include "eklayer.h"

namespace EKC {

class EKDataManager;
class EKDataset;
class EKMarkup;
struct EKSceneHooks;

// Owns the scene's layers; index 0 is the top. Layers are made over datasets that the
// scene's data manager opens and keeps; removing a layer leaves its dataset there. Never
// throws: failures are a null or false result and a log line. Used on the GUI thread.
class EKLayers
{
public:
    // manager opens the files; it must outlive the list.
    explicit EKLayers(EKDataManager* manager);
    EKLayers(const EKLayers&) = delete;
    EKLayers& operator=(const EKLayers&) = delete;
    ~EKLayers();

    // Opens path (name "" and flag 0 as callers pass them) and inserts the new layer at
    // index 0: a feature layer for vector data (a new ".kml", ".kmz" or ".zgd" file starts
    // empty), an image layer for rasters, a page-LOD layer for paged models; null when
    // nothing reads the file.
    EKLayer* AddLayer(const EKString& path, const EKString& name, int flag);
    // A layer over an open dataset of the data manager, inserted at index 0; null for null.
    EKLayer* AddLayer(EKDataset* dataset);

    int GetLayerCount() const { return m_layers.Count(); }
    // Null outside 0..count-1.
    EKLayer* GetLayer(int index) const { return m_layers.At(index); }
    // The first layer added with that path, or null.
    EKLayer* GetLayer(const EKString& path) const { return m_layers.Find(path); }
    // -1 when the layer is not in the list.
    int GetIndexInGroup(const EKLayer* layer) const { return m_layers.IndexOf(layer); }
    // Moves the layer at from to index to; false when either is outside the list.
    bool MoveTo(int from, int to);

    // Deletes the layer and its renderers after the scene has forgotten it; its dataset stays
    // with the data source. False when the layer is not in the list.
    bool RemoveLayer(EKLayer* layer);
    void RemoveAllLayer();

    // Adds the layers of a workspace's "Layers" section (markup inside "GlobeWorkSpace") in
    // file order, so the last entry ends on top, and applies their stored properties (stored
    // IDs are ignored). A relative DataPath resolves against baseDir; an entry whose file is
    // missing or cannot be read is skipped with a log line. False when there is no section.
    bool Load(EKMarkup& markup, const EKString& baseDir);

    // The first layer over an online type-8 imagery source (".zrc"), or null.
    EKLayer* FindGeLayer() const;

    // The scene's hooks, handed to every layer in the list (null for none).
    void SetHooks(const EKSceneHooks* hooks);

private:
    EKLayer* Insert(std::unique_ptr<EKLayer> layer);
    void Changed() const;

    EKDataManager* m_pManager;
    const EKSceneHooks* m_pHooks = nullptr;
    EKStackedList<EKLayer> m_layers;
    int m_nNextID = 1;
};

} // namespace EKC
