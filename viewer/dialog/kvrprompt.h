#pragma once

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace KVR {

// What a scripted answerer is asked for one prompt.
struct KVRPromptRequest
{
    enum Kind { Message, Question, Text, Int, Color, OpenFile, OpenFiles, SaveFile, Folder };

    Kind kind = Message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    // Message text, input label, or file dialog caption (the caption is also the title).
    QString text;
    // Standard buttons offered by a message or question.
    QMessageBox::StandardButtons standardButtons = QMessageBox::NoButton;
    // Texts of the buttons of a caller-built box; an Exec answer is an index into them or a text.
    QStringList buttons;
    // Default button, initial text, number, colour or start folder.
    QVariant initial;
    QString filter;
};

// The one way the viewer asks the user: message boxes, questions, inputs, colour and file dialogs.
class KVRPrompt
{
public:
    // By default the real Qt dialogs run modally; with an answerer set no window opens and its
    // value is the answer: a StandardButton, for Exec a button index or text, a QString,
    // QStringList, int or QColor. An invalid value cancels. The value may also come as a map
    // {"kind": name, "value": value}, the kind "cancel" meaning no answer; a save-file answer
    // may carry the chosen filter as "selectedFilter".
    using Answerer = std::function<QVariant(const KVRPromptRequest&)>;

    KVRPrompt() = delete;

    // An empty function restores the real dialogs.
    static void SetAnswerer(Answerer answerer);

    static QMessageBox::StandardButton Information(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton Warning(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton Critical(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton Question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // Runs a box the caller built; returns its clicked button (null when cancelled).
    static QAbstractButton* Exec(QMessageBox& box);
    // A Yes/No box labelled 确定/取消 without a default (window flags 7); NoButton when it was
    // closed otherwise.
    static QMessageBox::StandardButton Confirm(QWidget* parent, const QString& title, const QString& text);

    static QString GetText(QWidget* parent, const QString& title, const QString& label,
        QLineEdit::EchoMode echo = QLineEdit::Normal, const QString& text = QString(), bool* ok = nullptr,
        Qt::WindowFlags flags = Qt::WindowFlags(), Qt::InputMethodHints inputMethodHints = Qt::ImhNone);
    static int GetInt(QWidget* parent, const QString& title, const QString& label, int value = 0,
        int minValue = -2147483647, int maxValue = 2147483647, int step = 1, bool* ok = nullptr,
        Qt::WindowFlags flags = Qt::WindowFlags());

    static QColor GetColor(const QColor& initial = Qt::white, QWidget* parent = nullptr,
        const QString& title = QString(), QColorDialog::ColorDialogOptions options = QColorDialog::ColorDialogOptions());

    static QString GetOpenFileName(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), const QString& filter = QString(), QString* selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    static QStringList GetOpenFileNames(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), const QString& filter = QString(), QString* selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    static QString GetSaveFileName(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), const QString& filter = QString(), QString* selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options());
    static QString GetExistingDirectory(QWidget* parent = nullptr, const QString& caption = QString(),
        const QString& dir = QString(), QFileDialog::Options options = QFileDialog::ShowDirsOnly);

private:
    static QMessageBox::StandardButton Message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
};

} // namespace KVR
