/*
 * Builds a chat in a fixed order: first the chat row, whose id the later steps need, then the
 * summary record and opening message in one transaction, and last the lorebook links. Settings and
 * greetings are read before the transaction, so its body works on plain copied values. An error in
 * the earlier steps reaches the caller, while a std::exception raised during linking is logged and
 * the new id is still returned.
 */
#include "chatstarter.h"

#include "core/utils/logger.h"
#include "core/utils/tokenestimate.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"
#include "data/parsers/characterv2parser.h"
#include "domain/entities/chatentity.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "domain/repositories/settingsrepository.h"
#include "domain/repositories/systempromptrepository.h"

namespace {

const Logger logger("ChatStarter");

} // namespace

ChatStarter::ChatStarter(AppDatabase& database, ChatRepository& chats,
    SystemPromptRepository& prompts, LorebookRepository& lorebooks, SettingsRepository& settings)
    : m_database(database)
    , m_chats(chats)
    , m_prompts(prompts)
    , m_lorebooks(lorebooks)
    , m_settings(settings)
{
}

// The character is taken by value because the coroutine reads it again after suspending, when an
// object the caller passed by reference might be gone. The starter itself must also live until the
// task ends.
QCoro::Task<qint64> ChatStarter::startChat(CharacterEntity character)
{
    const std::optional<SystemPromptEntity> prompt = co_await m_prompts.getDefaultSystemPrompt();
    const QDateTime now = QDateTime::currentDateTime();
    // Named before awaiting: GCC 12 destroys temporaries inside a co_await expression twice.
    const ChatEntity chat({ .characterId = character.id(),
        .systemPromptId = prompt ? std::optional<qint64>(prompt->id()) : std::nullopt,
        .title = character.name(),
        .createdAt = now,
        .updatedAt = now });
    const qint64 chatId = co_await m_chats.createChat(chat);

    const AppSettingsEntity settings = co_await m_settings.getSettings();
    const bool summaries = settings.summaryEnabled();
    const QString firstMessage = character.firstMessage();
    // A blank first message leaves the greetings out too, since they are stored as alternatives of
    // that message.
    const QStringList greetings = firstMessage.trimmed().isEmpty()
        ? QStringList()
        : CharacterV2Parser::extractAlternateGreetings(character.sourceJson());
    // The summary record and the opening message with its swipes, all or nothing.
    auto body = [chatId, summaries, firstMessage, greetings](Connection& connection) {
        inTransaction(connection, [&] {
            if (summaries) {
                db::ChatSummariesCompanion summary = db::ChatSummariesCompanion::insert(chatId);
                summary.enabled = true;
                ChatSummariesDao::upsertSummary(connection, summary);
            }
            // Leaves the inner lambda normally, so a summary record written above is kept and the
            // chat simply has no opening message.
            if (firstMessage.trimmed().isEmpty())
                return;
            db::MessagesCompanion message = db::MessagesCompanion::insert(
                chatId, QStringLiteral("assistant"), firstMessage, 0);
            message.tokenCount = TokenEstimate::count(firstMessage);
            const qint64 messageId
                = MessagesDao::insertAssistantMessageWithInitialAlternative(connection, message,
                    firstMessage, TokenEstimate::count(firstMessage), std::nullopt);
            // Numbering starts at 1, after the alternative made with the message itself: two
            // greetings get 1 and 2.
            for (qsizetype i = 0; i < greetings.size(); ++i) {
                db::MessageAlternativesCompanion alternative
                    = db::MessageAlternativesCompanion::insert(messageId, i + 1, greetings.at(i));
                alternative.tokenCount = TokenEstimate::count(greetings.at(i));
                TableWriter::insert(
                    connection, QStringLiteral("message_alternatives"), alternative);
            }
        });
    };
    co_await m_database.run(body);

    // A lorebook that cannot be linked leaves the chat usable without it.
    try {
        const QList<LorebookEntity> books
            = co_await m_lorebooks.getLorebooksForCharacter(character.id());
        for (const LorebookEntity& book : books) {
            auto link = [chatId, id = book.id()](Connection& connection) {
                LorebooksDao::linkLorebookToChat(connection, chatId, id);
            };
            // Books are linked one at a time outside the transaction above. If the second of three
            // fails, the first stays linked and the third is not tried.
            co_await m_database.run(link);
        }
    } catch (const std::exception& error) {
        logger.warning(
            QStringLiteral("Could not link lorebooks: ") + QString::fromUtf8(error.what()));
    }
    co_return chatId;
}
