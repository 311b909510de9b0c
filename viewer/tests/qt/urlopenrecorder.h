// Takes the addresses the program opens with the desktop's handler, for one scheme.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Registered as the URL handler of a scheme while it lives.
class UrlOpenRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlOpenRecorder(const QString& scheme);
    ~UrlOpenRecorder() override;

    QList<QUrl> Opened() const { return m_opened; }

public slots:
    void Open(const QUrl& url);

private:
    QString m_scheme;
    QList<QUrl> m_opened;
};
