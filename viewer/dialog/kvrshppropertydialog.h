#pragma once

#include "dialog/kvraddfielddialog.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ekfeaturearray.h"

namespace EKC {
class EKFeature;
class EKLayer;
} // namespace EKC

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace KVR {

using EKC::EKFeature;
using EKC::EKFeatureArray;
using EKC::EKLayer;

class KVREngine;
class KVRDelFieldDialog;
class KVRSetTextDialog;
class KVREnteredLineEdit;

// The attribute table of a vector layer: one row per feature (the last feature on top), one
// column per field after the row number. Cells write back into the features, rows can be
// deleted, fields added and deleted, a label field chosen and photos attached to the image
// field. Deletes itself when closed and saves the layer then when it was modified.
class KVRShpPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRShpPropertyDialog(QWidget* parent);
    ~KVRShpPropertyDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // Takes the layer's alias as the label field, titles the table and fills it.
    void SetLayer(EKLayer* pLayer);
    EKLayer* GetLayer() const { return m_pLayer; }
    // Selects the feature's row; nothing when the feature has none.
    void SelectRowByFeature(EKFeature* pFeature);
    // Rebuilds rows, columns, item map and field names from the layer.
    void FillTable();

    QTableWidget* GetTable() const { return m_pTable; }
    QLabel* GetRecordLabel() const { return m_pRecordLabel; }
    QMenu* GetContextMenu() const { return m_pMenu; }
    const QStringList& GetFieldNames() const { return m_fieldNames; }
    QString GetLabelField() const { return m_strLabelField; }
    EKFeature* GetHighlightedFeature() const { return m_pHighlighted; }
    // The feature of a cell; null for an unknown cell.
    EKFeature* FeatureOf(QTableWidgetItem* item) const { return m_itemFeatures.value(item, nullptr); }

signals:
    void SignalSetCurItem(EKFeature* pFeature);
    void SignalDelCurItem(EKFeature* pFeature);
    void SignalSetLayerItem(EKLayer* pLayer);
    void SignalDelFeatureArray(const EKFeatureArray& features);
    void SignalSetFeatureArray(QMap<EKFeature*, bool> features);
    // Labels the features by the named field; the flag asks for the layer to be saved.
    void SignalSetFeatureArrayText(const EKFeatureArray& features, const QString& strField, bool bSave);
    void SignalSetItemText(EKFeature* pFeature, QString strText);

public slots:
    void SlotClickItem(QTableWidgetItem* item);
    void SlotAddField();
    void SlotInputedName(const QString& strName, FieldType type);
    void SlotDelField();
    void SlotDelName(const QString& strName);
    void SlotItemChanged(QTableWidgetItem* item);
    void SlotAllSelected();
    void SlotInvertSelected();
    void SlotCustomContextMenuRequested(const QPoint& point);
    void SlotEditAction();
    void SlotDelAction();
    void SlotSelectAction();
    void SlotDoSearch();
    void SlotDoubleClickItem(QTableWidgetItem* item);
    void SlotSelectSearchResult();
    void SlotPreviousResult();
    void SlotNextResult();
    void SlotSetText();
    void SlotSetTextByField(const QString& strName);

private:
    void ConnectItemChanged();
    void DisconnectItemChanged();
    // Writes a field cell into its feature; false when the text was refused (the stored value
    // is shown again).
    bool WriteBack(QTableWidgetItem* item, EKFeature* feature);
    // Puts a cell's text back without writing it.
    void ShowText(QTableWidgetItem* item, const QString& text);
    // Whether any column header equals the name, letter case ignored.
    bool HasColumn(const QString& name) const;
    EKFeatureArray AllFeatures() const;
    void Inform(const QString& text);
    // The delete question with "删除" and "取消"; true for "删除".
    bool AskDelete(const QString& text);
    void ClearHighlight();
    void RefreshScene();
    // Sets the ID cells of the rows checked or unchecked, the features' visibility following.
    void CheckRows(const QList<int>& rows);
    void MarkChanged(EKFeature* feature);
    QString HeaderText(int column) const;

    KVREngine* m_pEngine = nullptr;
    EKLayer* m_pLayer = nullptr;
    QTableWidget* m_pTable;
    QLabel* m_pRecordLabel;
    QHash<QTableWidgetItem*, EKFeature*> m_itemFeatures;
    QStringList m_fieldNames;
    EKFeature* m_pHighlighted = nullptr;
    QString m_strLabelField;
    QPointer<KVRAddFieldDialog> m_pAddFieldDialog;
    QPointer<KVRDelFieldDialog> m_pDelFieldDialog;
    QPointer<KVRSetTextDialog> m_pSetTextDialog;
    QMenu* m_pMenu;
    QAction* m_pDelAction;
    QAction* m_pEditAction;
    QAction* m_pSelectAction;
    // Built and connected but not placed: select all, invert, search and its result buttons.
    QPushButton* m_pAllButton;
    QPushButton* m_pInvertButton;
    KVREnteredLineEdit* m_pSearchEdit;
    QPushButton* m_pSearchButton;
    QPushButton* m_pSelectResultButton;
    QPushButton* m_pPreviousResultButton;
    QPushButton* m_pNextResultButton;
};

} // namespace KVR
