#pragma once

#include "ekpoint.h"

#include <QDialog>
#include <QFileInfoList>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QXmlStreamWriter;

namespace EKC {
class EKGeoModel;
}

namespace KVR {

class KVREngine;

// Turns the OSGB output of a photogrammetry project into a ".zfp" index beside it and offers it
// to the scene. The index is XML rooted at "DataDefine": the model's position, rotation and
// scale, its geographic range measured from the tile models, and one "Node" per tile model.
// Widgets carry object names ("source", "outputName", "longitude", "latitude", "height",
// "rotationX".., "scaleX".., "position", "opacity", "opacityPercent", "maxHeight", "minHeight", "srs",
// "srsOrigin", "openFolder") for the callers that drive it.
class KVRQingXieDataDialog : public QDialog
{
    Q_OBJECT

public:
    // Kind 1: a DJI Terra project ("terra_osgbs" folder); kind 0: a ContextCapture project ("Data").
    KVRQingXieDataDialog(int nKind, KVREngine* pEngine, QWidget* parent);
    ~KVRQingXieDataDialog() override;

    int GetKind() const { return m_nKind; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // The project folder holding the OSGB tiles for this kind.
    QString GetDataFolderName() const;
    // The chosen folder; after a write, the written index file.
    const QString& GetSourceFolder() const { return m_strSourceFolder; }

    // The sub-folders of a folder, no links, "." or "..", by name ignoring case; empty when
    // the folder does not exist.
    static QFileInfoList ListTileFolders(const QString& folder);
    // Reads metadata.xml into the SRS fields; the answer is a KVRObliqueMetadata origin kind.
    // A projected origin comes back in point, a geographic one becomes the metadata position.
    int ReadModelMetadata(const QString& path, EKC::EKPoint3d& point);
    // Reads the file and moves the position choice to what it gives.
    void ApplyModelMetadata(const QString& path);
    void SetMetadataPosition();
    void SetSceneCenterPosition();
    // Measure the tiles into the range; every value is 0 before the scan.
    void ScanTileFolders(const QString& folder);
    void ScanTerraModel(const QString& folder);

public slots:
    void SlotGetSelectPath();
    void SlotsLayerLocationChanged(int index);
    void SlotLayerOpacityChanged(int value);
    void SlotDoQingXieDataChange();
    void SlotOpenFileFolder();
    void SlotOpenDetailWebpage();

signals:
    void SignalAddQingxieDataToLayer(QString strPath, float fOpacity, double dMaxHeight, double dMinHeight);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    // The range of one measured model.
    struct Extent
    {
        double west = 0.0;
        double east = 0.0;
        double south = 0.0;
        double north = 0.0;
        double z = 0.0;
    };

    QWidget* CreateBasicGroup();
    QWidget* CreatePositionGroup();
    QWidget* CreateLayerGroups();
    // Loads the model at the position fields' place, reads its range, then frees its meshes
    // and the textures it brought; false when nothing could be read.
    bool MeasureModel(const QString& path, Extent& extent);
    void RemoveModelTextures(const EKC::EKGeoModel& model) const;
    void ResetRange();
    void TakeRange(const Extent& extent, bool first);
    // The index document; runs the scan between "NetPath" and "Range".
    QByteArray ComposeIndex();
    void WriteNodes(QXmlStreamWriter& writer) const;
    QString IndexPath() const;
    bool IsTerraFolder() const;

    KVREngine* m_pEngine;
    int m_nKind;
    QString m_strSourceFolder;
    QString m_strEPSGCode;
    EKC::EKPoint3d m_metadataPosition;
    bool m_bHasMetadataPosition = false;
    int m_nProjectId = 0;
    double m_dMinZ = 0.0;
    double m_dMaxZ = 0.0;
    double m_dWest = 0.0;
    double m_dEast = 0.0;
    double m_dSouth = 0.0;
    double m_dNorth = 0.0;
    std::unique_ptr<EKC::EKGeoModel> m_pProbeModel;
    QString m_strSourceFolderName;

    QLineEdit* m_pSourceEdit = nullptr;
    QPushButton* m_pSelectButton = nullptr;
    QPushButton* m_pDetailButton = nullptr;
    QLineEdit* m_pOutputNameEdit = nullptr;
    QPushButton* m_pOpenFolderButton = nullptr;
    QLineEdit* m_pSRSEdit = nullptr;
    QLineEdit* m_pSRSOriginEdit = nullptr;
    QComboBox* m_pPositionCombo = nullptr;
    QLineEdit* m_pLongitudeEdit = nullptr;
    QLineEdit* m_pLatitudeEdit = nullptr;
    QLineEdit* m_pHeightEdit = nullptr;
    QLineEdit* m_pRotationEdits[3] = {};
    QLineEdit* m_pScaleEdits[3] = {};
    QSlider* m_pOpacitySlider = nullptr;
    QLineEdit* m_pOpacityEdit = nullptr;
    QLineEdit* m_pMaxHeightEdit = nullptr;
    QLineEdit* m_pMinHeightEdit = nullptr;
};

} // namespace KVR
