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
    void Changed() const
    {
        if (changed)
            changed();
    }
};

} // namespace EKC
