#pragma once

#include <QDialog>
#include <QStringList>

#include "ekcolor3.h"
#include "tool/kvrexcelengine.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVREngine;
class KVRMarkIconSelectDialog;

// Spreadsheet rows turned into a KML file of markers, one line or one polygon, which the user
// may then load into the scene.
class KVRExcelToKML : public QDialog
{
    Q_OBJECT

public:
    explicit KVRExcelToKML(QWidget* parent = nullptr);

    // Not owned; without it nothing is written.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }

    // Reads the first sheet into the table; false when it cannot be read.
    bool ReadExcelToTable(const QString& strPath);

    QTableWidget* GetTable() const { return m_pTable; }
    QPushButton* GetOpenButton() const { return m_pOpenButton; }
    QPushButton* GetPointButton() const { return m_pPointButton; }
    QPushButton* GetLineButton() const { return m_pLineButton; }
    QPushButton* GetPolygonButton() const { return m_pPolygonButton; }
    QComboBox* GetStartRowCombo() const { return m_pStartRowCombo; }
    QComboBox* GetLongitudeCombo() const { return m_pLonCombo; }
    QComboBox* GetLatitudeCombo() const { return m_pLatCombo; }
    QComboBox* GetHeightCombo() const { return m_pHeightCombo; }
    QComboBox* GetNameCombo() const { return m_pNameCombo; }
    QComboBox* GetDescriptionCombo() const { return m_pDescCombo; }
    QComboBox* GetTextColorCombo() const { return m_pTextColorCombo; }
    QComboBox* GetIconColorCombo() const { return m_pIconColorCombo; }
    QSpinBox* GetTextOpacitySpin() const { return m_pTextOpacitySpin; }
    QSpinBox* GetIconOpacitySpin() const { return m_pIconOpacitySpin; }
    const EKC::EKColor3& GetTextColor() const { return m_textColor; }
    const EKC::EKColor3& GetIconColor() const { return m_iconColor; }
    const QString& GetIconPath() const { return m_strIconPath; }
    int GetPointCount() const { return m_nPointCount; }

signals:
    void SignalAddDataToLayer(QStringList strPath);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    void SlotOpenExcel();
    void SlotMakePoint();
    void SlotMakeLine();
    void SlotMakePolygon();
    void SlotGetMarkerIcon();
    void SlotGetMarkerFontColor();
    void SlotGetMarkerIconColor();

private:
    void CreateWidgets();
    void InitColumnComboBoxes();
    static void FillColorComboBox(QComboBox* pCombo);
    void ShowIcon();
    bool HasCoordinateChoice() const;
    // Asks for the output; empty when cancelled. Remembers the folder.
    QString AskOutputPath();
    void MakeLineOrPolygon(bool bPolygon);
    // Saves the feature through a temporary layer, then asks about the preview.
    void SaveFeatureToKml(EKC::EKFeature* pFeature, const QString& strPath);
    // Tells a failed save, or asks whether to load what was written.
    void AskPreview(bool bSaved, const QString& strPath);

    EKC::EKColor3 m_textColor;
    EKC::EKColor3 m_iconColor;
    QString m_strIconPath;
    KVRExcelEngine m_excelEngine;
    KVREngine* m_pEngine = nullptr;
    KVRMarkIconSelectDialog* m_pIconSelectDialog = nullptr;
    int m_nPointCount = 0;

    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pOpenButton = nullptr;
    QPushButton* m_pPointButton = nullptr;
    QPushButton* m_pLineButton = nullptr;
    QPushButton* m_pPolygonButton = nullptr;
    QComboBox* m_pStartRowCombo = nullptr;
    QComboBox* m_pFormatCombo = nullptr;
    QComboBox* m_pLonCombo = nullptr;
    QComboBox* m_pLatCombo = nullptr;
    QComboBox* m_pHeightCombo = nullptr;
    QComboBox* m_pNameCombo = nullptr;
    QComboBox* m_pDescCombo = nullptr;
    QLabel* m_pIconLabel = nullptr;
    QPushButton* m_pIconButton = nullptr;
    QComboBox* m_pIconColorCombo = nullptr;
    QSpinBox* m_pIconScaleSpin = nullptr;
    QSpinBox* m_pIconOpacitySpin = nullptr;
    QLineEdit* m_pFontSizeEdit = nullptr;
    QComboBox* m_pTextColorCombo = nullptr;
    QComboBox* m_pAlignCombo = nullptr;
    QSpinBox* m_pTextOpacitySpin = nullptr;
    QComboBox* m_pFontCombo = nullptr;
};

} // namespace KVR
