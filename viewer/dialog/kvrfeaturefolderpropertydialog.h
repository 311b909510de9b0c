#pragma once

#include <QDialog>
#include <QStringList>

#include "ekfeaturearray.h"

namespace EKC {
class EKFeatureFolder;
class EKLayer;
} // namespace EKC

class QTabWidget;

namespace KVR {

class KVREngine;

// Styles of every feature of a folder at once: one page per geometry kind the folder holds.
class KVRFeatureFolderPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    KVRFeatureFolderPropertyDialog(KVREngine* pEngine, QWidget* parent);
    ~KVRFeatureFolderPropertyDialog() override;

    void SetLayer(EKC::EKLayer* pLayer) { m_pLayer = pLayer; }
    EKC::EKLayer* GetLayer() const { return m_pLayer; }
    // Copies the folder's features into the working and the backup array.
    void SetFeatureFolder(EKC::EKFeatureFolder* pFolder);
    int GetFeatureCount() const;
    // One style page per geometry kind present among the features.
    void InitStyleWidget();
    QStringList GetStylePageTitles() const;

signals:
    void SignalSetGUIEnabled(bool bEnabled);

public:
    // Every way of closing ends here.
    void done(int nResult) override;

private:
    KVREngine* m_pEngine;
    EKC::EKLayer* m_pLayer = nullptr;
    EKC::EKFeatureArray m_features;
    // Deep copies, restored on cancel by the owner of the styles.
    EKC::EKFeatureArray m_backupFeatures;
    QTabWidget* m_pStylePages;
};

} // namespace KVR
