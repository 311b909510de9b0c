#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QStringList>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace EKC {
class EKLayer;
}

namespace KVR {

using EKC::EKLayer;

// Frameless modal base of the viewer's dialogs, with its own title bar, dragging and a guarded close.
class KVRBaseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRBaseDialog(QWidget* parent);
    ~KVRBaseDialog() override;

    // Appends a content layout below the separator line and any layout added before.
    void AddContentLayout(QLayout* layout);
    // Sets the title label only; the window title stays as it is.
    void SetTitle(const QString& text);
    void SetTitleLineVisible(bool visible);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc goes through close(), so it asks BeforeClose() like the close button.
    void reject() override;

    virtual void SetDialogType(int nType);
    virtual void SetHelpUrl(const QString& strUrl);
    // Asked on every close(); the dialog closes only when it returns true.
    virtual bool BeforeClose() = 0;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalAddLayerToScene(QStringList strPath);
    void SignalFlyToLayer(EKLayer* pLayer);
    void SignalRemoveLayerDataset(EKC::EKLayer* pLayer);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QHBoxLayout* m_pTitleLayout = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    bool m_bDragging = false;
    QPoint m_dragOffset;
    QColor m_backgroundColor;
    QFrame* m_pTitleLine = nullptr;
};

} // namespace KVR
