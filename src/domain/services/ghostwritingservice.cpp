/*
 * Sends one chat completion request and returns the model's text. The request is built as a system
 * instruction, then the history, then a user message holding the outline; that order matters
 * because the outline's lead refers to the conversation above it. An exception from the client
 * passes through to the awaiting caller.
 */
#include "ghostwritingservice.h"

#include "core/errors/stateerror.h"
#include "data/api/openaiclient.h"

const QString GhostwritingService::defaultInstruction = QStringLiteral(
    "You are an expert ghostwriter for role-play chat.\n"
    "Expand the user's rough outline into a polished message written in the user's own style.\n"
    "Use the recent conversation only as a reference for style and continuity.\n"
    "Write only from the user's perspective, in first or third person, never in second person.\n"
    "Return only the finished message text, without commentary or labels.");

const QString GhostwritingService::outlineLead
    = QStringLiteral("Expand and enhance the following outline into a fully written message "
                     "that matches the writing style shown in the conversation above:");

GhostwritingService::GhostwritingService(std::shared_ptr<OpenAIClient> client)
    : m_client(std::move(client))
{
}

// The arguments are taken by value so that they live in the coroutine's own frame while it is
// suspended.
QCoro::Task<QString> GhostwritingService::ghostwrite(QList<ChatMessage> history, QString draft,
    AppSettingsEntity settings, QString ghostwritingPrompt)
{
    // A custom prompt of nothing but white space counts as unset and gives the default
    // instruction.
    const QString instruction = ghostwritingPrompt.trimmed().isEmpty()
        ? defaultInstruction.trimmed()
        : ghostwritingPrompt.trimmed();
    // A blank ghostwriting model falls back to the chat's general model, with the same sampling
    // settings either way.
    const QString model = settings.ghostwritingModel().trimmed().isEmpty()
        ? settings.apiModel()
        : settings.ghostwritingModel().trimmed();

    QList<ChatMessage> messages { { QStringLiteral("system"), instruction } };
    messages << history;
    messages << ChatMessage { QStringLiteral("user"),
        outlineLead + QStringLiteral("\n\n") + draft };

    ChatCompletionRequest request {
        .model = model,
        .messages = messages,
        .temperature = settings.temperature(),
        .topP = settings.topP(),
        .maxTokens = settings.maxTokens(),
    };
    const ChatCompletionResponse response = co_await m_client->createChatCompletion(request);
    // Returned as the model wrote it, trimmed.
    const QString text = response.choices.isEmpty()
        ? QString()
        : response.choices.first().message.content.trimmed();
    // Covers both a reply without choices and one that held only white space.
    if (text.isEmpty())
        throw StateError(QStringLiteral("Ghostwriting returned an empty response."));
    co_return text;
}
