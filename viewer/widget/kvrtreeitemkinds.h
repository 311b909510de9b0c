#pragma once

namespace KVR {

// Kinds of scene tree items (KVRQTreeWidgetItem::GetType). The numbers are fixed: menus, check
// handling, copy, paste, deletion and the workspace decide by them.
enum KVRTreeItemKind : int
{
    // Entries that are not scene data, and features whose geometry type has no kind.
    KVRIK_NONE = 0,
    KVRIK_SCENE_ROOT = 1,
    KVRIK_LAYER_ROOT = 2,
    KVRIK_TERRAIN_ROOT = 3,
    // Online layer and terrain announced by the engine while it runs.
    KVRIK_NET_LAYER = 4,
    KVRIK_NET_TERRAIN = 5,
    // Online layer and terrain loaded from a zrc description file.
    KVRIK_ZRC_LAYER = 6,
    KVRIK_ZRC_TERRAIN = 7,
    // Layers by engine layer type: 2, 3 (also my places), 4, 5 (models), 6, 9.
    KVRIK_IMAGE_LAYER = 9,
    KVRIK_FEATURE_LAYER = 10,
    KVRIK_FEATURE_CACHE_LAYER = 11,
    KVRIK_MODEL_LAYER = 12,
    KVRIK_POINTCLOUD_LAYER = 13,
    KVRIK_DATA_LAYER = 14,
    // Terrain loaded from a data file.
    KVRIK_FILE_TERRAIN = 15,
    KVRIK_FOLDER = 17,
    // Features: 18 to 75 by geometry type; the named ones are those other code tests.
    KVRIK_FEATURE_FIRST = 18,
    KVRIK_MULTI_GEOMETRY = 19,
    KVRIK_POINT = 24,
    KVRIK_MARKER = 25,
    KVRIK_POLYLINE = 26,
    KVRIK_POLYGON = 27,
    KVRIK_MODEL = 29,
    // Geometry types 405 (a polygon) and 409.
    KVRIK_GEOMETRY_405 = 48,
    KVRIK_GEOMETRY_409 = 52,
    KVRIK_FEATURE_LAST = 75
};

// Entries standing for an EKLayer.
inline bool IsLayerItemKind(int nKind)
{
    return nKind == KVRIK_NET_LAYER || nKind == KVRIK_ZRC_LAYER ||
           (nKind >= KVRIK_IMAGE_LAYER && nKind <= KVRIK_POINTCLOUD_LAYER);
}

// Entries standing for an EKTerrain.
inline bool IsTerrainItemKind(int nKind)
{
    return nKind == KVRIK_NET_TERRAIN || nKind == KVRIK_ZRC_TERRAIN || nKind == KVRIK_FILE_TERRAIN;
}

// Entries that own the feature items below them (the nearest such ancestor is a feature's layer).
inline bool IsFeatureOwnerItemKind(int nKind)
{
    return nKind == KVRIK_FEATURE_LAYER || nKind == KVRIK_MODEL_LAYER;
}

// Feature entries that can be copied and cut.
inline bool IsCopyableFeatureKind(int nKind)
{
    return nKind == KVRIK_MULTI_GEOMETRY || (nKind >= KVRIK_POINT && nKind <= KVRIK_POLYGON) ||
           nKind == KVRIK_MODEL || nKind == KVRIK_GEOMETRY_405;
}

// Feature entries whose feature a delete removes from its layer.
inline bool IsDeletableFeatureKind(int nKind)
{
    return IsCopyableFeatureKind(nKind) || nKind == KVRIK_GEOMETRY_409;
}

} // namespace KVR
