#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrsearchrecords.h"

#include "ekpoint.h"

#include <QStringList>

#include <memory>

class QTableWidget;

namespace EKC {
class EKGeoPolygon3D;
}

namespace KVR {

class KVREngine;
class KVRComboBox;
class KVREnteredLineEdit;
class KVRProgressBar;
class KVRPushButton;
class KVRSearchPluginModel;

// Captures the AMap POIs inside a drawn area into a table and saves it as CSV. Closing it at
// any time stops the search; a close during the search hides it at once and deletes it once
// the search has returned.
class KVRCaptureaPOIDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    // The polygon stays the caller's and must live until the capture has started.
    KVRCaptureaPOIDialog(KVREngine* pEngine, EKC::EKGeoPolygon3D* pPolygon, QWidget* parent);
    ~KVRCaptureaPOIDialog() override;

    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    QString GetHelpUrl() const { return m_strHelpUrl; }
    // Stops the search and records the close; true only the first time.
    bool BeforeClose() override;

    // Width times height of the polygon's geographic bounds, in square degrees.
    double GetCaptureArea() const { return m_dArea; }
    KVRSearchPluginModel* GetModel() const { return m_pModel; }
    QTableWidget* GetTable() const { return m_pTable; }
    KVREnteredLineEdit* GetSavePathEdit() const { return m_pSavePathEdit; }
    KVRPushButton* GetSavePathButton() const { return m_pSavePathButton; }
    KVREnteredLineEdit* GetKeyWordEdit() const { return m_pKeyWordEdit; }
    KVRComboBox* GetTypeCombo() const { return m_pTypeCombo; }
    KVREnteredLineEdit* GetKeyEdit() const { return m_pKeyEdit; }
    KVREnteredLineEdit* GetCountEdit() const { return m_pCountEdit; }
    KVRPushButton* GetCaptureButton() const { return m_pCaptureButton; }
    KVRPushButton* GetHelpButton() const { return m_pHelpButton; }
    KVRProgressBar* GetProgressBar() const { return m_pProgressBar; }

private slots:
    void SlotOpenHelpUrl();
    void SlotChooseSavePath();
    void SlotCapture();
    void SlotSearchPOIResult(QList<SearchResult> listSearchResult, double dArea);

private:
    void BuildWidgets();
    void FillTypeCombo();
    void AppendRows(const QList<KVRSearchResult>& listResult);
    void AddProgress(double dArea);
    // Saves the table to the save path with its message and record; true when it was written.
    bool SaveTable();

    KVREngine* m_pEngine;
    KVRSearchPluginModel* m_pModel;
    EKC::EKGeoPolygon3D* m_pPolygon;
    std::unique_ptr<EKC::EKPoint2d[]> m_pPoints;
    int m_nPointCount = 0;
    double m_dArea = 0.0;
    bool m_bStopped = false;
    // Set after a finished capture whose table could not be written: a new path saves it.
    bool m_bSavePending = false;
    QString m_strHelpUrl;
    QStringList m_listColumnTitle;

    QTableWidget* m_pTable = nullptr;
    KVREnteredLineEdit* m_pSavePathEdit = nullptr;
    KVRPushButton* m_pSavePathButton = nullptr;
    KVREnteredLineEdit* m_pKeyWordEdit = nullptr;
    KVRComboBox* m_pTypeCombo = nullptr;
    KVREnteredLineEdit* m_pKeyEdit = nullptr;
    KVREnteredLineEdit* m_pCountEdit = nullptr;
    KVRPushButton* m_pCaptureButton = nullptr;
    KVRPushButton* m_pHelpButton = nullptr;
    KVRProgressBar* m_pProgressBar = nullptr;
};

} // namespace KVR
