/*
 * Collects URLs of one scheme passed to QDesktopServices while the recorder lives; Qt calls Open
 * by name.
 */
#include "urlopenrecorder.h"

#include <QDesktopServices>

UrlOpenRecorder::UrlOpenRecorder(const QString& scheme)
    : m_scheme(scheme)
{
    QDesktopServices::setUrlHandler(m_scheme, this, "Open");
}

UrlOpenRecorder::~UrlOpenRecorder()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlOpenRecorder::Open(const QUrl& url)
{
    m_opened.append(url);
}
