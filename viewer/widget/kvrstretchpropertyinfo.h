#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QSpacerItem;

namespace KVR {

class KVREngine;
class KVRAreaStyleInfo;
class KVRLineStyleInfo;

// The extrusion tab of lines and polygons: extrusion on or off, value and mode, which parts of
// the body are drawn, and the style pages of the side walls and of the end line or end face.
// It only reports values; its own widgets stay silent until ConnectSignals.
class KVRStretchPropertyInfo : public QDialog
{
    Q_OBJECT

public:
    // The engine is not owned; it is handed on to the embedded pages.
    KVRStretchPropertyInfo(KVREngine* engine, QWidget* parent = nullptr);

    // 0 polyline (no end face), 1 polygon (no end line); other kinds are only stored.
    void SetFeatureKind(int kind);
    int GetFeatureKind() const { return m_nFeatureKind; }
    void SetStretchValue(QString value, int modeIndex, bool head, bool end, bool side);
    // Makes the seven widget connections; every call makes them once more.
    void ConnectSignals();

    // The value field's text, also kept as the last value read.
    QString GetStretchValue();
    int GetStretchStyle() const;
    bool IsHeadVisible() const;
    bool IsEndVisible() const;
    bool IsSideVisible() const;

    // What hosts reach directly.
    QCheckBox* GetStretchCheckBox() const { return m_pStretchCheckBox; }
    QCheckBox* GetEndLineCheckBox() const { return m_pEndLineCheckBox; }
    QLineEdit* GetValueEdit() const { return m_pValueEdit; }
    QComboBox* GetModeBox() const { return m_pModeComboBox; }
    QCheckBox* GetHeadCheckBox() const { return m_pHeadCheckBox; }
    QCheckBox* GetEndCheckBox() const { return m_pEndCheckBox; }
    QCheckBox* GetSideCheckBox() const { return m_pSideCheckBox; }
    KVRAreaStyleInfo* GetSideAreaPage() const { return m_pSideAreaPage; }
    KVRLineStyleInfo* GetEndLinePage() const { return m_pEndLinePage; }
    KVRAreaStyleInfo* GetEndAreaPage() const { return m_pEndAreaPage; }
    QFrame* GetEndLineSeparator() const { return m_pEndLineSeparator; }

signals:
    void SignalStretchValueChanged(QString stretchValue, int stretchStyle, bool qianduanChecked, bool moduanChecked,
        bool limianChecked);
    void SignalStretchIsCheckChanged();
    void SignalStretchModuanLineIsCheckChanged();

public slots:
    void SlotStretchCustomCheckeChange(int stretchChecked);
    void SlotMoDuanCustomStyleCheckChanged(int moduanStyleChecked);

private slots:
    void SlotStretchValueChanged(QString stretchValue);
    void SlotStretchStyleChanged(int stretchStyle);
    void SlotQianDuanVisibleCheckChanged(int qianduanChecked);
    void SlotMoDuanVisibleCheckChanged(int moduanChecked);
    void SlotLiMianVisibleCheckChanged(int limianChecked);

private:
    void ReportValues();

    KVREngine* m_pEngine;
    int m_nFeatureKind = 0;
    QString m_strStretchValue;
    int m_nStretchStyle = 0;
    bool m_bHead = false;
    bool m_bEnd = false;
    bool m_bSide = false;

    QCheckBox* m_pStretchCheckBox;
    QLineEdit* m_pValueEdit;
    QComboBox* m_pModeComboBox;
    QCheckBox* m_pHeadCheckBox;
    QCheckBox* m_pEndCheckBox;
    QCheckBox* m_pSideCheckBox;
    KVRAreaStyleInfo* m_pSideAreaPage;
    QCheckBox* m_pEndLineCheckBox;
    QHBoxLayout* m_pEndLineRow;
    QSpacerItem* m_pEndLineSpacer;
    QFrame* m_pEndLineSeparator;
    KVRLineStyleInfo* m_pEndLinePage;
    KVRAreaStyleInfo* m_pEndAreaPage;
};

} // namespace KVR
