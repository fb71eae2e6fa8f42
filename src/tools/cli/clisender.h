#pragma once

#include "domain/services/chatpromptinputs.h"
#include "domain/services/chatstreamstate.h"

#include <QString>
#include <QTextStream>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppContext;
class SecureStorage;

// Sends one message in a chat the way the chat screen does: the chat's resolved character,
// persona and system prompt, the stored settings, the same chat service. The reply goes to
// `out` as it streams, the thinking text to `err`.
class CliSender {
public:
    CliSender(AppContext& app, QTextStream& out, QTextStream& err);

    // The process exit code: 0 once the reply is stored.
    int send(qint64 chatId, const QString& text);
    // Prints what the next request of the chat would send and why, as JSON; sends nothing.
    int inspect(qint64 chatId);

    // The OS credential store when it answers; otherwise, after saying so on `err`, a store
    // that holds no key.
    static std::unique_ptr<SecureStorage> secureStorage(QTextStream& err);

private:
    // The chat's inputs as a generation takes them; none after the failure is printed.
    std::optional<ChatPromptInputs> inputsFor(qint64 chatId);
    QCoro::Task<int> print(QCoro::AsyncGenerator<ChatStreamState> events);
    void printError(const ChatStream::StreamError& failure);
    void endLine();

    AppContext& m_app;
    QTextStream& m_out;
    QTextStream& m_err;
    QString m_content;
    QString m_thinking;
};
