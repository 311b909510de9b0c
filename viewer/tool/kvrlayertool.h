#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "ekpoint.h"
#include "ekstring.h"

class QWidget;

namespace EKC {
class EKFeature;
class EKFeatureArray;
class EKGeoMarker;
class EKLayer;
} // namespace EKC

namespace KVR {

class KVREngine;

// Shifts applied to an oblique-photogrammetry project's position.
struct KVRDiffInfo
{
    KVRDiffInfo() = default;
    KVRDiffInfo(double x, double y, double z) : dx(x), dy(y), dz(z) {}

    double dx = 0.0;
    double dy = 0.0;
    double dz = 0.0;
};

// What the viewer does to layers and their data files outside the scene tree.
class KVRLayerTool : public QObject
{
    Q_OBJECT
public:
    // The local time that names temporary KML files.
    using Clock = std::function<QDateTime()>;

    KVRLayerTool(KVREngine* pEngine, QObject* parent = nullptr);

    // 2 for a layer suffix, 3 for a terrain suffix, 29 for a model suffix; 0 when the
    // suffix is in both the layer and the terrain list (the user chooses) or in none.
    static int GetLayerTypeBySuffix(const QString& strSuffix);
    static QString GetSupportedFileFilter();
    // Asks for an export target; empty when cancelled.
    QString GetSaveAsFileName();
    static void GetShowName(EKC::EKLayer* pLayer, EKC::EKString& strName);
    void FilterExistingLayers(const QStringList& paths, QStringList& newPaths, bool bTell);
    // False, with a message, at the first drawing without its ".prj"; strPath names it.
    bool CheckCadProjection(const QStringList& paths, QString& strPath);
    static void BackupVectorFiles(const QStringList& paths);
    bool CreateEmptyDataFile(const QString& strPath);
    static void GetFileProjection(const QString& strPath, QString& strProjection);
    static bool IsLocalZfpFile(const QString& strPath);
    // Moves the project's position by the shifts; the file stays as it was on any failure.
    static void ModifyZFPFile(const QString& strPath, const KVRDiffInfo& diff);

    bool IsLonLatNormal(EKC::EKLayer* pLayer, QString& strInfo);
    bool IsVisibleForEdit(EKC::EKLayer* pLayer);
    void RemoveLayer(EKC::EKLayer* pLayer);
    // The engine's save result; false for a null layer.
    bool SaveLayer(EKC::EKLayer* pLayer);
    bool SaveDataAs(EKC::EKLayer* pLayer, const QString& strPath);
    // An empty KML layer in the scene over a new time-named file; null when it cannot be added.
    EKC::EKLayer* CreateTempKmlLayer();
    void SetClock(Clock clock);

    static EKC::EKGeoMarker* CreateDefaultMarker(const QString& strName, const EKC::EKPoint3d& position,
                                                 int nAltitudeMode);
    // Sets the flags the features hold; the outermost call clears them first.
    static void GetGeometryKinds(const EKC::EKFeatureArray& features, bool& bMarker, bool& bLine, bool& bPolygon);
    static bool HasMixedGeometryType(const EKC::EKFeatureArray& features);
    static void SetFeaturesVisible(const EKC::EKFeatureArray& features, bool bVisible);
    static void StyleKmlFeatures(const EKC::EKFeatureArray& features);
    static void StyleShpFeatures(const EKC::EKFeatureArray& features, bool bEnabled);
    // KML features by their file's styles, and those of the formats read through GDAL by the
    // label-field rule; other layers are left as they are.
    static void StyleVectorFeatures(EKC::EKLayer* pLayer);
    // The first field named like a label ("KVRA-TEXT", "NAME", "ID", "名称"); empty when none is.
    static EKC::EKString DefaultLabelField(const EKC::EKFeature* pFeature);
    // The field the feature's label and name come from: the layer's alias, else the default one.
    static EKC::EKString LabelFieldOf(const EKC::EKFeature* pFeature);
    static void SetLabelByField(EKC::EKFeature* pFeature, const EKC::EKString& strField, bool bLabel);
    static void SetFeatureLabel(EKC::EKFeature* pFeature, const EKC::EKString& strText, bool bLabel);
    static void ApplyImageField(EKC::EKFeature* pFeature);
    static void ApplyIconField(EKC::EKFeature* pFeature);

signals:
    void SignalShowProjectionConfigDialog(const QString& strFile, bool bShowDefaulEPSG);

private:
    static void CollectGeometryKinds(const EKC::EKFeatureArray& features, bool& bMarker, bool& bLine,
                                     bool& bPolygon);
    void ShowMessage(const QString& strTitle, const QString& strText);

    KVREngine* m_pEngine;
    QWidget* m_pParentWidget;
    Clock m_clock;
};

} // namespace KVR
