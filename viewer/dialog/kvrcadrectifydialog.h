#pragma once

#include "dialog/kvrbasedialog.h"
#include "ekpoint.h"

#include <QList>
#include <QString>

#include <memory>

class QLineEdit;
class QTableWidget;

namespace EKC {
class EKFeature;
class EKFeatureDataset;
class EKLayer;
} // namespace EKC

namespace KVR {

using EKC::EKPoint2i;

class KVREngine;
class KVRLayerTool;
class KVRPushButton;

// Places a CAD drawing without a coordinate system on the globe: control points pair drawing
// coordinates with longitudes and latitudes picked in the 3D view or typed, and four or more
// give a first-order fit whose result is previewed and saved as a vector file.
class KVRCADRectifyDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRCADRectifyDialog(KVREngine* pEngine, QWidget* parent);
    ~KVRCADRectifyDialog() override;

    void SetFilePath(const QString& strPath) { m_strFilePath = strPath; }
    QString GetFilePath() const { return m_strFilePath; }
    // Every screen point received, oldest first.
    const QList<EKPoint2i>& GetScreenPoints() const { return m_screenPoints; }
    EKC::EKLayer* GetPreviewLayer() const { return m_pPreviewLayer; }
    EKC::EKFeature* GetMarker() const { return m_pMarker; }
    QTableWidget* GetPointTable() const { return m_pPointTable; }
    // The CAD x, CAD y, longitude and latitude edits.
    QList<QLineEdit*> GetEdits() const;

    // Re-enables the interface, removes marker and preview and leaves picking; always true.
    bool BeforeClose() override;

public slots:
    void SlotButtonStateChanged();
    // A click in the 3D view; while picking it moves the marker and fills longitude and latitude.
    void SlotGetScreenPoint(EKPoint2i pntScreen);
    void SlotAddRow();
    void SlotShowMenu(const QPoint& point);
    void SlotDeleteRow();
    void SlotTableChanged();
    void SlotPreview();
    void SlotCADRectify();
    void SlotCloseDialog();

private:
    // The drawing's features moved by the fit of the control points; null after telling the
    // user why when there are too few points or the drawing does not open, and silently when
    // the fit fails.
    std::unique_ptr<EKC::EKFeatureDataset> Rectify();
    // Shows the dataset as a layer of the scene; the scene's data source takes it over.
    EKC::EKLayer* AddRectifiedLayer(std::unique_ptr<EKC::EKFeatureDataset> dataset);
    void RemovePreview();
    void MoveMarker(const EKC::EKPoint3d& position);
    void SaveRectified(std::unique_ptr<EKC::EKFeatureDataset> dataset);

    KVREngine* m_pEngine;
    KVRLayerTool* m_pLayerTool;
    EKPoint2i m_screenPoint;
    QList<EKPoint2i> m_screenPoints;
    EKC::EKFeature* m_pMarker = nullptr;
    EKC::EKLayer* m_pPreviewLayer = nullptr;
    QString m_strFilePath;

    QLineEdit* m_pCADXEdit;
    QLineEdit* m_pCADYEdit;
    QLineEdit* m_pLonEdit;
    QLineEdit* m_pLatEdit;
    KVRPushButton* m_pPickButton;
    KVRPushButton* m_pAddButton;
    QTableWidget* m_pPointTable;
    KVRPushButton* m_pCancelButton;
    KVRPushButton* m_pPreviewButton;
    KVRPushButton* m_pOkButton;
};

} // namespace KVR
