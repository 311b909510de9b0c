#pragma once

#include "ekpoint.h"

#include <QWebEngineView>

class QWebChannel;

namespace KVR {

class JsContext;

// The balloon of a clicked feature whose description is HTML: shows the description with its
// local media resolved and sizes itself from what the page reports.
class KVRBubbleWebView : public QWebEngineView
{
    Q_OBJECT

public:
    // The main window is not owned; its 3D view, ribbon and left panel give the placement.
    KVRBubbleWebView(const EKC::EKPoint2i& clickPos, QWidget* mainWindow);

    // Rewrites html against the layer's data file basePath, writes temp.html and loads it.
    void SetHtml(const QString& html, const QString& basePath);
    static void ParseHtml(QString& html, const QString& basePath);
    void SetTitle(const QString& text);

    JsContext* Context() const { return m_pContext; }

signals:
    void SignalCloseWebView();

public slots:
    // Sizes and places the balloon from the page's first size message.
    void AdjustToContent(const QString& msg);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_pMainWindow;
    JsContext* m_pContext;
    QWebChannel* m_pChannel;
};

} // namespace KVR
