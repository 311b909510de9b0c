#pragma once

#include <QDialog>

namespace KVR {

// The guide panel of an analysis operation; the main window finds it among its children by its
// object name "OperateInfomationDialog".
class KVROperateInformationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVROperateInformationDialog(QWidget* parent);

    // Marks that a measurement produced results to show.
    void SetMeasuring(bool bMeasuring) { m_bMeasuring = bMeasuring; }
    bool IsMeasuring() const { return m_bMeasuring; }

signals:
    // The panel is done: whoever keeps it deletes it.
    void SignalDeleteOperateInfoDialog();
    void SignalSetGUIEnabled(bool bEnabled);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_bMeasuring = false;
};

} // namespace KVR
