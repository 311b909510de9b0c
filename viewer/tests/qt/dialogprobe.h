// Finding a dialog's widgets by their texts and letting its queued work run.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// The first push button below the widget with that text, or null.
inline QPushButton* FindButton(QWidget* widget, const QString& text)
{
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The title bar's close button of a base dialog, or null.
inline QPushButton* TitleCloseButton(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->toolTip() == QStringLiteral("关闭"))
            return button;
    return nullptr;
}

// The two ways a user closes a dialog without its buttons: the title bar's close and Esc.
inline QList<std::function<void(QDialog*)>> UserClosers()
{
    return {
        [](QDialog* d) { d->close(); },
        [](QDialog* d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(d, &escape);
        },
    };
}

inline QStringList LabelTexts(QWidget* widget)
{
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// True when a label below the widget shows a picture.
inline bool ShowsPicture(QWidget* widget)
{
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            return true;
    return false;
}

// Deletes what deleteLater (a closed WA_DeleteOnClose dialog) left for the event loop.
inline void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

// Hands the next modal dialog that opens within five seconds (the one the caller is about to
// exec) to inspect, then rejects it; inspect gets null when none opened in time.
inline void InspectAndRejectNextModal(const std::function<void(QDialog*)>& inspect)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, inspect] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        inspect(dialog);
        if (dialog)
            dialog->reject();
    });
    timer->start(10);
}
