/*
 * Declares the settings dialog, whose slots each stand for one option and share the engine pointer
 * and the option model. The controls are plain pointers in the public part, null until the dialog
 * is built, so other code can reach them directly. Two replaceable functions cover the parts that
 * touch the operating system: the elevation question and the hosts edit. The static helpers
 * translate between radio button ids and engine modes without needing a dialog object.
 */
#pragma once

#include "dialog/kvrbasedialog.h"

#include <QString>

#include <functional>
#include <memory>

class QButtonGroup;
class QSlider;

namespace EKC {
class EKRenderer;
}

namespace KVR {

class KVRCheckBox;
class KVREngine;
class KVREnteredLineEdit;
class KVRPushButton;
class KVRRadioButton;
class KVRUserOptionSetModel;

// The settings page: every change goes to the engine at once and into the user option table.
class KVROptionsSetDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    // Answers whether the process may edit system files, and the hosts edit itself.
    using SystemCheck = std::function<bool()>;

    KVROptionsSetDialog(KVREngine* engine, QWidget* parent);
    // Defined out of line because KVRUserOptionSetModel is only forward-declared here: the
    // unique_ptr needs the complete type where it deletes the model.
    ~KVROptionsSetDialog() override;

    // Closing is never refused, as no pending edit has to be confirmed first.
    bool BeforeClose() override { return true; }

    // Empty functions restore the defaults (effective user id 0, KVRFileTool::ModifyHostsFile).
    void SetElevationCheck(SystemCheck check);
    void SetHostsRepair(SystemCheck repair);

    // Radio ids and engine modes, both ways.
    static int LonLatModeOfId(int id);
    static int LonLatIdOfMode(int mode);
    static int DistanceModeOfId(int id);
    static int DistanceIdOfMode(int mode);

    KVRCheckBox* m_pAtmosphere = nullptr;
    KVRCheckBox* m_pSunRender = nullptr;
    KVRCheckBox* m_pStarsRender = nullptr;
    KVRCheckBox* m_pLatLonGrid = nullptr;
    KVRCheckBox* m_pStatusBar = nullptr;
    KVRCheckBox* m_pControlPlane = nullptr;
    KVRCheckBox* m_pScalerControl = nullptr;
    KVRCheckBox* m_pAntialiasing = nullptr;
    KVRCheckBox* m_pHudPanelToolBar = nullptr;
    KVRCheckBox* m_pEditSnapObject = nullptr;
    KVRCheckBox* m_pMouseOverHighlight = nullptr;
    KVRCheckBox* m_pAutoBackup = nullptr;
    QButtonGroup* m_pLonLatGroup = nullptr;
    QButtonGroup* m_pDistanceGroup = nullptr;
    QButtonGroup* m_pAreaGroup = nullptr;
    QSlider* m_pTerrainSlider = nullptr;
    KVREnteredLineEdit* m_pTerrainEdit = nullptr;
    KVREnteredLineEdit* m_pCachePathEdit = nullptr;
    KVRPushButton* m_pCachePathButton = nullptr;
    KVREnteredLineEdit* m_pCacheSizeEdit = nullptr;
    KVRPushButton* m_pClearCacheButton = nullptr;
    KVREnteredLineEdit* m_pDistanceEdit = nullptr;
    KVRPushButton* m_pHostsButton = nullptr;
    KVRPushButton* m_pResetButton = nullptr;

signals:
    void SignalSetLabelMaxVisibleDistance(double distance);

public slots:
    // The check slots take no argument, so the new state can only come from the box itself, not
    // from the signal that triggered the slot.
    void SlotControlPlaneCheckChanged();
    void SlotAtmosphereCheckChanged();
    void SlotSunRenderCheckChanged();
    void SlotStarsRenderCheckChanged();
    void SlotLatLonGridCheckChanged();
    void SlotStatusBarCheckChanged();
    void SlotScalerControlCheckChanged();
    void SlotAntialiasingCheckChanged();
    void SlotHudPanelToolBarCheckChanged();
    void SlotEditSnapObjectCheckChanged();
    void SlotMouseOverHighlightCheckChanged();
    void SlotStatusBarLonLatChanged(int statusbar);
    void SlotRulerDistanceUnitChanged(int distanceUnit);
    void SlotRulerAreaUnitChanged(int areaUnit);
    void SlotSetTerrainStretchValueLineEdit(int StretchValue);
    void SlotSelectCachePath();
    void SlotCacheSizeChanged(QString val);
    void SlotClearCache();
    void SlotDefaultOptionsSet();
    void SlotModifyGoogleAddress();
    void SlotAutoBackupCheckChanged();
    void SlotVisibleDistanceChanged();

private:
    void BuildLayout();
    void ConnectSignals();
    void LoadEngineState();
    // Writes the option "1"/"0" from the box and returns whether it is on.
    bool StoreCheck(KVRCheckBox* box, const QString& key);
    void RefreshWindow();
    void ApplyVisibility(KVRCheckBox* box, const QString& key, EKC::EKRenderer* object);

    // A plain pointer, unlike the model below: it is not deleted along with the members, so the
    // engine has to outlive its use here.
    KVREngine* m_pEngine;
    std::unique_ptr<KVRUserOptionSetModel> m_pModel;
    QString m_strCachePath;
    float m_fCacheSize = 0.0f;
    // Calling an empty std::function throws std::bad_function_call, so both members need a
    // callable target before they are used.
    SystemCheck m_isElevated;
    SystemCheck m_modifyHosts;
};

} // namespace KVR
