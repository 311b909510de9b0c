#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

#include "dialog/kvrpropertydialogtype.h"
#include "ekeaction.h"
#include "ekpoint.h"

class QAction;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidgetItem;
class QTextEdit;
class QVBoxLayout;

namespace EKC {
class EKCameraState;
class EKExtrudeStyle;
class EKFeature;
class EKGeometry;
class EKSimplePolygonStyle3D;
class EKGeoPolygon3D;
class EKGeoPolyline3D;
class EKRenderer;
} // namespace EKC

namespace KVR {

class KVRAreaStyleInfo;
class KVRCameraPositionInfo;
class KVREngine;
class KVRFeatureDescriptionWidget;
class KVRLineAndPolygonSpaceInfo;
class KVRLineStyleInfo;
class KVRModelPathInfo;
class KVRModelStyleInfo;
class KVRPointPropertyStyleInfo;
class KVRPointSapceInfo;
class KVRPolygonExternalInfoWidget;
class KVRQTreeWidgetItem;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;
class KVRStretchPropertyInfo;
class KVRTexturePictureInfo;

// The editor of one feature (marker, line, polygon, rectangle or model): creates new features,
// shows the pages of existing ones, writes page changes into the engine's feature at once, keeps
// them on OK (saving the layer) and undoes them on cancel.
class KVRPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    // Every type but the dropped model and the rectangle; the plain request passes a zero
    // position and false.
    KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                      EKC::EKPoint3d pntMarker, bool bAltitudeMode, QWidget* parent);
    // A model file dropped on the 3D view (type 8).
    KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                      EKC::EKPoint3d pntMarker, bool bAltitudeMode, const QString& strModelFile, QWidget* parent);
    // A tracked rectangle (type 11). The rectangle stays the caller's; the dialog keeps a copy.
    KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                      EKC::EKGeoPolygon3D* pRectangle, QWidget* parent);
    // A dialog deleted while open leaves no highlight, edit lock or cross icon behind.
    ~KVRPropertyDialog() override;

    // The 3D view whose drawing and editing signals the dialog follows; not owned.
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }

    KVRPropertyDialogType GetShowType() const { return m_type; }
    EKC::EKPoint3d GetMarkerPoint() const { return m_pntMarker; }
    bool IsAltitudeMode() const { return m_bAltitudeMode; }
    QString GetModelFile() const { return m_strModelFile; }
    const EKC::EKGeoPolygon3D* GetRectangle() const { return m_pRectangle.get(); }
    EKC::EKFeature* GetFeature() const { return m_pFeature; }

    // Length and area as the rulers' unit modes show them.
    static QString LengthText(double metres, int unitMode);
    static QString AreaText(double squareMetres, int unitMode);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    // A new feature is dropped; the tree deletes its current item and the feature behind it.
    void SignalCancelFeature();
    void SignalSetCurrentItemState(Qt::CheckState state);
    void SignalInitExternalInfoWidget(EKC::EKGeoPolygon3D* pPolygon);
    void SignalSendFeature(EKC::EKFeature* feature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void SlotUpDateDialogByFeature();
    void SlotUpdatePositonBFeature();
    // Escape: the cancel of "取消"; the dialog stays open when the user keeps it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotChangeMoveOrSelectAction();
    void SlotOKButtonSaveChanges();
    void SlotCancelButtonIgnoreChanges();
    void SlotFeatureRendererChanged(EKC::EKFeature* pFeature);
    void SlotDrawFeatureFinished(EKC::EKEAction currentAction);
    void SlotDrawFeatureAdded(EKC::EKRenderer* pRenderer);
    void SlotObjectNameChanged();
    void SlotShowOrHideFeature(int nFlag);
    void SlotFlyToFeature();
    void SlotCurrentTabChanged(int nIndex);
    void SlotDestroy(int result);

    // Positions, heights, vertices, the cross icon and the point export.
    void SlotUpDateFeatureByValue(double lon, double lat);
    void SlotUpdateHeightValueByValue(double hei);
    void SlotUpDateFeatureElevationMode(int index);
    void SlotUpDateFeaturePositionAnchor(int index);
    void SlotUpdateLineAreaHeightMode(int heiMode);
    void SlotUpdateSpaceFeatureByValue(QTableWidgetItem* tableitem);
    void SlotZValueAdd();
    void SlotCustomContextMenuRequested(const QPoint& point);
    void SlotDeleteSpaceNode();
    void SlotAddSpaceFeatureCrossIcon(int row);
    void SlotExportPointFile();
    void SlotSetLineSpaceLen(EKC::EKGeoPolyline3D* pLine);
    void SlotSetPolygonArea(EKC::EKGeoPolygon3D* pPolygon);

    // Extrusion and textures.
    void SlotInitAreaTexturePictureValue();
    void SlotCancelTextureParam();
    void SlotStretchIsCheckChange(int state);
    void SlotUpdateStretchValueChanged(QString stretchValue, int stretchStyle, bool head, bool end, bool side);
    void SlotStretchLimianStyleIsCheckChange(int state);
    void SlotUpdateStretchLiMianFeatureByValue(QColor areaColor, int areaOpacity, bool outline, bool areafill);
    void SlotUpDateStretchLiMianOutLineFeatureByValue(QColor lineColor, int lineOpacity, double lineWide,
                                                      int lineStyle);
    void SlotInitLimianTextureDialog();
    void SlotUpdateStretchLimianTextureValue(int hSizeType, float hSizeValue, int vSizeType, float vSizeValue,
                                             float hOffset, float vOffset, float textureSpin, QString textureDir);
    void SlotCancelStretchTextureParam();
    void SlotStretchModuanLineStyleIsCheckChange(int state);
    void SlotUpDateStretchModuanLineFeatureByValue(QColor lineColor, int lineOpacity, double lineWide,
                                                   int lineStyle);
    void SlotStretchModuanAreaStyleIsCheckChange(int state);
    void SlotUpdateStretchMoDuanAreaFeatureByValue(QColor areaColor, int areaOpacity, bool outline, bool areafill);
    void SlotUpdateStretchModuanAreaOutLineFeatureByValue(QColor lineColor, int lineOpacity, double lineWide,
                                                          int lineStyle);
    void SlotInitModuanAreaTextureDialog();
    void SlotUpdateModuanAreaTextureValue(int hSizeType, float hSizeValue, int vSizeType, float vSizeValue,
                                          float hOffset, float vOffset, float textureSpin, QString textureDir);
    void SlotCancelModuanAreaTextureParam();

    // Models.
    void SlotUpdateModelPath(QString path);
    void SlotRotateModelX(QString text);
    void SlotRotateModelY(QString text);
    void SlotRotateModelZ(QString text);
    void SlotZoomModel(QString text);
    void SlotUseCustomStyleChanged(bool bChecked);
    void SlotModelStyleColorChanged();
    void SlotModelStyleValueChanged(int value);
    void SlotModelStyleCheckBoxChanged(bool bChecked);
    void SlotEnableDoubleRender(bool bState);

private:
    void BuildCommonWidgets();
    void ApplyDialogSheet();
    void SetUpByType();
    void ConnectFrame();

    // Page sets with their tabs, rows and wiring.
    void CreateLinePages();
    void CreateMarkerPages();
    void CreateModelPages();
    void CreatePolygonPages(bool bRectangle);
    void CreateDescriptionPage();
    void CreateVertexPage();
    void CreateExtrusionPage(int featureKind);
    void CreateCameraTab();
    void CreatePositionPage(int mode);
    void AddButtonRow(bool bExport, bool bMove);
    void WireVertexPage();
    void WireExtrusionPage(bool bPolygon);
    void WirePolygonPages();
    void WirePositionPage(bool bModel);
    // The head row, an optional guide, the measurement grid, the tabs and the buttons.
    void LayOut(bool bGuide, bool bGrid);

    // Feature selection and the edit state.
    void TakeBackup();
    void SelectFeature();
    void ResetEditState();
    void RestoreFromBackup();
    // Asks first for new features; false when the user keeps the dialog.
    bool CancelChanges();
    void SaveChanges();
    // For an existing line of fewer than two points: tells the user and answers true.
    bool KeepShortLine();
    // Emits the cancel once and forgets the feature it removes.
    void CancelFeature();
    bool IsNewType() const;
    // The default-name counter of a new type (process-wide, from 1; null for other types).
    static int* NameCounter(KVRPropertyDialogType type);
    bool IsExistingType() const;
    EKC::EKFeature* CurrentItemFeature() const;
    KVRQTreeWidgetItem* CurrentItem() const;
    void RefreshScene();
    void Redraw();
    // Asks for the feature to be drawn anew (after its geometry changed).
    void RebuildFeature();
    // The feature's geometry, fetched anew each time: a model path change replaces it.
    EKC::EKGeometry* Geometry() const;
    EKC::EKGeometry* BackupGeometry() const;
    EKC::EKCameraState CurrentCameraState() const;
    void SetWindowAction(int action);

    // Saving, by kind.
    void SaveCameraState();
    bool SaveLine();
    bool SavePolygon(bool bCheckPoints);
    bool SaveMarker();
    void SaveExtrusion(bool bPolygon);
    void SavePolygonStyle();

    // Filling, by kind.
    void FillCameraPage();
    void FillLinePages();
    void FillPolygonPages();
    void FillMarkerPages();
    void FillModelPages();
    void FillExtrusionPages(bool bPolygon);
    void ShowFreshExtrusion(bool bPolygon);
    // The area page's values for a polygon without style, custom box off.
    void ShowAreaDefaults();
    void FillVertexTable();
    void FillPerimeter();
    void ShowNameOf(const QString& name);
    void ConnectFilledPages();

    // Live editing.
    KVRStretchPropertyInfo* ExtrusionPageOf(const EKC::EKGeometry* geometry) const;
    // The side-wall style of a line's or polygon's extrusion, with its texture window; null
    // without one.
    EKC::EKSimplePolygonStyle3D* SideWallStyle(KVRTexturePictureInfo** window) const;
    // The extrusion of a polygon geometry; null for other geometries or without one.
    EKC::EKExtrudeStyle* PolygonExtrusion() const;
    void SetLineAreaAltitudeMode(int mode);
    // Shows the cross icon at the point, creating it in the scene's memory layer the first time.
    void ShowCrossIcon(const EKC::EKPoint3d& point);
    void ApplyModelStyle();
    // Turns the model about one axis (0 x, 1 y, 2 z) by the text's degrees.
    void RotateModel(int axis, const QString& text);

    // New features and drawing.
    void CreateFeature();
    void SetUpNewDrawing(bool bPolygon);
    void FinishDrawing(EKC::EKEAction action);
    void AddFeatureToDestLayer(KVRQTreeWidgetItem* pParentItem);
    // Puts the created feature into the destination layer below the current item's parent and
    // shows it on the item; nothing without a destination layer.
    void PlaceCreatedFeature(const QString& name);

    KVRPropertyDialogType m_type;
    EKC::EKFeature* m_pFeature = nullptr;
    std::unique_ptr<EKC::EKFeature> m_pBackup;
    // Guarded: the main window frees its engine before its child dialogs.
    QPointer<KVREngine> m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    QPointer<KVRSceneDataTreeWidget> m_pTree;
    QTabWidget* m_pTabWidget = nullptr;
    EKC::EKPoint3d m_pntMarker;
    bool m_bAltitudeMode = false;
    // The dialog's own copy: the engine may delete the tracked rectangle it was given.
    std::unique_ptr<EKC::EKGeoPolygon3D> m_pRectangle;
    QMenu* m_pVertexMenu = nullptr;
    QAction* m_pDeleteNodeAction = nullptr;
    QString m_strModelFile;
    QPushButton* m_pExportButton = nullptr;
    QPushButton* m_pFlyButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QPushButton* m_pMoveButton = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QTextEdit* m_pGuideText = nullptr;
    KVRPointPropertyStyleInfo* m_pMarkerStylePage = nullptr;
    QLabel* m_pLengthLabel = nullptr;
    QTextEdit* m_pLengthText = nullptr;
    QLabel* m_pAreaLabel = nullptr;
    QTextEdit* m_pAreaText = nullptr;
    KVRLineStyleInfo* m_pLineStylePage = nullptr;
    KVRAreaStyleInfo* m_pAreaStylePage = nullptr;
    KVRStretchPropertyInfo* m_pLineExtrusionPage = nullptr;
    KVRStretchPropertyInfo* m_pPolygonExtrusionPage = nullptr;
    KVRCameraPositionInfo* m_pCameraPage = nullptr;
    KVRPointSapceInfo* m_pPositionPage = nullptr;
    KVRLineAndPolygonSpaceInfo* m_pVertexPage = nullptr;
    KVRModelPathInfo* m_pModelPathPage = nullptr;
    KVRModelStyleInfo* m_pModelStylePage = nullptr;
    KVRPolygonExternalInfoWidget* m_pExtremePointPage = nullptr;
    KVRFeatureDescriptionWidget* m_pDescriptionPage = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QHBoxLayout* m_pHeadLayout = nullptr;
    QGridLayout* m_pMeasureLayout = nullptr;
    QHBoxLayout* m_pButtonLayout = nullptr;
    QScrollArea* m_pExtrusionScrollArea = nullptr;
    // Marks the clicked vertex on the globe; one reference is ours.
    EKC::EKFeature* m_pCrossIconFeature = nullptr;
    int m_nClickedRow = -1;
    QCheckBox* m_pShowCheckBox = nullptr;

    // A feature made here that no layer took yet is the dialog's to free.
    bool m_bOwnsFeature = false;
    // The pages' own change wiring is made once, after their first filling.
    bool m_bPagesConnected = false;
    bool m_bFinished = false;
};

} // namespace KVR
