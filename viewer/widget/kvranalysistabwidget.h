#pragma once

#include "control/kvroperatedialogtype.h"
#include "widget/kvrribbontabwidget.h"

class QIcon;
class QMenu;

namespace KVR {

class KVREngine;
class KVRRibbonButton;
struct KVRAnalysisOperation;

// The ribbon's Analysis tab: measurements and terrain analyses in the 3D view.
class KVRAnalysisTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    explicit KVRAnalysisTabWidget(QWidget* pOwner);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVRRibbonButton* GetContourSwitchButton() const { return m_pContourSwitchButton; }

signals:
    void SignalShowOperateDialog(KVROperateDialogType type);
    void SignalSetGUIEnabled(bool bEnabled);

public slots:
    void SlotVisibilityAnalysisOperate();
    void SlotViewAreaAnalysisOperate();
    void SlotRadarAnalysisOperate();
    void SlotShowFillAndCutAnalysisDialog();
    void SlotShowProfileAnalysisDialog();
    void SlotShowCreateBufferDialog();
    void SlotShowFloodAnalysisDialog();
    void SlotCleanAnalysisOperate();
    void SlotShowAnalysisDialog();
    void SlotGroundDistanceOperate();
    void SlotSpaceDistanceOperate();
    void SlotTouYingDistanceOperate();
    void SlotMeasureHeightOperate();
    void SlotTriangulationOperate();
    void SlotGroundAreaOperate();
    void SlotSpaceAreaOperate();
    void SlotTouYingAreaOperate();
    void SlotCleanMeasureResultOperate();
    void SlotShowContoursPreviewDialog();

public:
    void OpenRealTimeContourSettings();
    // Shows or hides the live contours over the terrain; the button stays down while shown.
    void SwitchContourDisplay();

private:
    bool HasScene() const;
    // Action, then ruler or facade, then the guide request, then the record.
    void StartOperation(const KVRAnalysisOperation& operation);
    // A drop-down of the ground, spatial and projected variants, sharing the three icons.
    QMenu* CreateMeasureMenu(const char* const (&texts)[3], void (KVRAnalysisTabWidget::*const (&handlers)[3])(),
                             const QIcon (&icons)[3]);

    QWidget* m_pOwner;
    KVREngine* m_pEngine = nullptr;
    KVRRibbonButton* m_pContourSwitchButton = nullptr;
    KVRRibbonButton* m_pContourSettingsButton = nullptr;
};

} // namespace KVR
