// Answers the viewer's prompts from the test and keeps what each one asked.
#pragma once

#include "dialog/kvrprompt.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// Installed as the prompt answerer while it lives; with no reply function every prompt is
// cancelled (a message box then returns NoButton).
class ScriptedPrompts
{
public:
    using Reply = std::function<QVariant(const KVR::KVRPromptRequest&)>;

    explicit ScriptedPrompts(Reply reply = nullptr)
        : m_reply(std::move(reply))
    {
        KVR::KVRPrompt::SetAnswerer([this](const KVR::KVRPromptRequest& request) {
            m_requests.append(request);
            return m_reply ? m_reply(request) : QVariant();
        });
    }
    ~ScriptedPrompts() { KVR::KVRPrompt::SetAnswerer(nullptr); }

    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void SetReply(Reply reply) { m_reply = std::move(reply); }
    const QList<KVR::KVRPromptRequest>& Requests() const { return m_requests; }
    QStringList Texts() const
    {
        QStringList texts;
        for (const KVR::KVRPromptRequest& request : m_requests)
            texts << request.text;
        return texts;
    }
    // The texts of the message boxes and questions, without the inputs and file dialogs.
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const KVR::KVRPromptRequest& request : m_requests)
            if (request.kind == KVR::KVRPromptRequest::Message || request.kind == KVR::KVRPromptRequest::Question)
                texts << request.text;
        return texts;
    }
    void Clear() { m_requests.clear(); }

    // A save-file answer as the user gives it: a path and the filter selected in the dialog.
    static QVariant SaveAnswer(const QString& path, const QString& selectedFilter)
    {
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("file")}, {QStringLiteral("value"), path},
                           {QStringLiteral("selectedFilter"), selectedFilter}};
    }

private:
    Reply m_reply;
    QList<KVR::KVRPromptRequest> m_requests;
};
