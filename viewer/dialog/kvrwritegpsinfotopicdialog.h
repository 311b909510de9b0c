#pragma once

#include "dialog/kvrphototooldialog.h"
#include "tool/kvrexcelengine.h"

#include <QPoint>

class QComboBox;
class QMenu;

namespace KVR {

class KVRComboBox;
class KVREnteredLineEdit;
class KVRPushButton;

// Positions from a POS spreadsheet written into the EXIF GPS tags of a folder of photos, paired
// with the photos by name or by order.
class KVRWriteGPSInfoToPicDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRWriteGPSInfoToPicDialog(KVREngine* pEngine, QWidget* parent);

    // Closes the POS workbook without saving; while a write runs, asks whether to leave it.
    bool BeforeClose() override;

signals:
    void SignalWriteGPSInfo(QList<KVRPicInfo> picInfoList);

public slots:
    void SlotGetPicDir();
    void SlotGetPosDir();
    void SlotCustomContextMenuRequested(QPoint point);
    void SlotDeleteRow();
    void SlotWriteGPSToPic();
    void SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo);
    void SlotWriteGPSInfoFinished();

private:
    void ReadPosFile(const QString& strPath);
    // Copies the chosen cells of the POS rows into the records, by name or row by row.
    void PairPositions(int nNameColumn, int nLonColumn, int nLatColumn, int nHeightColumn);
    void SetPosition(KVRPicInfo& pic, int nRow, int nLonColumn, int nLatColumn, int nHeightColumn) const;
    QString PosCell(int nRow, int nColumn) const;

    QString m_strPicDir;
    QString m_strPosPath;
    KVRExcelEngine m_excelEngine;
    QMenu* m_pPosMenu = nullptr;
    QTableWidget* m_pPosTable = nullptr;
    KVREnteredLineEdit* m_pPicDirEdit = nullptr;
    KVREnteredLineEdit* m_pPosPathEdit = nullptr;
    KVRComboBox* m_pNameCombo = nullptr;
    KVRComboBox* m_pLonCombo = nullptr;
    KVRComboBox* m_pLatCombo = nullptr;
    KVRComboBox* m_pHeightCombo = nullptr;
    KVRPushButton* m_pWriteButton = nullptr;
};

} // namespace KVR
