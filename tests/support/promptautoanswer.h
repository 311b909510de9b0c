// Answers the modal prompts a test opens, from a queue the test arms beforehand.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace TestSupport {

// One armed answer: a kind and its value. As a QVariant it is a QVariantMap
// {"kind": name, "value": value}, so code outside the tests can read it without this header.
struct PromptAnswer
{
    enum class Kind {
        Button,     // QMessageBox: a QMessageBox::StandardButton (int)
        ButtonText, // QMessageBox: the text of a button (QString), "&" ignored
        Text,       // QInputDialog: text (QString)
        Int,        // QInputDialog: integer (int)
        Path,       // QFileDialog: a path (QString)
        Color,      // QColorDialog: a colour (QColor)
        Cancel      // any dialog: rejected
    };

    Kind kind = Kind::Cancel;
    QVariant value;

    static PromptAnswer Button(QMessageBox::StandardButton button);
    static PromptAnswer ButtonText(const QString& text);
    static PromptAnswer Text(const QString& text);
    static PromptAnswer Int(int value);
    static PromptAnswer Path(const QString& path);
    static PromptAnswer Color(const QColor& color);
    static PromptAnswer Cancel();

    // Kind names in the QVariant form: "button", "buttonText", "text", "int", "path", "color", "cancel".
    static QString KindName(Kind kind);
    QVariant ToVariant() const;
    // False when the variant is not an answer this form describes.
    static bool FromVariant(const QVariant& variant, PromptAnswer* answer);
};

// What a prompt showed when it was answered.
struct PromptRecord
{
    QString className; // e.g. "QMessageBox"
    QString title;
    QString text;      // message box text or input dialog label
};

// Watches the GUI thread's active modal widget (modal progress dialogs aside) and answers it with
// the next armed answer, then accepts it. A prompt with no armed answer is rejected after two seconds and reported as a
// test failure, so no test hangs. Unused answers are reported when it goes out of scope.
class PromptAutoAnswer
{
public:
    PromptAutoAnswer();
    ~PromptAutoAnswer();

    PromptAutoAnswer(const PromptAutoAnswer&) = delete;
    PromptAutoAnswer& operator=(const PromptAutoAnswer&) = delete;

    void Arm(const PromptAnswer& answer);
    // Hands the next armed answer out (PromptAnswer::ToVariant form) for a scripted prompt
    // service; an invalid QVariant when none is armed.
    QVariant TakeNext();
    int PendingCount() const;
    // Prompts answered so far, in order.
    QList<PromptRecord> Answered() const;

    static constexpr int kUnansweredTimeoutMs = 2000;

private:
    void Poll();
    // An answer that does not fit the prompt is reported as a failure and the prompt rejected.
    void Apply(QWidget* prompt, const PromptAnswer& answer);

    QQueue<PromptAnswer> m_armed;
    QList<PromptRecord> m_answered;
    QTimer m_timer;
    QPointer<QWidget> m_current; // the modal widget being waited on
    QElapsedTimer m_since;
    bool m_answering = false; // an answer is posted and not yet applied
};

} // namespace TestSupport
