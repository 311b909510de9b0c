/*
 * Prepares a test process in a fixed order: locale, time zone and private folders first, since Qt
 * and the engine take their paths from the environment, then the application object, then the
 * tests. The application is destroyed before its home folder is removed.
 */
#include "testmain.h"

#include "ekfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace TestSupport {
namespace {

// Every test process gets its own home and app-data folders, removed at exit.
std::string MakeProcessHome()
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/orvanta-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const std::string home = dir;
    const std::string data = home + "/data";
    const std::string config = home + "/config";
    const std::string cache = home + "/cache";
    const std::string runtime = home + "/runtime";
    for (const std::string* d : {&data, &config, &cache, &runtime})
        QDir().mkpath(QString::fromStdString(*d));
    // The XDG rules want a runtime folder open to its owner alone, and Qt warns about looser
    // permissions.
    QFile::setPermissions(QString::fromStdString(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QDir::homePath follows HOME, so the folders made by TempAppData land in here too.
    setenv("HOME", home.c_str(), 1);
    setenv("APPDATA", data.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return home;
}

// Scans argv itself because the platform must be chosen before the application exists, which is
// before GoogleTest parses its flags.
bool ListsTests(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int RunAllTests(int argc, char** argv, bool gui)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    const std::string home = MakeProcessHome();
    EKC::EKFile::InitDefaultPaths();

    std::unique_ptr<QCoreApplication> app;
    if (gui) {
        // ctest's discovery run ignores the test environment, so pick offscreen here.
        const bool noDisplay = !getenv("DISPLAY") || !*getenv("DISPLAY");
        // A platform set by the caller wins. An empty DISPLAY counts as no display.
        if (!getenv("QT_QPA_PLATFORM") && (noDisplay || ListsTests(argc, argv)))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // Qt's own dialogs are widgets that PromptAutoAnswer can find and fill in; native ones are
        // not.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // On Unix, creating the application applies the user's locale, so this must come after it, or
    // "1.5" could be read with a decimal comma.
    setlocale(LC_NUMERIC, "C");

    testing::InitGoogleMock(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    app.reset();
    QDir(QString::fromStdString(home)).removeRecursively();
    return rc;
}

} // namespace TestSupport
