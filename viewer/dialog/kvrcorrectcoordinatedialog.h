#pragma once

#include "dialog/kvrbasedialog.h"
#include "tool/kvrexcelengine.h"

#include <QList>
#include <QPointF>

#include <memory>

class QTableWidget;
class QThread;

namespace KVR {

class KVRCheckBox;
class KVRComboBox;
class KVRCorrectCoordinateWorker;
class KVREnteredLineEdit;
class KVRProgressBar;
class KVRPushButton;

// Batch conversion of coordinates between the WGS84, GCJ02 and BD09 offsets: a longitude and a
// latitude column of a spreadsheet are converted on a worker thread and written back, over the
// source coordinates or into two new columns, in the source file or in a "_转换" copy beside it.
class KVRCorrectCoordinateDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRCorrectCoordinateDialog(QWidget* parent = nullptr);
    // Stops a running conversion and waits for the worker thread.
    ~KVRCorrectCoordinateDialog() override;

    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    QString GetHelpUrl() const { return m_strHelpUrl; }

    // Stops a running conversion (its result is dropped) and closes the workbook; always true.
    bool BeforeClose() override;

    // Opens the workbook (sheet 1) and fills the table with its used range; the workbook stays
    // open for the writing.
    bool ReadExcelToTable(const QString& strPath);

    QTableWidget* GetTable() const { return m_pTable; }
    KVRComboBox* GetStartRowCombo() const { return m_pStartRowCombo; }
    KVRComboBox* GetLongitudeCombo() const { return m_pLonCombo; }
    KVRComboBox* GetLatitudeCombo() const { return m_pLatCombo; }
    KVRComboBox* GetMethodCombo() const { return m_pMethodCombo; }
    KVRProgressBar* GetProgressBar() const { return m_pProgressBar; }

private:
    void ChooseFile();
    void FillChoices();
    void StartConversion();
    // Whether the chosen rows and columns are complete; says which one is missing otherwise.
    bool HasChoices();
    QList<QPointF> CollectPoints() const;
    void WriteResult(const QList<QPointF>& points);
    // The "_转换" copy of the source, opened in the engine; empty when the user keeps an existing
    // file of that name or the copy cannot be made or opened (then the engine may be closed).
    QString OpenCopy(const QString& strSource, bool& bCancelled);
    void WriteCells(const QList<QPointF>& points);
    void ShowFinished(const QString& strTarget);
    // Lets the user start again after a conversion that wrote nothing.
    void EnableStart();
    void StopWorker();

    KVRExcelEngine m_excelEngine;
    std::unique_ptr<KVRCorrectCoordinateWorker> m_pWorker;
    QThread* m_pThread = nullptr;
    QMetaObject::Connection m_resultConnection;
    QString m_strHelpUrl;

    KVREnteredLineEdit* m_pPathEdit = nullptr;
    KVRPushButton* m_pChooseButton = nullptr;
    KVRCheckBox* m_pOverFileCheck = nullptr;
    QTableWidget* m_pTable = nullptr;
    KVRComboBox* m_pStartRowCombo = nullptr;
    KVRComboBox* m_pLonCombo = nullptr;
    KVRComboBox* m_pLatCombo = nullptr;
    KVRComboBox* m_pMethodCombo = nullptr;
    KVRCheckBox* m_pOverCoordinateCheck = nullptr;
    KVRProgressBar* m_pProgressBar = nullptr;
    KVRPushButton* m_pStartButton = nullptr;
    KVRPushButton* m_pHelpButton = nullptr;
};

} // namespace KVR
