// EKSceneHooks: what the scene hears from its layer and terrain lists.
#pragma once

#include <functional>

namespace EKC {

class EKFeatureArray;
class EKLayer;
class EKTerrain;

// Set by the scene, which owns the object and gives it to its lists (and its memory layer)
// with SetHooks; each function may be empty. Called on the GUI thread.
struct EKSceneHooks
{
    // Before a layer leaves its list (features null), or before features leave a layer
    // (features holds each of them and every item below them): the scene forgets every
    // pointer to them (destination layer, selection, history bar).
    std::function<void(EKLayer* layer, const EKFeatureArray* features)> beforeRemove;
    // Before a terrain leaves its list.
    std::function<void(EKTerrain* terrain)> beforeRemoveTerrain;
    // After anything shown changed: the scene draws again.
    std::function<void()> changed;
    // The layer's tiles are out of date (another history date): the scene drops and reloads them.
    std::function<void(EKLayer* layer)> reloadTiles;
    // A page-LOD layer is about to replace its model: the scene drops the model's queued reads
    // and waits for its running ones.
    std::function<void(EKLayer* layer)> forgetPageLOD;

    void BeforeRemove(EKLayer* layer, const EKFeatureArray* features) const
    {
        if (beforeRemove)
            beforeRemove(layer, features);
    }
    void BeforeRemoveTerrain(EKTerrain* terrain) const
    {
        if (beforeRemoveTerrain)
            beforeRemoveTerrain(terrain);
    }
    void ReloadTiles(EKLayer* layer) const
    {
        if (reloadTiles)
            reloadTiles(layer);
    }
    void ForgetPageLOD(EKLayer* layer) const
    {
        if (forgetPageLOD)
            forgetPageLOD(layer);
    }
    void Changed() const
    {
        if (changed)
            changed();
    }
};

} // namespace EKC
