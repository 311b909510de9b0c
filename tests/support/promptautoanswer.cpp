/*
 * A 25 ms timer drives this code: Poll looks at the active modal widget, pairs it with the head of
 * the m_armed queue and posts a zero-delay call to Apply, which works the dialog as a user would.
 * m_current and m_since measure how long a prompt has been waited on, and m_answering holds Poll
 * back while a posted answer has not run yet. TakeNext draws from the same queue, so answers for a
 * scripted service and for real dialogs are used up in one common order. The thread that owns the
 * object must run an event loop, or no prompt is noticed.
 */
#include "promptautoanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace TestSupport {
namespace {

// The unanswered timeout is checked on these ticks too, so it fires up to about one interval late.
const int kPollMs = 25;

// FromVariant looks a kind up by trying these entries, so a kind added to the enum must be added
// here as well or its name cannot be read back.
const PromptAnswer::Kind kAllKinds[] = {
    PromptAnswer::Kind::Button, PromptAnswer::Kind::ButtonText, PromptAnswer::Kind::Text, PromptAnswer::Kind::Int,
    PromptAnswer::Kind::Path,   PromptAnswer::Kind::Color,      PromptAnswer::Kind::Cancel,
};

PromptAnswer Make(PromptAnswer::Kind kind, const QVariant& value)
{
    PromptAnswer answer;
    answer.kind = kind;
    answer.value = value;
    return answer;
}

// Text is taken from message boxes and input dialogs; for other widgets, such as a file dialog,
// record.text stays empty.
PromptRecord Describe(QWidget* prompt)
{
    PromptRecord record;
    record.className = QString::fromLatin1(prompt->metaObject()->className());
    record.title = prompt->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(prompt))
        record.text = box->text();
    else if (auto* input = qobject_cast<QInputDialog*>(prompt))
        record.text = input->labelText();
    return record;
}

std::string Quote(const PromptRecord& record)
{
    return (record.className + " \"" + record.title + "\": \"" + record.text + "\"").toStdString();
}

// A message box that reports an escape button is closed by clicking it, so the caller sees that
// button as the one chosen. Otherwise a dialog is rejected, and a widget that is no dialog is just
// closed.
void Reject(QWidget* prompt)
{
    if (auto* box = qobject_cast<QMessageBox*>(prompt)) {
        if (QAbstractButton* escape = box->escapeButton()) {
            escape->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(prompt))
        dialog->reject();
    else
        prompt->close();
}

// Null when the box has no such button. For a text, "&" is dropped on both sides, so "&Save"
// matches "Save", and the first match in buttons() order wins.
QAbstractButton* FindButton(QMessageBox* box, const PromptAnswer& answer)
{
    if (answer.kind == PromptAnswer::Kind::Button)
        return box->button(QMessageBox::StandardButton(answer.value.toInt()));
    const QString wanted = answer.value.toString().remove(QLatin1Char('&'));
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(QLatin1Char('&')) == wanted)
            return button;
    return nullptr;
}

} // namespace

PromptAnswer PromptAnswer::Button(QMessageBox::StandardButton button)
{
    return Make(Kind::Button, int(button));
}

PromptAnswer PromptAnswer::ButtonText(const QString& text)
{
    return Make(Kind::ButtonText, text);
}

PromptAnswer PromptAnswer::Text(const QString& text)
{
    return Make(Kind::Text, text);
}

PromptAnswer PromptAnswer::Int(int value)
{
    return Make(Kind::Int, value);
}

PromptAnswer PromptAnswer::Path(const QString& path)
{
    return Make(Kind::Path, path);
}

PromptAnswer PromptAnswer::Color(const QColor& color)
{
    return Make(Kind::Color, color);
}

PromptAnswer PromptAnswer::Cancel()
{
    return Make(Kind::Cancel, QVariant());
}

QString PromptAnswer::KindName(Kind kind)
{
    // There is no default case, so a compiler can warn about a new kind without a name.
    switch (kind) {
    case Kind::Button: return QStringLiteral("button");
    case Kind::ButtonText: return QStringLiteral("buttonText");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Int: return QStringLiteral("int");
    case Kind::Path: return QStringLiteral("path");
    case Kind::Color: return QStringLiteral("color");
    case Kind::Cancel: return QStringLiteral("cancel");
    }
    return QString();
}

QVariant PromptAnswer::ToVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("kind"), KindName(kind));
    map.insert(QStringLiteral("value"), value);
    return map;
}

bool PromptAnswer::FromVariant(const QVariant& variant, PromptAnswer* answer)
{
    if (variant.type() != QVariant::Map)
        return false;
    const QVariantMap map = variant.toMap();
    const QString name = map.value(QStringLiteral("kind")).toString();
    // A missing or unknown name matches no entry, and then *answer is left untouched.
    for (Kind kind : kAllKinds) {
        if (KindName(kind) == name) {
            *answer = Make(kind, map.value(QStringLiteral("value")));
            return true;
        }
    }
    return false;
}

PromptAutoAnswer::PromptAutoAnswer()
{
    m_timer.setInterval(kPollMs);
    // Using the timer as the context object ties the connection to its lifetime, so the lambda
    // cannot run with a dangling this.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Poll(); });
    m_timer.start();
}

