#pragma once

#include "data/api/models/chatmessage.h"
#include "domain/entities/appsettingsentity.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class OpenAIClient;

// Writes out the user's next message from their rough outline, in their own voice, with the
// recent conversation as the only reference: no card, system prompt, lorebook or macros.
class GhostwritingService {
public:
    explicit GhostwritingService(std::shared_ptr<OpenAIClient> client);

    static const QString defaultInstruction;
    static const QString outlineLead;

    // `history` is the chat's latest messages as stored, oldest first; `draft` the trimmed
    // outline. Fails with the client's Failure, or with a StateError when the model wrote
    // nothing.
    QCoro::Task<QString> ghostwrite(QList<ChatMessage> history, QString draft,
        AppSettingsEntity settings, QString ghostwritingPrompt);

private:
    std::shared_ptr<OpenAIClient> m_client;
};
