#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace EKC {
class EKLayer;
} // namespace EKC

namespace KVR {

class KVREngine;

// The guide panel of an analysis operation: its steps, the pick and draw buttons and the view
// height of the viewshed and radar; closing it ends the operation. The main window finds it
// among its children by its object name "OperateInfomationDialog".
class KVROperateInformationDialog : public QDialog
{
    Q_OBJECT

public:
    KVROperateInformationDialog(KVREngine* pEngine, QWidget* parent);
    ~KVROperateInformationDialog() override;

    // A KVROperateDialogType: type 23 adds the SRTM3 sheet layer and flies to it, type 20
    // suspends the link from the selected feature to the tree while the panel lives.
    void SetOperateType(int nType);
    int GetOperateType() const { return m_nOperateType; }
    // Marks that a line-of-sight, viewshed or radar analysis produced results.
    void SetMeasuring(bool bMeasuring) { m_bMeasuring = bMeasuring; }
    bool IsMeasuring() const { return m_bMeasuring; }
    // Shows the view-height box with the viewshed's centre height, which applies it at once.
    void ShowViewHeightBox();
    double GetViewHeight() const { return m_dViewHeight; }

    // What the dispatcher fills by operation type.
    QTextEdit* GetTextEdit() const { return m_pTextEdit; }
    QPushButton* GetSelectButton() const { return m_pSelectButton; }
    QPushButton* GetDrawButton() const { return m_pDrawButton; }
    QGroupBox* GetViewHeightBox() const { return m_pViewHeightBox; }
    QLineEdit* GetViewHeightEdit() const { return m_pViewHeightEdit; }
    // The SRTM3 sheet layer of type 23 while the panel lives; null otherwise.
    EKC::EKLayer* GetSheetLayer() const { return m_pSheetLayer; }

public slots:
    void reject() override;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalDisHighlightSelectFeature();
    // The panel is done: whoever keeps it deletes it once control is back in the event loop.
    void SignalDeleteOperateInfoDialog();
    void SignalDisSetSelectedFeature(bool bDisconnect);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotChangeMouseActionToSelect();
    void SlotChangeMouseActionToDraw();
    void SlotApplyAnalysisSet(QString hei);

private:
    // Ends the operation; runs once, whichever way the panel is closed.
    void CloseOperation();
    void AddSheetLayer();
    bool AskToClearAnalyses();

    // Null once the main window has deleted the engine on its way out.
    QPointer<KVREngine> m_pEngine;
    QTextEdit* m_pTextEdit;
    QPushButton* m_pSelectButton;
    QPushButton* m_pDrawButton;
    QGroupBox* m_pViewHeightBox;
    QLineEdit* m_pViewHeightEdit;
    int m_nOperateType = 0;
    double m_dViewHeight = 3.0;
    bool m_bMeasuring = false;
    bool m_bClosed = false;
    EKC::EKLayer* m_pSheetLayer = nullptr;
};

} // namespace KVR
