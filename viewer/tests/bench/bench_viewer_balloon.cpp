// Timings of the feature balloon: rewriting a 1 MB description with 1,000 pictures against
// htmlcxx's parse alone of the same text, and the wait from SetHtml to the page's size message
// for 20 local 1024 x 768 pictures against the same page's loadFinished in a plain web view.
// Each pair runs in the same process and prints its ratio. Needs a display (Xvfb).
#include "widget/kvrbubblepage.h"
#include "widget/kvrbubblewebview.h"
#include "window/jscontext.h"

#include "ekfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <htmlcxx/html/ParserDom.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

using namespace KVR;

namespace {

const int kRounds = 5;

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; with the
// five of kRounds it returns index 2, the third smallest.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// About 1 MB: 1,000 paragraphs of text, each with a relative picture.
QString LargeDescription()
{
    // 950 characters of filler plus roughly 40 of tags make nearly 1,000 per paragraph. The filler
    // must stay free of percent signs, because the second arg call below would scan it for place
    // markers.
    const QString filler = QString("text ").repeated(190);
    QString html = "<html><body>";
    for (int i = 0; i < 1000; ++i)
        html += QString("<p>%1</p><img src=\"pics/p%2.jpg\" alt=\"p%2\">\n").arg(filler).arg(i);
    return html + "</body></html>";
}

void TimeRewrite()
{
    const QString html = LargeDescription();
    // Converted once outside the timed part, since the parser takes a std::string while the
    // rewrite works on a QString.
    const std::string bytes = html.toStdString();
    std::vector<double> rewrite, parse;
    size_t nodes = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The rewrite changes its argument, so each round needs the untouched text again. QString
        // shares its data until the first write, so the real copying falls into the rewrite's
        // time.
        QString copy = html;
        KVRBubblePage::RewriteReferences(copy, "/data/layer.kml", QString());
        rewrite.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        htmlcxx::HTML::ParserDom parser;
        const tree<htmlcxx::HTML::Node> dom = parser.parseTree(bytes);
        nodes = dom.size();
        parse.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("ParseHtml rewrite, %.1f MB description with 1000 pictures (%zu nodes, median of %d)\n",
                bytes.size() / 1e6, nodes, kRounds);
    std::printf("  KVRBubblePage rewrite         %8.1f ms\n", Median(rewrite));
    std::printf("  htmlcxx parse alone           %8.1f ms\n", Median(parse));
    std::printf("  ratio                         %8.2f\n", Median(rewrite) / Median(parse));
}

// Runs the event loop until done() or 30 s; the elapsed milliseconds, or -1 on time-out.
template <typename Start, typename Connect>
double TimeUntil(Start start, Connect connect)
{
    QEventLoop loop;
    bool finished = false;
    // Connected before start() runs, so a signal sent during start() is caught as well.
    connect([&] {
        finished = true;
        loop.quit();
    });
    // The loop is the timer's context object, so a time-out still pending when the loop is
    // destroyed is dropped.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    start();
    // A quit() issued before exec() has no effect, so a signal that already came during start()
    // must skip the loop, which would otherwise run until the time-out.
    if (!finished)
        loop.exec();
    return finished ? timer.nsecsElapsed() / 1e6 : -1;
}

bool TimeBalloon(const QString& folder)
{
    for (int i = 0; i < 20; ++i) {
        QImage picture(1024, 768, QImage::Format_RGB32);
        // The hues run from 0 to 19 * 17 = 323, below the limit of 360, so each picture gets its
        // own colour.
        picture.fill(QColor::fromHsv(i * 17, 200, 200));
        if (!picture.save(QString("%1/p%2.jpg").arg(folder).arg(i), "JPEG", 90))
            return false;
    }
    QString html = "<html><body>";
    for (int i = 0; i < 20; ++i)
        html += QString("<p>picture %1</p><img src=\"p%1.jpg\" width=\"200\">").arg(i);
    html += "</body></html>";
    // No file of this name is written here; the path supplies the folder in which the relative
    // names p0.jpg to p19.jpg lie.
    const QString base = folder + "/layer.kml";
    QWidget mainWindow;

    std::vector<double> balloon, plain;
    // The first round starts the web engine's processes and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        KVRBubbleWebView view(EKC::EKPoint2i(0, 0), &mainWindow);
        view.show();
        const double ms = TimeUntil([&] { view.SetHtml(html, base); },
                                    [&](auto done) { QObject::connect(view.Context(), &JsContext::recvdMsg, done); });

        QWebEngineView other;
        // Both views get the same size, so the two layouts are comparable.
        other.resize(view.size());
        other.show();
        // The plain view loads the page from the balloon's own folder, so the balloon has to be
        // timed first in each round.
        const QUrl page = QUrl::fromLocalFile(KVRBubblePage::Folder() + "/temp.html");
        const double otherMs = TimeUntil([&] { other.load(page); },
                                         [&](auto done) { QObject::connect(&other, &QWebEngineView::loadFinished, done); });
        // Also checked in the uncounted round; a -1 must not reach the medians.
        if (ms < 0 || otherMs < 0)
            return false;
        if (round > 0) {
            balloon.push_back(ms);
            plain.push_back(otherMs);
        }
    }
    std::printf("Balloon of 20 local 1024 x 768 pictures (median of %d)\n", kRounds);
    std::printf("  SetHtml to size message       %8.1f ms\n", Median(balloon));
    std::printf("  QWebEngineView loadFinished   %8.1f ms\n", Median(plain));
    std::printf("  ratio                         %8.2f\n", Median(balloon) / Median(plain));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Qt reads this attribute when the application object is created, so it has to be set before
    // app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QTemporaryDir appData;
    // Set before InitDefaultPaths so that paths derived from APPDATA point into the temporary
    // folder, which is removed when main returns.
    qputenv("APPDATA", QFile::encodeName(appData.path()));
    QApplication app(argc, argv);
    // Comes after the QApplication, whose constructor on Unix adopts the user's locale and would
    // bring back a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    EKC::EKFile::InitDefaultPaths();

    TimeRewrite();
    QTemporaryDir pictures;
    if (!TimeBalloon(pictures.path())) {
        std::printf("the balloon page did not report its size in time\n");
        return 1;
    }
    return 0;
}
