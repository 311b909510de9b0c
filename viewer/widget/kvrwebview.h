#pragma once

#include <QDialog>
#include <QPoint>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QUrl;
class QVBoxLayout;
class QWebChannel;
class QWebEngineView;

namespace KVR {

class JsContext;

// Frameless dialog around a web page with a title bar, a close button, a failure message and a
// progress bar; its page reaches the viewer through the bridge "context".
class KVRWebView : public QDialog
{
    Q_OBJECT

public:
    explicit KVRWebView(QWidget* parent = nullptr);

    void SetTitle(const QString& text);
    void SetUrl(const QUrl& url);
    void SetMovable();
    // Empties the page profile's HTTP cache and deletes all of its cookies.
    void ClearCache();
    // Stops loading and shows the network failure text in place of the page.
    void ShowNetworkError();

    QWebEngineView* View() const { return m_pView; }
    QLabel* MessageLabel() const { return m_pMessageLabel; }
    QProgressBar* ProgressBar() const { return m_pProgressBar; }
    JsContext* Context() const { return m_pContext; }

public slots:
    void SlotProgressChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* m_pTitleLayout;
    QVBoxLayout* m_pContentLayout;
    QVBoxLayout* m_pMainLayout;
    QWebEngineView* m_pView;
    QLabel* m_pTitleLabel;
    QLabel* m_pMessageLabel;
    QProgressBar* m_pProgressBar;
    QPushButton* m_pCloseButton;
    bool m_bDragging = false;
    QPoint m_dragOffset;
    bool m_bMovable = false;
    JsContext* m_pContext;
    QWebChannel* m_pChannel;
};

} // namespace KVR
