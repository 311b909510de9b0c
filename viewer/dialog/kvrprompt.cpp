/*
 * Routes the viewer's message boxes, inputs, colour and file dialogs through one place, where each
 * can be answered by a real Qt dialog or by a callback. Each entry point first checks whether an
 * answerer is set. If so, it describes the prompt in a KVRPromptRequest, passes it to Ask and
 * converts the returned QVariant to its own result type; if not, it opens the Qt dialog. The
 * answerer is shared by the whole process, and an invalid answer stands for a cancelled prompt.
 */
#include "dialog/kvrprompt.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QVariantMap>

namespace KVR {

namespace {

KVRPrompt::Answerer& CurrentAnswerer()
{
    // A local static is built on first use, so an answerer may be set even while other globals are
    // still being initialised.
    static KVRPrompt::Answerer answerer;
    return answerer;
}

bool IsScripted()
{
    return static_cast<bool>(CurrentAnswerer());
}

// Answers may also come in the armed-answer form {"kind": name, "value": value}, where the
// kind "cancel" stands for no answer; a save answer may add the filter the user chose as
// "selectedFilter", written to selectedFilter when the caller asked for it.
QVariant Ask(const KVRPromptRequest& request, QString* selectedFilter = nullptr)
{
    // A copy, so an answerer may replace itself while it answers.
    const KVRPrompt::Answerer answerer = CurrentAnswerer();
    // Callers check IsScripted first, since calling an empty std::function throws
    // std::bad_function_call.
    const QVariant answer = answerer(request);
    if (answer.userType() != QMetaType::QVariantMap)
        return answer;
    // A map without "kind" is passed through as a plain answer. Otherwise {"kind": "text",
    // "value": "abc"} yields "abc"; the kind is compared only with "cancel", not with the kind of
    // the request. A missing "value" gives an invalid QVariant and so counts as cancelled.
    const QVariantMap map = answer.toMap();
    if (!map.contains(QStringLiteral("kind")))
        return answer;
    if (map.value(QStringLiteral("kind")).toString() == QLatin1String("cancel"))
        return QVariant();
    if (selectedFilter && map.contains(QStringLiteral("selectedFilter")))
        *selectedFilter = map.value(QStringLiteral("selectedFilter")).toString();
    return map.value(QStringLiteral("value"));
}

// A box with the question icon asks a question; any other icon shows a message.
KVRPromptRequest::Kind KindOf(QMessageBox::Icon icon)
{
    return icon == QMessageBox::Question ? KVRPromptRequest::Question : KVRPromptRequest::Message;
}

KVRPromptRequest FileRequest(KVRPromptRequest::Kind kind, const QString& caption, const QString& dir,
    const QString& filter)
{
    // The start folder travels in initial, the field that holds the default button or start value
    // for other prompts.
    KVRPromptRequest request;
    request.kind = kind;
    request.title = caption;
    request.text = caption;
    request.initial = dir;
    request.filter = filter;
    return request;
}

} // namespace

// Stays in force for all later prompts until it is replaced, so whoever sets one has to pass an
// empty function when done.
void KVRPrompt::SetAnswerer(Answerer answerer)
{
    CurrentAnswerer() = std::move(answerer);
}

// The four message functions below differ only in the icon they pass here, and the icon decides
// both the request's kind and the Qt dialog used.
QMessageBox::StandardButton KVRPrompt::Message(QMessageBox::Icon icon, QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (IsScripted()) {
        KVRPromptRequest request;
        request.kind = KindOf(icon);
        request.icon = icon;
        request.title = title;
        request.text = text;
        request.standardButtons = buttons;
        request.initial = static_cast<int>(defaultButton);
        const QVariant answer = Ask(request);
        // Cancel can come back even if it was not among the buttons offered, so callers should
        // test for the button they want. The answer is not checked against the buttons either: the
        // number 16384 is returned as Yes whatever was asked.
        return answer.isValid() ? static_cast<QMessageBox::StandardButton>(answer.toInt()) : QMessageBox::Cancel;
    }
    switch (icon) {
    case QMessageBox::Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case QMessageBox::Critical:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    case QMessageBox::Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    // Takes Information and also NoIcon.
    default:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    }
}

QMessageBox::StandardButton KVRPrompt::Information(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return Message(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KVRPrompt::Warning(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return Message(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KVRPrompt::Critical(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return Message(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KVRPrompt::Question(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return Message(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

// Without an icon the box reaches an answerer as a Message, not as a Question.
QMessageBox::StandardButton KVRPrompt::Confirm(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent, Qt::WindowFlags(7));
    // Relabelled before Exec, because a scripted answer given as text is compared with these
    // labels.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    QAbstractButton* clicked = Exec(box);
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

// The box stays the caller's, and the returned button belongs to it, so the pointer is good only
// as long as the box lives.
QAbstractButton* KVRPrompt::Exec(QMessageBox& box)
{
    if (IsScripted()) {
        const QList<QAbstractButton*> boxButtons = box.buttons();
        KVRPromptRequest request;
        request.kind = KindOf(box.icon());
        request.icon = box.icon();
        request.title = box.windowTitle();
        request.text = box.text();
        request.standardButtons = box.standardButtons();
        for (const QAbstractButton* button : boxButtons)
            request.buttons << button->text();
        // -1 when the box has no default button.
        request.initial = boxButtons.indexOf(box.defaultButton());
        const QVariant answer = Ask(request);
        // The answer is the button's index or its text.
        int nIndex = -1;
        // The type decides the reading: the number 1 picks the second button, while the string "1"
        // is looked up as a label. Labels must match exactly, including any & mnemonic, and of two
        // equal ones the first wins.
        if (answer.userType() == QMetaType::QString) {
            nIndex = request.buttons.indexOf(answer.toString());
        } else {
            bool bNumber = false;
            nIndex = answer.toInt(&bNumber);
            if (!bNumber)
                nIndex = -1;
        }
        // Catches an unknown label, a cancelled prompt and an index out of range, such as 3 in a
        // box of three buttons.
        if (nIndex < 0 || nIndex >= boxButtons.size())
            return nullptr;
        // Clicking records the button as the box's clickedButton() without showing it.
        boxButtons.at(nIndex)->click();
        return box.clickedButton();
    }
    box.exec();
    return box.clickedButton();
}

// Returns an empty string both for a cancelled prompt and for an empty input; only ok tells them
// apart.
QString KVRPrompt::GetText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode echo,
    const QString& text, bool* ok, Qt::WindowFlags flags, Qt::InputMethodHints inputMethodHints)
{
    if (IsScripted()) {
        KVRPromptRequest request;
        request.kind = KVRPromptRequest::Text;
        request.title = title;
        request.text = label;
        request.initial = text;
        const QVariant answer = Ask(request);
        if (ok)
            *ok = answer.isValid();
        return answer.isValid() ? answer.toString() : QString();
    }
    return QInputDialog::getText(parent, title, label, echo, text, ok, flags, inputMethodHints);
}

int KVRPrompt::GetInt(QWidget* parent, const QString& title, const QString& label, int value, int minValue,
    int maxValue, int step, bool* ok, Qt::WindowFlags flags)
{
    if (IsScripted()) {
        KVRPromptRequest request;
        request.kind = KVRPromptRequest::Int;
        request.title = title;
        request.text = label;
        request.initial = value;
        const QVariant answer = Ask(request);
        // toInt also converts numeric text, so "7" is accepted as 7, while "abc" counts as
        // cancelled.
        bool bNumber = false;
        const int nAnswer = answer.toInt(&bNumber);
        const bool bAccepted = answer.isValid() && bNumber;
        if (ok)
            *ok = bAccepted;
        // A cancelled input dialog hands back the value it started with.
        return bAccepted ? qBound(minValue, nAnswer, maxValue) : value;
    }
    return QInputDialog::getInt(parent, title, label, value, minValue, maxValue, step, ok, flags);
}

// A cancelled prompt gives an invalid QColor in both modes, so callers test isValid().
QColor KVRPrompt::GetColor(const QColor& initial, QWidget* parent, const QString& title,
    QColorDialog::ColorDialogOptions options)
{
    if (IsScripted()) {
        KVRPromptRequest request;
        request.kind = KVRPromptRequest::Color;
        request.title = title;
        request.text = title;
        request.initial = initial;
        const QVariant answer = Ask(request);
        return answer.isValid() ? answer.value<QColor>() : QColor();
    }
    // The flag is added to whatever options the caller passes, so Qt's own dialog is used on every
    // platform; the file dialogs below do the same.
    return QColorDialog::getColor(initial, parent, title, options | QColorDialog::DontUseNativeDialog);
}

// Cancelling gives an empty path in both modes. A scripted answer leaves selectedFilter untouched;
// only GetSaveFileName passes it on to Ask.
QString KVRPrompt::GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (IsScripted())
        return Ask(FileRequest(KVRPromptRequest::OpenFile, caption, dir, filter)).toString();
    return QFileDialog::getOpenFileName(
        parent, caption, dir, filter, selectedFilter, options | QFileDialog::DontUseNativeDialog);
}

QStringList KVRPrompt::GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    // A single string is accepted too, since QVariant converts it to a list of one; a cancelled
    // prompt gives an empty list.
    if (IsScripted())
        return Ask(FileRequest(KVRPromptRequest::OpenFiles, caption, dir, filter)).toStringList();
    return QFileDialog::getOpenFileNames(
        parent, caption, dir, filter, selectedFilter, options | QFileDialog::DontUseNativeDialog);
}

// Returns only a path and writes nothing itself. A scripted path comes back as given, with no
// question about overwriting an existing file.
QString KVRPrompt::GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (IsScripted())
        return Ask(FileRequest(KVRPromptRequest::SaveFile, caption, dir, filter), selectedFilter).toString();
    return QFileDialog::getSaveFileName(
        parent, caption, dir, filter, selectedFilter, options | QFileDialog::DontUseNativeDialog);
}

// The request carries an empty filter, as folders have none. Passing options replaces the default
// ShowDirsOnly, so a caller who still wants it has to include it.
QString KVRPrompt::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
    QFileDialog::Options options)
{
    if (IsScripted())
        return Ask(FileRequest(KVRPromptRequest::Folder, caption, dir, QString())).toString();
    return QFileDialog::getExistingDirectory(parent, caption, dir, options | QFileDialog::DontUseNativeDialog);
}

} // namespace KVR
