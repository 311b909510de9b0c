#pragma once

#include "model/kvrsearchrecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStringListModel;

namespace EKC {
class EKFeature;
}

namespace KVR {

class AutoCompleteLineEdit;
class KVREngine;
class KVRRadioButton;
class KVRSearchModel;
class KVRSearchResultItemWidget;

// Place search of the search panel: a keyword searched on AMap or Tianditu inside the view,
// ten results a page as rows and as features of the scene's memory layer, paging, collecting
// and saving the page as KML.
class KVRSearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSearchWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine);

signals:
    // The receiver owns the feature.
    void SignalAddFeatureToMyPlace(EKC::EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void SlotDoSearch();
    void SlotGetSuggests(QStringListModel* model, QString strKeyWords);
    void SlotCurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    // Clears the result list, the paging text and the result layer.
    void SlotClearSearchResultAndLayer();
    void SlotJumpToFirstPage();
    void SlotJumpToPrePage();
    void SlotJumpToNextPage();
    void SlotJumpToFinalPage();
    void SlotSaveSearchResult();

private:
    void InitUI();
    void HandleProviderClicked(QAbstractButton* button);
    void RequestPage(const QString& strCount, const QString& strStart, bool bPaging);
    void HandleSearchResult(bool bResult, SearchResult& result);
    void ShowPoiResults(const QList<KVRSearchResultPoi>& pois);
    void ShowGroupResults(const QList<KVRSearchResultGroup>& groups);
    void AddPointRows(const QStringList& locations, const QString& strName);
    void AddOutlineRows(const QStringList& outlines, const QString& strName);
    // A row of the list with its text; the row's feature is filled by the caller.
    KVRSearchResultItemWidget* AppendRow(const QString& strText);
    void FlyToResults();
    void ClearResults();
    void SetResultsVisible(bool bVisible);
    void ShowMessage(const QString& strText);
    void ShowStatus(const QString& strText);
    // Shows "p/n" and enables the paging buttons for it; p from the indicator text.
    void JumpToPage(int nPage, int nStart);
    int CurrentPage() const;
    void UpdatePagingButtons();
    QList<KVRSearchResultItemWidget*> Rows() const;

    AutoCompleteLineEdit* m_pInput = nullptr;
    QPushButton* m_pClearButton = nullptr;
    QPushButton* m_pSaveButton = nullptr;
    QPushButton* m_pSearchButton = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    QListWidget* m_pResultList = nullptr;
    QPushButton* m_pFirstButton = nullptr;
    QPushButton* m_pPreButton = nullptr;
    QPushButton* m_pCurrentButton = nullptr;
    QPushButton* m_pNextButton = nullptr;
    QPushButton* m_pFinalButton = nullptr;
    QButtonGroup* m_pProviderGroup = nullptr;
    KVRRadioButton* m_pAMapButton = nullptr;
    KVRRadioButton* m_pTDTButton = nullptr;
    KVREngine* m_pEngine = nullptr;
    QString m_strSearchRect;
    int m_nTotalCount = -1;
    int m_nPageCount = -1;
    KVRSearchModel* m_pModel = nullptr;
    int m_nProvider = 3;
    bool m_bPaging = false;
};

} // namespace KVR