PromptAutoAnswer::~PromptAutoAnswer()
{
    m_timer.stop();
    // The failure is charged to the test running at that moment, so the object should end inside
    // the test that armed it.
    if (!m_armed.isEmpty())
        ADD_FAILURE() << m_armed.size() << " armed prompt answer(s) never used; the first is \""
                      << PromptAnswer::KindName(m_armed.head().kind).toStdString() << "\"";
}

void PromptAutoAnswer::Arm(const PromptAnswer& answer)
{
    m_armed.enqueue(answer);
}

// The answer counts as used, but nothing is added to Answered, which lists dialogs handled through
// Poll.
QVariant PromptAutoAnswer::TakeNext()
{
    if (m_armed.isEmpty())
        return QVariant();
    return m_armed.dequeue().ToVariant();
}

int PromptAutoAnswer::PendingCount() const
{
    return m_armed.size();
}

QList<PromptRecord> PromptAutoAnswer::Answered() const
{
    return m_answered;
}

void PromptAutoAnswer::Poll()
{
    // Without this check a further tick could spend a second answer on the same prompt before the
    // first is applied.
    if (m_answering)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // A modal progress dialog closes by itself when its work ends; rejecting it would cancel the work.
    if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal)) {
        m_current = nullptr;
        return;
    }
    // The clock restarts when another widget becomes the modal one, so successive ticks on one
    // prompt add up towards the timeout.
    if (modal != m_current) {
        m_current = modal;
        m_since.start();
    }
    const bool armed = !m_armed.isEmpty();
    // An armed answer is used on the first tick that sees the prompt. With none armed, a tick at
    // 1990 ms returns here and one at 2015 ms goes on to reject.
    if (!armed && m_since.elapsed() < kUnansweredTimeoutMs)
        return;
    // A prompt still open after its answer waits afresh for the next one.
    m_current = nullptr;
    const PromptRecord record = Describe(modal);
    const PromptAnswer answer = armed ? m_armed.dequeue() : PromptAnswer::Cancel();
    // Answer from a posted call, not from inside the timer event: Qt does not re-enter a
    // timer's own event, so a prompt the answer opens would otherwise never be seen.
    QPointer<QWidget> prompt(modal);
    m_answering = true;
    // The timer is the context here as well, so a posted call is dropped if this object is
    // destroyed first.
    QTimer::singleShot(0, &m_timer, [this, prompt, record, answer, armed] {
        // Cleared before the answer is applied: a click or accept may open another prompt in a
        // nested event loop, and Poll must be free to answer it while Apply is still on the stack.
        m_answering = false;
        // The dialog may be destroyed between the post and this call; the answer is then spent and
        // nothing is recorded.
        if (!prompt)
            return;
        if (!armed) {
            ADD_FAILURE() << "No armed answer for " << Quote(record) << "; rejected after "
                          << kUnansweredTimeoutMs << " ms";
            Reject(prompt);
            return;
        }
        // Recorded before Apply, so a prompt opened by this answer comes after it in the list.
        // Prompts rejected for lack of an answer are left out.
        m_answered.append(record);
        Apply(prompt, answer);
    });
}

void PromptAutoAnswer::Apply(QWidget* prompt, const PromptAnswer& answer)
{
    if (answer.kind == PromptAnswer::Kind::Cancel) {
        Reject(prompt);
        return;
    }
    const PromptRecord record = Describe(prompt);
    if (auto* box = qobject_cast<QMessageBox*>(prompt)) {
        // Another kind, such as Text, skips this block and ends in the mismatch failure at the
        // bottom.
        if (answer.kind == PromptAnswer::Kind::Button || answer.kind == PromptAnswer::Kind::ButtonText) {
            if (QAbstractButton* button = FindButton(box, answer)) {
                button->click();
                return;
            }
            ADD_FAILURE() << Quote(record) << " has no button " << answer.value.toString().toStdString();
            Reject(prompt);
            return;
        }
    } else if (auto* input = qobject_cast<QInputDialog*>(prompt)) {
        // The input mode has to fit as well: a Text answer for an integer prompt falls through to
        // the mismatch failure.
        if (answer.kind == PromptAnswer::Kind::Text && input->inputMode() == QInputDialog::TextInput) {
            input->setTextValue(answer.value.toString());
            input->accept();
            return;
        }
        if (answer.kind == PromptAnswer::Kind::Int && input->inputMode() == QInputDialog::IntInput) {
            input->setIntValue(answer.value.toInt());
            input->accept();
            return;
        }
    } else if (auto* files = qobject_cast<QFileDialog*>(prompt)) {
        if (answer.kind == PromptAnswer::Kind::Path) {
            const QString path = answer.value.toString();
            files->selectFile(path);
            // selectFile leaves the name field alone while it has the focus, as it has in a shown dialog.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            // accept() is protected in QFileDialog; through QDialog it still runs the file dialog's.
            static_cast<QDialog*>(files)->accept();
            return;
        }
    } else if (auto* colors = qobject_cast<QColorDialog*>(prompt)) {
        if (answer.kind == PromptAnswer::Kind::Color) {
            // accept() turns the current colour into the selected one, so the colour has to be set
            // first.
            colors->setCurrentColor(answer.value.value<QColor>());
            colors->accept();
            return;
        }
    }
    ADD_FAILURE() << "The armed answer \"" << PromptAnswer::KindName(answer.kind).toStdString() << "\" does not fit "
                  << Quote(record);
    // Rejecting lets the blocked exec() return, so the test goes on and fails instead of hanging.
    Reject(prompt);
}

} // namespace TestSupport
