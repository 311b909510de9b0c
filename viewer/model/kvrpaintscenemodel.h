#pragma once

#include <QObject>
#include <QString>

namespace EKC {
class EKFeature;
class EKGeometry;
}

namespace KVR {

class KVREngine;
class KVRSceneDataTreeWidget;

// What the paint panel holds for one drawing; compared field by field between nodes.
struct KVRPaintSceneParam
{
    double dRoadWidth = 0.0;
    double dFacadeHeight = 0.0;
    double dBuildingHeight = 0.0;
    QString strTexture;
    QString strSecondTexture;
    QString strName;
    float fUSize = 0.0f;
    float fVSize = 0.0f;
    float fRoofUSize = 0.0f;
    float fRoofVSize = 0.0f;
    float fWallUSize = 0.0f;
    float fWallVSize = 0.0f;
    int nHeightMode = 0;

    bool operator==(const KVRPaintSceneParam& o) const;
    bool operator!=(const KVRPaintSceneParam& o) const { return !(*this == o); }
};

// Turns a drawn feature into textured scenery: a road strip around the drawn centre line, a
// textured ground polygon, a textured facade raised along a line, or an extruded building.
class KVRPaintSceneModel : public QObject
{
    Q_OBJECT

public:
    enum PaintType { PaintRoad = 0, PaintGround = 1, PaintFacade = 2, PaintBuilding = 3 };

    KVRPaintSceneModel(KVREngine* pEngine, QObject* parent);

    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    // Restyles the feature for the type; a road rebuilds its polygon from the centre line.
    void PaintScene(EKC::EKFeature* pFeature, int nType, const KVRPaintSceneParam& param);
    // Puts the feature (already in the destination layer) under the tree's current item and
    // saves the layer.
    void AddFeatureToTree(EKC::EKFeature* pFeature);
    // 海拔高度 (index 0) gives altitude mode 2, 紧贴地表 0.
    void SetAltitudeMode(EKC::EKFeature* pFeature, const KVRPaintSceneParam& param);
    EKC::EKFeature* GetRoadFeature() const { return m_pRoadFeature; }
    // Forgets the road polygon; it stays in its layer.
    void ReleaseCurrentFeature();

private:
    void PaintRoadFeature(EKC::EKFeature* pFeature, const KVRPaintSceneParam& param);
    void PaintGroundGeometry(EKC::EKGeometry* pGeometry, const KVRPaintSceneParam& param);
    void PaintFacadeGeometry(EKC::EKGeometry* pGeometry, const KVRPaintSceneParam& param);
    void PaintBuildingGeometry(EKC::EKGeometry* pGeometry, const KVRPaintSceneParam& param);
    void RemoveRoadFeature();

    KVREngine* m_pEngine;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    EKC::EKFeature* m_pRoadFeature = nullptr;
};

} // namespace KVR
