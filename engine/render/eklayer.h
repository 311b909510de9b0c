// EKLayer: one entry of the scene's layer list, drawn from a dataset.
#pragma once

#include <memory>

#include "ekrect.h"
#include "ekstring.h"
#include "ektime.h"

namespace EKC {

class EKDataset;
class EKFeature;
class EKFeatureArray;
class EKFeatureFolder;
class EKFeatureList;
class EKFeatureRenderer;
class EKGeoPolygon3D;
struct EKSceneHooks;

// A layer over a dataset, which it uses but does not own (the data source does): its display
// properties, its type and the save operations. The feature operations answer false, null or
// nothing here; feature layers implement them. Used on the GUI thread.
class EKLayer
{
public:
    enum LayerType
    {
        EKLT_UNUSABLE = 0,
        EKLT_IMAGE = 2,
        EKLT_FEATURE = 3,
        EKLT_FEATURE_CACHE = 4,
        EKLT_PAGELOD = 5,
        EKLT_POINTCLOUD = 6
    };

    // name is the path the layer was added with; the caption defaults to its complete base name.
    EKLayer(EKDataset* dataset, const EKString& name);
    EKLayer(const EKLayer&) = delete;
    EKLayer& operator=(const EKLayer&) = delete;
    virtual ~EKLayer();

    // 2 for imagery; 0 for data no layer of this kind can show.
    virtual int GetType() const;

    const EKString& GetName() const { return m_strName; }
    EKDataset* GetDataset() const { return m_pDataset; }
    // The dataset's extent in degrees (west, north, east, south).
    EKRect2d GetLatLonBounds() const;

    int GetID() const { return m_nID; }
    void SetID(int id) { m_nID = id; }
    const EKString& GetCaption() const { return m_strCaption; }
    void SetCaption(const EKString& caption) { m_strCaption = caption; }
    const EKString& GetAlias() const { return m_strAlias; }
    void SetAlias(const EKString& alias) { m_strAlias = alias; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible);
    bool IsSelectable() const { return m_bSelectable; }
    void SetSelectable(bool selectable) { m_bSelectable = selectable; }
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool editable) { m_bEditable = editable; }
    bool IsCollidable() const { return m_bCollidable; }
    void SetCollidable(bool collidable) { m_bCollidable = collidable; }
    bool IsOnlyShowMostNearRange() const { return m_bOnlyShowMostNearRange; }
    void SetOnlyShowMostNearRange(bool only);
    // 0 transparent .. 1 opaque.
    float GetOpaque() const { return m_fOpaque; }
    void SetOpaque(float opaque);
    // Ranges: 0 means no limit.
    double GetMaxVisibleAltitude() const { return m_dMaxVisibleAltitude; }
    void SetMaxVisibleAltitude(double altitude);
    double GetMinVisibleAltitude() const { return m_dMinVisibleAltitude; }
    void SetMinVisibleAltitude(double altitude);
    double GetObjectMaxVisibleDistance() const { return m_dObjectMaxVisibleDistance; }
    void SetObjectMaxVisibleDistance(double distance);
    double GetObjectMinVisibleDistance() const { return m_dObjectMinVisibleDistance; }
    void SetObjectMinVisibleDistance(double distance);
    float GetObjectMaxVisiblePixelSize() const { return m_fObjectMaxVisiblePixelSize; }
    void SetObjectMaxVisiblePixelSize(float size);
    float GetObjectMinVisiblePixelSize() const { return m_fObjectMinVisiblePixelSize; }
    void SetObjectMinVisiblePixelSize(float size);

    // Changed since the last save.
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }

    // History imagery of an online type-8 layer: the switch and the date shown. The layer shows
    // the chosen date's tiles while the switch is on and a date has been chosen, else its
    // current tiles; every change drops its loaded tiles.
    bool IsHistroyDataUsed() const { return m_bHistroyDataUsed; }
    void SetHistroyDataUsed(bool used);
    const EKTime& GetDataTime() const { return m_dataTime; }
    bool HasDataTime() const { return m_bDataTimeChosen; }
    void SetDataTime(const EKTime& time);
    // Whether the layer shows an online source of the system grid ("GeoGridType" 8) imagery.
    bool IsGeLayer() const;

    // Writes the layer's data to its own file; false when there is nothing to write.
    virtual bool Save();
    // Writes it to path through the writer of path's extension.
    virtual bool SaveAs(const EKString& path);
    // Writes the data to dataPath, then the projection text to prjPath.
    virtual bool SaveAs(const EKString& dataPath, const EKString& prjPath, int nFlag);

    // Feature operations: only feature layers hold features.
    virtual bool AddFeature(EKFeature* feature);
    virtual bool AddFeatures(const EKFeatureArray& features);
    virtual EKFeatureRenderer* AddFeature2Folder(EKFeatureFolder* folder, EKFeature* feature);
    virtual void GetAllFeature(EKFeatureArray& out, bool recursive);
    virtual bool RemoveFeature(EKFeature* feature);
    virtual void RemoveAllFeature();
    virtual void GetFeatureByName(EKFeatureList& out, const EKString& name, bool recursive);
    virtual void FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* polygon, bool recursive);

    // The scene's hooks (owned by the scene; null for none).
    void SetHooks(const EKSceneHooks* hooks) { m_pHooks = hooks; }

protected:
    // Keeps the dataset alive as long as the layer (memory layers make their own).
    void AdoptDataset(std::unique_ptr<EKDataset> dataset);
    void NotifyChanged() const;
    // Before the layer replaces its paged model: the scene ends the old model's reads.
    void NotifyModelReplacing();
    // Hands the date to the online source and reloads the tiles when the shown date changed.
    void ApplyHistoryDate();
    void NotifyRemoving(const EKFeatureArray* features);

private:
    template <class T>
    void SetShown(T& field, T value);

    EKDataset* m_pDataset;
    std::unique_ptr<EKDataset> m_pOwnedDataset;
    const EKSceneHooks* m_pHooks = nullptr;
    EKString m_strName;
    int m_nID = 0;
    EKString m_strCaption;
    EKString m_strAlias;
    bool m_bVisible = true;
    bool m_bSelectable = true;
    bool m_bEditable = false;
    bool m_bCollidable = false;
    bool m_bOnlyShowMostNearRange = false;
    float m_fOpaque = 1.0f;
    double m_dMaxVisibleAltitude = 0.0;
    double m_dMinVisibleAltitude = 0.0;
    double m_dObjectMaxVisibleDistance = 0.0;
    double m_dObjectMinVisibleDistance = 0.0;
    float m_fObjectMaxVisiblePixelSize = 0.0f;
    float m_fObjectMinVisiblePixelSize = 0.0f;
    bool m_bModified = false;
    bool m_bHistroyDataUsed = false;
    bool m_bDataTimeChosen = false;
    EKTime m_dataTime;
};

} // namespace EKC
