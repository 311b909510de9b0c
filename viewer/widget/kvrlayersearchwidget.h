#pragma once

#include "ekfeaturearray.h"
#include "ekstring.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStringListModel;
class QTreeWidgetItem;

namespace KVR {

class AutoCompleteLineEdit;
class KVREngine;
class KVRExpTreeWidget;
class KVRLayerTool;
class KVRTreeWidgetTool;

// Search inside the loaded layers, a tab of the search panel: feature names of the memory layer
// and of every scene layer that hold the keyword, listed in a checkable tree that shows and
// hides them, and saved together as a new vector file.
class KVRLayerSearchWidget : public QWidget
{
    Q_OBJECT

public:
    // The parent is not used as Qt parent; the search panel's tab widget takes the widget.
    explicit KVRLayerSearchWidget(QWidget* parent = nullptr);
    ~KVRLayerSearchWidget() override;

    // Also makes the layer tool on the engine.
    void SetEngine(KVREngine* pEngine);

    // Files below the system application-data folder: the search position layer, which is never
    // searched, and the layer the matches are saved through.
    static QString TempSearchPosLayerPath();
    static QString TempSearchLayerPath();
    // The save dialog's filter.
    static QString SaveFileFilter();

signals:
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);
    // A result's visibility changed here; the scene tree mirrors it.
    void SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem* pItem);

private slots:
    void SlotDoSearch();
    void SlotGetSuggests(QStringListModel* model, QString strKeyWords);
    void SlotResultItemClicked(QTreeWidgetItem* pItem);
    void SlotResultItemDoubleClicked(QTreeWidgetItem* pItem);
    void SlotClearSearchResult();
    void SlotSaveSearchResult();
    void SlotItemCheckedChangedEventHandle(QTreeWidgetItem* pItem);

private:
    void InitUI();
    void DoSearch();
    // Depth first through folders; matches go to the exact or the partial array.
    void CollectMatches(const EKC::EKFeatureArray& features);
    void ShowMessage(const QString& strText);
    void FillResultTree();

    AutoCompleteLineEdit* m_pInput = nullptr;
    QPushButton* m_pClearButton = nullptr;
    QPushButton* m_pSearchButton = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    QPushButton* m_pSaveButton = nullptr;
    EKC::EKFeatureArray m_exactMatches;
    EKC::EKFeatureArray m_partialMatches;
    KVRExpTreeWidget* m_pResultTree = nullptr;
    KVREngine* m_pEngine = nullptr;
    KVRLayerTool* m_pLayerTool = nullptr;
    KVRTreeWidgetTool* m_pTreeTool;
    // The keyword of the running search in the local code page.
    EKC::EKString m_strKeyword;
};

} // namespace KVR
