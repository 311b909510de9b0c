// The application a scene benchmark runs in: the program's text codec and "C" numbers, on the
// offscreen platform unless another one is asked for.
#pragma once

#include <QApplication>
#include <QTextCodec>

#include <clocale>

namespace ViewerBench {

class BenchApplication
{
public:
    BenchApplication(int& argc, char** argv)
        : m_app((Prepare(), argc), argv)
    {
        std::setlocale(LC_NUMERIC, "C");
    }

private:
    static void Prepare()
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication m_app;
};

} // namespace ViewerBench
