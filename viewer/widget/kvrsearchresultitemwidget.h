#pragma once

#include "model/kvrsearchrecords.h"

#include <QString>
#include <QWidget>

class QPushButton;

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVRClickedLabel;
class KVREngine;

// One row of the place search results: its icon, text and collect button, and the feature that
// shows the result on the globe. Once filled the feature belongs to the scene's memory layer;
// the row keeps the pointer until the list is cleared.
class KVRSearchResultItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSearchResultItemWidget(QWidget* parent = nullptr);
    // Frees the feature when it never reached the memory layer.
    ~KVRSearchResultItemWidget() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetText(const QString& strText);
    // A numbered marker at the POI's "lon lat"; false (nothing added) without two numbers.
    bool SetSearchResult(const KVRSearchResultPoi& poi);
    // A blue outline polygon of the "lon lat,lon lat,..." points that have two numbers.
    bool SetCityOutline(const QString& strOutline, const QString& strName);
    // The marker's icon from the folder search1 to search2, and back.
    void SetNormalIcon();
    void SetCurrentIcon();

    EKC::EKFeature* GetFeature() const { return m_pFeature; }
    // Forgets the feature after the memory layer has removed it.
    void ClearFeature() { m_pFeature = nullptr; }
    QString GetIconPath() const { return m_strIconPath; }

signals:
    void SignalAddFeatureToMyPlace(EKC::EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    void SlotDoubleClickLabel();
    void SlotClickButton();

private:
    void InitUI();
    void AddToMemoryLayer();
    void SwapIconFolder(const QString& strFrom, const QString& strTo);
    void ShowIcon(const QString& strPath);

    EKC::EKFeature* m_pFeature;
    bool m_bInLayer = false;
    KVREngine* m_pEngine = nullptr;
    QString m_strIconPath;
    KVRClickedLabel* m_pLabel = nullptr;
    QPushButton* m_pCollectButton = nullptr;
    QPushButton* m_pIconButton = nullptr;
};

} // namespace KVR
