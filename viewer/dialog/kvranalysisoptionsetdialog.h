#pragma once

#include <QDialog>

class QLineEdit;

namespace KVR {

class KVREngine;

// The view height of the viewshed and radar analyses, set without an open operation.
class KVRAnalysisOptionSetDialog : public QDialog
{
    Q_OBJECT

public:
    KVRAnalysisOptionSetDialog(KVREngine* pEngine, QWidget* parent);

    QLineEdit* GetHeightEdit() const { return m_pHeightEdit; }

private slots:
    // A positive height goes to both analyses; the dialog closes in every case.
    void SlotApplyAnalysisSet();

private:
    KVREngine* m_pEngine;
    double m_dViewHeight = 3.0;
    QLineEdit* m_pHeightEdit;
};

} // namespace KVR
