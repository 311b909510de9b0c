// The outside tool of the web benchmarks: the bodies a loopback server received, posted again
// by a bash loop of curl, one process per post.
#pragma once

#include "loopbackhttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace ViewerBench {

// Milliseconds the loop took; -1 (with a message printed) when a body could not be written, a
// post failed or the server did not see every post. headers are extra "-H" values of curl.
inline double TimeCurlPosts(TestSupport::LoopbackHttpServer& server, const QList<TestSupport::HttpRequest>& sent,
                            const QString& url, const QStringList& headers = {})
{
    QTemporaryDir bodies;
    for (int i = 0; i < sent.size(); ++i) {
        QFile file(bodies.filePath(QStringLiteral("%1.body").arg(i, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(sent[i].body) != sent[i].body.size()) {
            std::printf("cannot write %s\n", qPrintable(file.fileName()));
            return -1;
        }
    }
    QString curlHeaders = QStringLiteral("-H 'Expect:'");
    for (const QString& header : headers)
        curlHeaders += QStringLiteral(" -H '%1'").arg(header);
    const QString loop = QStringLiteral("for f in \"$1\"/*.body; do curl -sf -o /dev/null %1 --data-binary @\"$f\" \"$2\" || exit 1; done")
                             .arg(curlHeaders);
    server.ClearRequests();
    QElapsedTimer timer;
    timer.start();
    const int exitCode = QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), loop, QStringLiteral("bash"), bodies.path(), url});
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (exitCode != 0 || server.RequestCount() != sent.size()) {
        std::printf("curl loop failed (exit %d, %d posts)\n", exitCode, server.RequestCount());
        return -1;
    }
    return ms;
}

} // namespace ViewerBench
