/*
 * Follows one stored character and feeds the sheet from it. Setting the id starts a watch; each
 * value it delivers replaces the card and makes the screen ready, and a change of character also
 * starts a separate read of its lorebooks. Starting a chat and deleting are coroutines that share
 * one busy flag and report back through signals and notices. Each coroutine holds a QPointer to
 * the model and tests it after waiting, because the model may be destroyed meanwhile.
 */
#include "app/library/characterdetailmodel.h"

#include "app/appcontext.h"
#include "app/library/lorebooksmodel.h"
#include "core/errors/errordescription.h"
#include "core/utils/htmlsanitizer.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "domain/services/chatstarter.h"

#include <QPointer>

CharacterDetailModel::CharacterDetailModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
}

void CharacterDetailModel::setCharacterId(qint64 id)
{
    // Asked again for the character it follows, it has it as stored already.
    if (id == m_watchedId || id <= 0 || !context())
        return;
    // Kept apart from m_character.id(), which still names the previous card until the watch
    // delivers the new one.
    m_watchedId = id;
    setLoading();
    m_watch = context()->characterRepository().watchCharacterById(id);
    connect(
        m_watch.get(), &LiveQueryBase::changed, this, [this] { setCharacter(m_watch->value()); });
    connect(m_watch.get(), &LiveQueryBase::failed, this, [this] {
        // A character deleted while shown keeps its last card until the sheet closes.
        if (!m_watch->hasValue())
            setFailed(m_watch->error(),
                QStringLiteral("Failed to load character: ")
                    + ErrorDescription::describe(m_watch->error()));
    });
}

void CharacterDetailModel::setCharacter(const CharacterEntity& character)
{
    // Must be worked out before m_character is overwritten, or the two ids would always match and
    // the lorebooks would never be read.
    const bool another = character.id() != m_character.id();
    m_character = character;
    emit characterChanged();
    setReady();
    // The lorebooks are read once per character shown; an edit of the card leaves them be.
    if (another) {
        // Emptied at once, so the previous character's books do not stand under the new card while
        // the read runs.
        m_lorebooks.clear();
        emit lorebooksChanged();
        loadLorebooks(character.id());
    }
}

QCoro::Task<void> CharacterDetailModel::loadLorebooks(qint64 characterId)
{
    QPointer<CharacterDetailModel> self(this);
    LorebookRepository& repository = context()->lorebookRepository();
    // A failure here shows no lorebooks; the rest of the sheet stands.
    try {
        const QList<LorebookEntity> books
            = co_await repository.getLorebooksForCharacter(characterId);
        // The sheet may have moved on during the wait: if it went from character 5 to 8, the books
        // read for 5 are dropped here. The pointer is tested first because the id can only be read
        // from a living model.
        if (!self || self->m_character.id() != characterId)
            co_return;
        QVariantList shown;
        for (const LorebookEntity& book : books)
            shown.append(QVariantMap {
                { QStringLiteral("name"), book.name() }, { QStringLiteral("entryCount"), 0 } });
        // The names appear at once with a count of 0; the loop below then fills in one count after
        // another, signalling each time.
        m_lorebooks = shown;
        emit lorebooksChanged();
        for (qsizetype i = 0; i < books.size(); ++i) {
            const qint64 bookId = books.at(i).id();
            const QList<LorebookEntryEntity> entries
                = co_await repository.getEntriesForLorebook(bookId);
            if (!self || self->m_character.id() != characterId)
                co_return;
            // toMap() gives a copy, so the changed row has to be put back into the list to take
            // effect.
            QVariantMap row = m_lorebooks.at(i).toMap();
            row.insert(QStringLiteral("entryCount"), int(entries.size()));
            m_lorebooks[i] = row;
            emit lorebooksChanged();
        }
    } catch (...) {
    }
}

QString CharacterDetailModel::creatorNotes() const
{
    // Worked out on each read; the stored notes keep their original markup.
    return sanitizeHtml(m_character.creatorNotes());
}

QVariantList CharacterDetailModel::sections() const
{
    // Pointers into m_character, so a text is copied only if it is shown. The order of this table
    // is the order of the sections.
    const std::pair<const char*, const QString*> texts[] = {
        { "Description", &m_character.description() },
        { "Personality", &m_character.personality() },
        { "Scenario", &m_character.scenario() },
        { "First Message", &m_character.firstMessage() },
        { "Example Dialogs", &m_character.exampleDialogs() },
        { "System Prompt", &m_character.systemPrompt() },
    };
    QVariantList shown;
    for (const auto& [title, text] : texts) {
        // Trimming only decides whether a text counts as blank: "  Hi " is shown with its spaces,
        // "   " is left out.
        if (!text->trimmed().isEmpty())
            shown.append(QVariantMap { { QStringLiteral("title"), QString::fromLatin1(title) },
                { QStringLiteral("text"), *text } });
    }
    return shown;
}

QString CharacterDetailModel::entryCountText(int count)
{
    return LorebooksModel::entryCountText(count);
}

void CharacterDetailModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CharacterDetailModel::startChat()
{
    // The busy flag is shared with remove(), so neither action begins while the other is under
    // way.
    if (!context() || m_busy || m_character.id() <= 0)
        return;
    start(m_character.id());
}

QCoro::Task<void> CharacterDetailModel::start(qint64 characterId)
{
    QPointer<CharacterDetailModel> self(this);
    CharacterRepository& characters = context()->characterRepository();
    ChatStarter& starter = context()->chatStarter();
    // Set before the first co_await: a QCoro task runs at once up to that point, so a second call
    // to startChat() already finds the model busy.
    setBusy(true);
    try {
        // The stored card, not the one shown: an edit may have landed since the sheet last
        // heard of it, and the chat's title and greetings come from what is stored.
        const CharacterEntity character = co_await characters.getCharacterById(characterId);
        const qint64 chatId = co_await starter.startChat(character);
        if (!self)
            co_return;
        // Cleared before the signal, so whoever handles chatStarted finds the model idle again.
        setBusy(false);
        emit chatStarted(chatId);
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        raiseNotice(QStringLiteral("Failed to start chat: ")
                + ErrorDescription::describe(std::current_exception()),
            NoticeCenter::Tone::Failure);
    }
}

void CharacterDetailModel::remove()
{
    if (!context() || m_busy || m_character.id() <= 0)
        return;
    deleteCharacter(m_character);
}

// Takes the character by value: the coroutine keeps its own copy, so the notice can still name it
// after the wait, whatever m_character holds by then.
QCoro::Task<void> CharacterDetailModel::deleteCharacter(CharacterEntity character)
{
    QPointer<CharacterDetailModel> self(this);
    CharacterRepository& repository = context()->characterRepository();
    setBusy(true);
    try {
        co_await repository.deleteCharacter(character.id());
        if (!self)
            co_return;
        setBusy(false);
        raiseNotice(QLatin1Char('"') + character.name() + QStringLiteral("\" deleted"),
            NoticeCenter::Tone::Success);
        // Sent last, once the busy flag is down and the notice is out.
        emit removed();
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        raiseNotice(QStringLiteral("Failed to delete character: ")
                + ErrorDescription::describe(std::current_exception()),
            NoticeCenter::Tone::Failure);
    }
}
