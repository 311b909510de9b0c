#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace KVR {

class KVRComboBox;
class KVRDoubleSlider;
class KVREnteredLineEdit;
class KVRPushButton;
class KVRSceneDataTreeWidget;

// The controls of a managed download task: name, output format, sources, levels (a range slider
// in basic mode, one box per level in advanced mode) and the advanced options.
class KVRDownloadTaskSettingWidget : public QWidget
{
    Q_OBJECT

public:
    // nType 0 imagery or map, 1 history imagery. pDialog is the dialog whose height follows
    // the mode; the sources are read from the tree's layer items.
    KVRDownloadTaskSettingWidget(int nType, KVRSceneDataTreeWidget* pTree, QWidget* pDialog);

    // The selected levels, ascending.
    QList<int> GetDownloadLevels() const;
    bool IsAdvancedMode() const;

    // The logical processor count the thread entries are based on; tests replace it (an empty
    // function restores QThread::idealThreadCount).
    static void SetIdealThreadCountFunc(std::function<int()> func);

    KVREnteredLineEdit* GetTaskNameEdit() const { return m_pTaskNameEdit; }
    KVRComboBox* GetOutputFormatCombo() const { return m_pOutputFormatCombo; }
    KVRComboBox* GetOverlayCombo() const { return m_pOverlayCombo; }
    KVRComboBox* GetBaseCombo() const { return m_pBaseCombo; }
    QLabel* GetResolutionLabel() const { return m_pResolutionLabel; }
    QLabel* GetTileCountLabel() const { return m_pTileCountLabel; }
    QLabel* GetSizeLabel() const { return m_pSizeLabel; }
    KVRDoubleSlider* GetLevelSlider() const { return m_pLevelSlider; }
    // The box of level 1..19.
    QCheckBox* GetLevelBox(int nLevel) const { return m_levelBoxes.value(nLevel - 1); }
    KVRComboBox* GetCompressionCombo() const { return m_pCompressionCombo; }
    KVRComboBox* GetThreadCombo() const { return m_pThreadCombo; }
    QCheckBox* GetDeleteCacheBox() const { return m_pDeleteCacheBox; }
    QCheckBox* GetStrictTailorBox() const { return m_pStrictTailorBox; }
    QCheckBox* GetIgnoreErrorBox() const { return m_pIgnoreErrorBox; }
    KVREnteredLineEdit* GetTiffBlockEdit() const { return m_pTiffBlockEdit; }
    KVRComboBox* GetProjectionCombo() const { return m_pProjectionCombo; }
    KVRPushButton* GetModeButton() const { return m_pModeButton; }
    KVRPushButton* GetStartButton() const { return m_pStartButton; }

signals:
    void SignalDownloadLevelChanged();

private:
    QWidget* BuildBasicPanel();
    QWidget* BuildAdvancedPanel();
    void FillThreadEntries();
    void FillSources();
    void SwitchSettingsMode();
    void SyncLevelSelection();

    int m_nType;
    KVRSceneDataTreeWidget* m_pTree;
    QWidget* m_pDialog;
    QWidget* m_pBasicPanel = nullptr;
    QWidget* m_pAdvancedPanel = nullptr;
    QList<QCheckBox*> m_levelBoxes;
    KVREnteredLineEdit* m_pTaskNameEdit = nullptr;
    KVRComboBox* m_pOutputFormatCombo = nullptr;
    KVRComboBox* m_pOverlayCombo = nullptr;
    KVRComboBox* m_pBaseCombo = nullptr;
    QLabel* m_pResolutionLabel = nullptr;
    QLabel* m_pTileCountLabel = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    KVRDoubleSlider* m_pLevelSlider = nullptr;
    KVRComboBox* m_pCompressionCombo = nullptr;
    KVRComboBox* m_pThreadCombo = nullptr;
    QCheckBox* m_pDeleteCacheBox = nullptr;
    QCheckBox* m_pStrictTailorBox = nullptr;
    QCheckBox* m_pIgnoreErrorBox = nullptr;
    KVREnteredLineEdit* m_pTiffBlockEdit = nullptr;
    KVRComboBox* m_pProjectionCombo = nullptr;
    KVRPushButton* m_pModeButton = nullptr;
    KVRPushButton* m_pStartButton = nullptr;
};

} // namespace KVR
