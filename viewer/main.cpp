// Program entry: the application, the log, the splash screen, the main window and its view
// control, translations and the style sheet, then the event loop.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkProxyFactory>
#include <QScreen>
#include <QTextCodec>
#include <QTimer>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "control/kvrviewcontrol.h"
#include "dialog/kvrsplashscreen.h"
#include "widget/kvrrenderwidget.h"
#include "window/kvrapplicationstylesheet.h"
#include "window/kvrlogmessagehandler.h"
#include "window/kvrmainwindow.h"
#include "window/kvrtranslations.h"
#include "window/myfilter.h"

using namespace KVR;

namespace {

// Milliseconds since the process was started (its start time in /proc, in clock ticks since
// boot); since main began when /proc cannot be read.
qint64 MillisecondsSinceProcessStart(const QElapsedTimer& sinceMain)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    struct timespec now;
    if (stat.open(QIODevice::ReadOnly) && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const QByteArray text = stat.readAll();
        // Fields after the command name, which is in parentheses and may hold spaces.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        bool ok = false;
        const qint64 startTicks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
        if (ok && ticksPerSecond > 0)
            return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - startTicks * 1000 / ticksPerSecond;
    }
    return sinceMain.elapsed();
}

// With several screens and the primary one not first, the window goes onto the first screen.
void PlaceOnFirstScreen(KVRMainWindow& window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() <= 1 || screens.indexOf(QGuiApplication::primaryScreen()) == 0)
        return;
    window.setGeometry(screens.first()->availableGeometry());
    window.setWindowFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // New window flags hide a shown window.
    window.show();
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    // Text is UTF-8 whatever LANG says; numbers always use a decimal point.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The web views share the render widget's GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Outlives the application, which keeps a pointer to it.
    MyFilter nativeFilter;
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");

    app.installNativeEventFilter(&nativeFilter);
    qInstallMessageHandler(KVRLogMessageHandler);
    QNetworkProxyFactory::setUseSystemConfiguration(false);

    auto* splash = new KVRSplashScreen;
    splash->show();

    KVRMainWindow window;
    // Test and benchmark hook: log the locale and the start-up time once the engine runs, then
    // quit. The first paint may already start the engine while the splash screen waits for the
    // window, so the hook is connected before the window is shown, and the window is closed only
    // from inside the event loop.
    const bool quitAfterStart = qEnvironmentVariable("ORVANTA_QUIT_AFTER_FIRST_FRAME") == QLatin1String("1");
    bool engineStarted = false;
    bool loopRunning = false;
    const auto closeWhenStarted = [&window, &engineStarted, &loopRunning] {
        if (!engineStarted || !loopRunning)
            return;
        window.close();
        // A modal dialog of the start (the login) would keep the program running.
        QCoreApplication::quit();
    };
    if (quitAfterStart) {
        QObject::connect(window.GetRenderWidget(), &KVRRenderWidget::EngineInitSuccess, &window, [&] {
            qDebug().noquote() << QStringLiteral("LC_NUMERIC=%1, %2 ms since start")
                                      .arg(QString::fromLatin1(setlocale(LC_NUMERIC, nullptr)))
                                      .arg(MillisecondsSinceProcessStart(sinceMain));
            engineStarted = true;
            QTimer::singleShot(0, &window, closeWhenStarted);
        });
    }
    window.show();
    PlaceOnFirstScreen(window);

    splash->finish(&window);
    delete splash;

    KVRViewControl viewControl;
    viewControl.SetMainWindow(&window);
    viewControl.SetEngine(window.GetEngine());
    viewControl.InitConnect();

    QTranslator qtTranslator;
    QTranslator widgetsTranslator;
    KVRInstallTranslations(qtTranslator, widgetsTranslator);

    app.setStyleSheet(KVRApplicationStyleSheet());

    if (quitAfterStart) {
        QTimer::singleShot(0, &window, [&loopRunning, &closeWhenStarted] {
            loopRunning = true;
            closeWhenStarted();
        });
    }

    return app.exec();
}
