#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrsearchrecords.h"
#include "tool/kvrexcelengine.h"

#include <QList>
#include <QMetaObject>
#include <QString>

class QHBoxLayout;
class QTableWidget;

namespace KVR {

class KVRComboBox;
class KVREnteredLineEdit;
class KVRProgressBar;
class KVRPushButton;
class KVRSearchPluginModel;

// Batch geocoding of a spreadsheet through the AMap web service with the user's key: addresses
// to coordinates (type 0) or coordinates to addresses (type 1), the results written to a CSV file.
class KVRMapGeocodeDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRMapGeocodeDialog(QWidget* parent = nullptr);

    void SetDialogType(int nType) override;
    int GetDialogType() const { return m_nDialogType; }
    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    QString GetHelpUrl() const { return m_strHelpUrl; }

    // While a batch runs, asks whether to cancel it ("继续退出") or to let it finish and write
    // its file with the dialog hidden ("稍后退出"); the dialog closes either way.
    bool BeforeClose() override;

    // Sheet 1 of the workbook into the table; false when it cannot be read.
    bool ReadExcelToTable(const QString& strPath);

private:
    void CreateWidgets();
    KVRComboBox* AddChoice(QHBoxLayout* pRow, const QString& strLabel, QList<QWidget*>* pGroup);
    void ChooseFile();
    void RefillChoices();
    void Query();
    bool CheckChoices();
    KVRBatchSearchRequest CollectRows() const;
    QString CellText(int nRow, const KVRComboBox* pColumnBox) const;
    void WriteResults(QList<GeocodeResult>& listResult);
    // The dialog itself, or its parent once a close during the batch has hidden it.
    QWidget* MessageParent();

    QString m_strOutputPath;
    KVRExcelEngine m_excelEngine;
    KVRSearchPluginModel* m_pModel = nullptr;
    int m_nDialogType = -1;
    QString m_strHelpUrl;
    bool m_bClosedDuringBatch = false;
    QMetaObject::Connection m_resultConnection;

    KVREnteredLineEdit* m_pPathEdit = nullptr;
    KVRPushButton* m_pFileButton = nullptr;
    QTableWidget* m_pTable = nullptr;
    KVRComboBox* m_pServiceBox = nullptr;
    KVRComboBox* m_pStartRowBox = nullptr;
    KVRComboBox* m_pLongitudeBox = nullptr;
    KVRComboBox* m_pLatitudeBox = nullptr;
    KVRComboBox* m_pCoordinateTypeBox = nullptr;
    KVRComboBox* m_pCityBox = nullptr;
    KVRComboBox* m_pAddressBox = nullptr;
    KVREnteredLineEdit* m_pKeyEdit = nullptr;
    KVRProgressBar* m_pProgressBar = nullptr;
    KVRPushButton* m_pQueryButton = nullptr;
    QList<QWidget*> m_coordinateWidgets; // hidden for an address lookup
    QList<QWidget*> m_addressWidgets;    // hidden for a coordinate lookup
};

} // namespace KVR
