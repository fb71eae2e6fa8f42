/*
 * Runs one chat turn, or a dry look at the next one, from the command line. `inputsFor` first
 * waits for the settings and resolves the chat; `send` then passes the reply's events to `print`,
 * while `inspect` writes a JSON report. `m_content` and `m_thinking` hold what the last event
 * carried and are not reset, so one CliSender serves one turn.
 */
#include "clisender.h"

#include "app/appcontext.h"
#include "app/keychainsecurestorage.h"
#include "app/settings/settingsnotifier.h"
#include "core/platform/nokeysecurestorage.h"
#include "core/utils/blockingwait.h"
#include "core/utils/classifyerror.h"
#include "data/api/canceltoken.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/chatservice.h"

#include <QEventLoop>
#include <QJsonDocument>

using BlockingWait::wait;

CliSender::CliSender(AppContext& app, QTextStream& out, QTextStream& err)
    : m_app(app)
    , m_out(out)
    , m_err(err)
{
}

// The key read here is thrown away: the call only tests whether the store answers, and an
// exception means it does not. Being static, it can run before the AppContext exists, which
// receives the result as part of its platform.
std::unique_ptr<SecureStorage> CliSender::secureStorage(QTextStream& err)
{
    auto keychain = std::make_unique<KeychainSecureStorage>();
    try {
        wait(keychain->read(QStringLiteral("api_key")));
        return keychain;
    } catch (const std::exception& error) {
        err << "No Secret Service reachable (" << error.what() << "); sending without an API key\n";
        err.flush();
        return std::make_unique<NoKeySecureStorage>();
    }
}

std::optional<ChatPromptInputs> CliSender::inputsFor(qint64 chatId)
{
    SettingsNotifier& settings = m_app.settingsNotifier();
    // A change that leaves the settings still loading starts another round, so the code below sees
    // either a value or an error.
    while (settings.state().isLoading()) {
        QEventLoop loop;
        QObject::connect(&settings, &SettingsNotifier::changed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!settings.state().hasValue()) {
        printError(
            { .message = settings.state().errorMessage(), .error = settings.state().exception() });
        return std::nullopt;
    }
    try {
        const ResolvedChatContext context = wait(m_app.chatContextResolver().resolveChat(chatId));
        return ChatPromptInputs { .cardFormatter = context.prompt.cardFormatter,
            .character = context.character,
            .chatId = chatId,
            .persona = context.persona,
            .postHistory = context.prompt.postHistory,
            .preHistory = context.prompt.preHistory,
            .settings = *settings.state().value() };
    } catch (...) {
        printError({ .message = {}, .error = std::current_exception() });
        return std::nullopt;
    }
}

int CliSender::send(qint64 chatId, const QString& text)
{
    const std::optional<ChatPromptInputs> inputs = inputsFor(chatId);
    if (!inputs)
        return 1;
    // Held for the whole turn: a rebuilt client must not take the service away mid-stream.
    const std::shared_ptr<ChatService> service = m_app.chatService();
    return wait(print(service->sendMessage(std::make_shared<CancelToken>(), *inputs, text)));
}

int CliSender::inspect(qint64 chatId)
{
    const std::optional<ChatPromptInputs> inputs = inputsFor(chatId);
    if (!inputs)
        return 1;
    const std::shared_ptr<ChatService> service = m_app.chatService();
    try {
        const InspectedRequest next = wait(service->inspectNextRequest(*inputs));
        m_out << QJsonDocument(next.report.toJson(next.request)).toJson();
        m_out.flush();
        return 0;
    } catch (...) {
        printError({ .message = {}, .error = std::current_exception() });
        return 1;
    }
}

QCoro::Task<int> CliSender::print(QCoro::AsyncGenerator<ChatStreamState> events)
{
    using namespace ChatStream;
    auto event = co_await events.begin();
    while (event != events.end()) {
        // If the content was "Hel" and is now "Hello", only "lo" is printed. A text that does not
        // continue the last one prints nothing, but it is remembered and the next event is
        // compared with it. Thinking goes to `err`, so redirected output holds the reply alone.
        if (const auto* generating = std::get_if<Generating>(&*event)) {
            // Whole texts arrive each time; print what is new since the last event.
            if (generating->thinking.startsWith(m_thinking)) {
                m_err << generating->thinking.mid(m_thinking.size());
                m_err.flush();
            }
            m_thinking = generating->thinking;
            if (generating->content.startsWith(m_content)) {
                m_out << generating->content.mid(m_content.size());
                m_out.flush();
            }
            m_content = generating->content;
        } else if (const auto* warning = std::get_if<StreamWarning>(&*event)) {
            m_err << warning->message << "\n";
        } else if (std::holds_alternative<StreamDone>(*event)) {
            endLine();
            co_return 0;
        } else if (std::holds_alternative<StreamCancelled>(*event)) {
            endLine();
            co_return 1;
        } else if (const auto* failed = std::get_if<StreamError>(&*event)) {
            endLine();
            printError(*failed);
            co_return 1;
        }
        co_await ++event;
    }
    // The events ran out without a done, cancelled or error state, which counts as a failure.
    co_return 1;
}

// The exception decides when there is one; the message is used only without it, so callers holding
// an exception may leave the message empty.
void CliSender::printError(const ChatStream::StreamError& failure)
{
    const ErrorInfo info
        = failure.error ? classifyError(failure.error) : classifyError(failure.message);
    m_err << info.title << "\n" << info.message << "\n";
    m_err.flush();
}

// Ends an unfinished line on either stream, so that an error or the shell prompt starts on a fresh
// one. A stream without text gets no blank line, and a text already ending in a newline gets no
// second one.
void CliSender::endLine()
{
    if (!m_thinking.isEmpty() && !m_thinking.endsWith(QLatin1Char('\n')))
        m_err << "\n";
    if (!m_content.isEmpty() && !m_content.endsWith(QLatin1Char('\n')))
        m_out << "\n";
    m_out.flush();
    m_err.flush();
}
