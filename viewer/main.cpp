// Program entry. The full start-up sequence (splash, main window, engine) comes with the
// main window; until then the program shows an empty main window.
#include <QApplication>
#include <QMainWindow>
#include <QTextCodec>
#include <clocale>

int main(int argc, char* argv[])
{
    // Text is UTF-8 whatever LANG says; numbers always use a decimal point.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvanta"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
