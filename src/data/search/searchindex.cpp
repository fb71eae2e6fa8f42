#include "searchindex.h"

#include "core/errors/databaseexception.h"
#include "data/database/statement.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"
#include "textmatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

namespace {

// Bumped whenever the layout below changes: an index of another version is built again.
constexpr int indexVersion = 4;

// Each message has this many text rows at most (id = message id × this + slot): the one shown,
// then its other swipes. Rows in message id order keep "newest first" a walk down the rowids,
// stable however often a chat is read again.
constexpr qint64 slotsPerMessage = 8;

// A chat stamped this close to its last reading is read again at the next sync (see the class
// comment); generous, so that a clock that steps a little does not matter.
constexpr qint64 recentMs = 2000;

bool isUnspacedScript(char32_t c)
{
    return (c >= 0x0E00 && c <= 0x0E7F) // Thai
        || (c >= 0x3040 && c <= 0x30FF) // kana
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) // CJK ideographs
        || (c >= 0xAC00 && c <= 0xD7AF) // Hangul syllables
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) // compatibility, kana
        || (c >= 0x20000 && c <= 0x3FFFF); // ideograph extensions
}

bool isDamage(const DatabaseException& error)
{
    return error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB;
}

QStringList queryTerms(const QString& query)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList terms;
    for (const QString& term : query.split(spaces, Qt::SkipEmptyParts)) {
        // A term of punctuation alone has no token to look for.
        if (std::any_of(term.begin(), term.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            terms.append(term);
    }
    return terms;
}

QString quoted(const QString& term)
{
    QString inner = term;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString likePattern(const QString& term)
{
    QString escaped = term;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A chat's digest is the sum of its texts' digests, so that it reads the same whatever order
// the texts are read in, and changes with any text added, lost or altered. Each text's digest
// mixes its row id and its words (FNV-1a, then a finaliser so that sums do not cancel); it is
// the same in every run and every build, as the check at open compares it with one stored
// long ago.
quint64 textDigest(qint64 rowId, QStringView body)
{
    quint64 hash = (1469598103934665603ULL ^ quint64(rowId)) * 1099511628211ULL;
    for (const QChar c : body)
        hash = (hash ^ c.unicode()) * 1099511628211ULL;
    hash ^= hash >> 31;
    hash *= 0x7fb5d329728ea185ULL;
    hash ^= hash >> 27;
    hash *= 0x81dadef4bc2dd44dULL;
    hash ^= hash >> 33;
    return hash;
}

// A failure reading the library rather than the index: no reason to touch the index.
class LibraryReadFailure : public DatabaseException {
public:
    explicit LibraryReadFailure(const DatabaseException& error)
        : DatabaseException(error)
    {
    }
};

// Enough of a damage report to say what was wrong: SQLite's run over many lines, the first
// of them often only a heading ("*** in database main ***").
QString firstLine(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("***")))
            return line.trimmed();
    }
    return text.trimmed();
}

// A file found damaged again right after being built anew this often is given up on, rather
// than rebuilt for ever.
constexpr int maxRebuilds = 3;

} // namespace

SearchIndex::SearchIndex(const QString& databasePath, const QString& indexPath)
    : m_indexPath(indexPath)
    , m_main(std::make_unique<Connection>(databasePath))
{
}

SearchIndex::~SearchIndex() = default;

QString SearchIndex::indexPathFor(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-search.db"));
}

bool SearchIndex::hasUnspacedScript(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isUnspacedScript(c))
            return true;
    }
    return false;
}

QString SearchIndex::markSnippet(
    const QString& snippet, const QString& open, const QString& close, bool html)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString text = snippet;
    text.replace(lineBreaks, QStringLiteral(" "));
    if (html)
        text = text.toHtmlEscaped();
    text.replace(matchStart, open).replace(matchEnd, close);
    return text;
}

void SearchIndex::removeIndexFiles()
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(m_indexPath + QLatin1String(suffix));
    if (QFileInfo::exists(m_indexPath))
        throw DatabaseException(
            SQLITE_CANTOPEN, SQLITE_CANTOPEN, QStringLiteral("the old file cannot be removed"));
}

QString SearchIndex::indexName() const
{
    return QDir::toNativeSeparators(QFileInfo(m_indexPath).absoluteFilePath());
}

QStringList SearchIndex::takeNotices()
{
    return std::exchange(m_notices, {});
}

void SearchIndex::notice(const QString& text)
{
    if (text == m_lastNotice)
        return;
    m_lastNotice = text;
    m_notices.append(text);
}

void SearchIndex::connectIndex()
{
    m_index = std::make_unique<Connection>(m_indexPath);
    m_index->ensureOpen();
    // SQLite opens a file it may not write for reading, and says so only at the first write.
    if (sqlite3_db_readonly(m_index->handle(), "main") == 1)
        throw DatabaseException(SQLITE_READONLY, SQLITE_READONLY, QStringLiteral("read-only"));
    m_index->execute(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL"));
}

void SearchIndex::startAfresh()
{
    m_index.reset();
    removeIndexFiles();
    connectIndex();
    createSchema();
    m_state = State::Filling;
    m_checked = true;
}

void SearchIndex::openIndex()
{
    if (m_state != State::Closed)
        return;
    try {
        connectIndex();
        const bool ours
            = m_index
                  ->selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master"
                                               " WHERE type = 'table' AND name = 'meta'"))
                  .toInt()
            == 1;
        if (!ours) {
            // A new file, or one that is not an index at all.
            startAfresh();
            return;
        }
        const QVariant version
            = m_index->selectValue(QStringLiteral("SELECT value FROM meta WHERE key = 'version'"));
        if (version.toInt() != indexVersion) {
            // Of another layout: nothing wrong with it, and of no use.
            startAfresh();
            return;
        }
        // Checked once per run: a file reopened after a failure to write it was checked already.
        if (!m_checked) {
            const QString damage = damageFound();
            if (!damage.isEmpty()) {
                rebuildDamaged(damage);
                return;
            }
            const int lost = forgetChatsWithLostTexts();
            if (lost > 0) {
                notice(QStringLiteral("Search index %1 had lost the texts of %2; they are being"
                                      " read again, and until then searches read the library"
                                      " directly.")
                           .arg(indexName(),
                               lost == 1 ? QStringLiteral("1 chat")
                                         : QStringLiteral("%1 chats").arg(lost)));
            }
            m_checked = true;
        }
        m_state = State::Filling;
    } catch (const DatabaseException& error) {
        if (isDamage(error))
            rebuildDamaged(firstLine(error.message()));
        else
            giveUp(error);
    }
}

QString SearchIndex::damageFound()
{
    const QString pages = m_index->selectValue(QStringLiteral("PRAGMA quick_check")).toString();
    if (pages != QLatin1String("ok"))
        return firstLine(pages);
    try {
        // The word table against every text (rank 1: the texts are checked too); the trigram
        // table holds only some of them, so its own structure, and its count.
        m_index->execute(
            QStringLiteral("INSERT INTO words (words, rank) VALUES ('integrity-check', 1);"
                           "INSERT INTO grams (grams) VALUES ('integrity-check')"));
    } catch (const DatabaseException& error) {
        if (!isDamage(error))
            throw;
        return QStringLiteral("its word index disagrees with its texts");
    }
    const bool gramsComplete
        = m_index
              ->selectValue(QStringLiteral("SELECT (SELECT count(*) FROM texts WHERE cjk = 1)"
                                           " = (SELECT count(*) FROM grams_docsize)"))
              .toBool();
    if (!gramsComplete)
        return QStringLiteral("its trigram table disagrees with its texts");
    return {};
}

int SearchIndex::forgetChatsWithLostTexts()
{
    QHash<qint64, quint64> digests;
    {
        Statement texts = m_index->prepare(QStringLiteral("SELECT chat_id, id, body FROM texts"));
        while (texts.step())
            digests[texts.int64(0)] += textDigest(texts.int64(1), texts.text(2));
    }
    QList<qint64> lost;
    {
        Statement covered
            = m_index->prepare(QStringLiteral("SELECT chat_id, digest FROM covered_chats"));
        while (covered.step()) {
            const qint64 chatId = covered.int64(0);
            if (digests.take(chatId) != quint64(covered.int64(1)))
                lost.append(chatId);
        }
    }
    // Texts of no chat the index knows: left over, and never found by anything.
    const QList<qint64> forget = lost + digests.keys();
    if (forget.isEmpty())
        return 0;
    Transaction write(*m_index);
    Statement dropTexts = m_index->prepare(QStringLiteral("DELETE FROM texts WHERE chat_id = ?"));
    Statement dropChat
        = m_index->prepare(QStringLiteral("DELETE FROM covered_chats WHERE chat_id = ?"));
    for (const qint64 chatId : std::as_const(forget)) {
        dropTexts.bindInt64(1, chatId).execute();
        dropTexts.reset();
        dropChat.bindInt64(1, chatId).execute();
        dropChat.reset();
    }
    write.commit();
    return int(lost.size());
}

void SearchIndex::rebuildDamaged(const QString& damage)
{
    m_index.reset();
    if (++m_rebuildsSinceWhole > maxRebuilds) {
        giveUp(DatabaseException(SQLITE_CORRUPT, SQLITE_CORRUPT, damage));
        return;
    }
    notice(QStringLiteral("Search index %1 is damaged (%2); it is being built again, and until"
                          " then searches read the library directly.")
               .arg(indexName(), damage));
    try {
        startAfresh();
    } catch (const DatabaseException& error) {
        giveUp(error);
    }
}

void SearchIndex::giveUp(const DatabaseException& error)
{
    m_index.reset();
    m_state = State::Unusable;
    QString problem;
    switch (error.code()) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
        problem = QStringLiteral("is read-only");
        break;
    case SQLITE_FULL:
        problem = QStringLiteral("cannot be written: the disk is full");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        problem = QStringLiteral("is damaged again each time it is built (%1)")
                      .arg(firstLine(error.message()));
        break;
    default:
        problem = QStringLiteral("cannot be used (%1)").arg(firstLine(error.message()));
        break;
    }
    notice(QStringLiteral("Search index %1 %2; searches read the library directly.")
               .arg(indexName(), problem));
}

void SearchIndex::createSchema()
{
    // The texts live once, in `texts`; both FTS5 tables index them as external content and
    // are kept in step by the triggers. Only texts with unspaced scripts (`cjk`) get trigrams:
    // no other text can match a query that has such characters, and trigrams of every text
    // would triple the file.
    Transaction transaction(*m_index);
    m_index->execute(QStringLiteral(
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value);"
        "CREATE TABLE covered_chats (chat_id INTEGER PRIMARY KEY, updated_at TEXT NOT NULL,"
        " message_count INTEGER NOT NULL, checked_at INTEGER NOT NULL,"
        " digest INTEGER NOT NULL);"
        "CREATE TABLE texts (id INTEGER PRIMARY KEY, chat_id INTEGER NOT NULL,"
        " message_id INTEGER NOT NULL, swipe INTEGER NOT NULL, cjk INTEGER NOT NULL,"
        " body TEXT NOT NULL);"
        "CREATE INDEX texts_chat ON texts (chat_id);"
        "CREATE INDEX texts_cjk ON texts (id) WHERE cjk = 1;"
        "CREATE VIRTUAL TABLE words USING fts5 (body, content = 'texts', content_rowid = 'id',"
        " tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3');"
        "CREATE VIRTUAL TABLE grams USING fts5 (body, content = 'texts', content_rowid = 'id',"
        " tokenize = 'trigram');"
        "CREATE TRIGGER texts_added AFTER INSERT ON texts BEGIN"
        " INSERT INTO words (rowid, body) VALUES (new.id, new.body);"
        " INSERT INTO grams (rowid, body) SELECT new.id, new.body WHERE new.cjk = 1;"
        " END;"
        "CREATE TRIGGER texts_removed AFTER DELETE ON texts BEGIN"
        " INSERT INTO words (words, rowid, body) VALUES ('delete', old.id, old.body);"
        " INSERT INTO grams (grams, rowid, body) SELECT 'delete', old.id, old.body"
        " WHERE old.cjk = 1;"
        " END;"));
    m_index->execute(
        QStringLiteral("INSERT INTO meta (key, value) VALUES ('version', ?)"), { indexVersion });
    transaction.commit();
}

bool SearchIndex::sync(int rowBudget, bool recheckRecent)
{
    // A file that could not be used is tried again: the user may have mended it.
    if (m_state == State::Unusable)
        m_state = State::Closed;
    openIndex();
    if (!m_index)
        return false;
    const qint64 checkedAt = QDateTime::currentMSecsSinceEpoch();
    struct ChatState {
        QString updatedAt;
        qint64 messageCount = 0;
        qint64 checkedAt = 0;
        qint64 digest = 0;
    };

    // One read transaction, so that the chats' stamps and their texts come from the same
    // state; a deferred one, as it must never hold up the app's writes.
    m_main->execute(QStringLiteral("BEGIN"));
    const auto endRead = qScopeGuard([this] {
        try {
            m_main->execute(QStringLiteral("COMMIT"));
        } catch (const DatabaseException&) {
            // Nothing was written: ending it cannot lose anything.
        }
    });
    QHash<qint64, ChatState> current;
    {
        Statement statement = m_main->prepare(
            QStringLiteral("SELECT id, updated_at, message_count FROM chats ORDER BY id"));
        while (statement.step())
            current.insert(statement.int64(0), { statement.text(1), statement.int64(2), 0, 0 });
    }

    Statement messages = m_main->prepare(
        QStringLiteral("SELECT id, content FROM messages WHERE chat_id = ? ORDER BY id"));
    // Swipes other than the one shown; the shown one is the message's own text.
    Statement swipes = m_main->prepare(
        QStringLiteral("SELECT a.message_id, a.content FROM message_alternatives a"
                       " JOIN messages m ON m.id = a.message_id"
                       " WHERE m.chat_id = ? AND a.content <> m.content"
                       " ORDER BY a.message_id, a.alternative_index"));

    bool more = false;
    try {
        QHash<qint64, ChatState> covered;
        {
            Statement statement = m_index->prepare(QStringLiteral("SELECT chat_id, updated_at,"
                                                                  " message_count, checked_at,"
                                                                  " digest FROM covered_chats"));
            while (statement.step()) {
                covered.insert(statement.int64(0),
                    { statement.text(1), statement.int64(2), statement.int64(3),
                        statement.int64(4) });
            }
        }

        Transaction write(*m_index);
        Statement dropTexts
            = m_index->prepare(QStringLiteral("DELETE FROM texts WHERE chat_id = ?"));
        Statement dropChat
            = m_index->prepare(QStringLiteral("DELETE FROM covered_chats WHERE chat_id = ?"));
        for (auto it = covered.cbegin(); it != covered.cend(); ++it) {
            if (current.contains(it.key()))
                continue;
            dropTexts.bindInt64(1, it.key()).execute();
            dropTexts.reset();
            dropChat.bindInt64(1, it.key()).execute();
            dropChat.reset();
        }

        // Changed chats are written again; recent ones are read and written again only when
        // their texts differ from those indexed.
        QList<qint64> stale;
        for (auto it = current.cbegin(); it != current.cend(); ++it) {
            const auto known = covered.constFind(it.key());
            const bool changed = known == covered.cend() || known->updatedAt != it->updatedAt
                || known->messageCount != it->messageCount;
            const bool recent = recheckRecent && !changed
                && Timestamp::decode(it->updatedAt).toMSecsSinceEpoch() + recentMs
                    >= known->checkedAt;
            if (changed || recent)
                stale.append(it.key());
        }
        std::sort(stale.begin(), stale.end());

        Statement insert = m_index->prepare(
            QStringLiteral("INSERT INTO texts (id, chat_id, message_id, swipe, cjk, body)"
                           " VALUES (?, ?, ?, ?, ?, ?)"));
        Statement mark = m_index->prepare(
            QStringLiteral("INSERT OR REPLACE INTO covered_chats (chat_id, updated_at,"
                           " message_count, checked_at, digest) VALUES (?, ?, ?, ?, ?)"));

        struct Text {
            qint64 messageId;
            int slot;
            QString body;
        };
        // The chat's texts as the index holds them, and a digest of them.
        const auto readChat = [&](qint64 chatId, qint64& digest) {
            QList<Text> texts;
            try {
                messages.bindInt64(1, chatId);
                while (messages.step()) {
                    const QString body = messages.text(1);
                    if (!body.trimmed().isEmpty())
                        texts.append({ messages.int64(0), 0, body });
                }
                messages.reset();
                // The last slot takes every swipe past the others, joined: rare, and still found.
                swipes.bindInt64(1, chatId);
                qint64 messageId = 0;
                int slot = 0;
                QSet<QString> seen; // swipes of one message that say the same thing
                while (swipes.step()) {
                    const QString body = swipes.text(1);
                    if (swipes.int64(0) != messageId) {
                        messageId = swipes.int64(0);
                        slot = 0;
                        seen.clear();
                    }
                    if (body.trimmed().isEmpty() || seen.contains(body))
                        continue;
                    seen.insert(body);
                    if (slot < slotsPerMessage - 1)
                        ++slot;
                    if (slot == slotsPerMessage - 1 && !texts.isEmpty()
                        && texts.last().messageId == messageId && texts.last().slot == slot)
                        texts.last().body += QLatin1Char('\n') + body;
                    else
                        texts.append({ messageId, slot, body });
                }
                swipes.reset();
            } catch (const DatabaseException& error) {
                throw LibraryReadFailure(error);
            }
            quint64 sum = 0;
            for (const Text& text : std::as_const(texts))
                sum += textDigest(text.messageId * slotsPerMessage + text.slot, text.body);
            digest = qint64(sum);
            return texts;
        };

        int rows = 0;
        for (const qint64 chatId : std::as_const(stale)) {
            if (rows >= rowBudget) {
                more = true;
                break;
            }
            const ChatState& state = current[chatId];
            qint64 digest = 0;
            const QList<Text> texts = readChat(chatId, digest);
            const auto known = covered.constFind(chatId);
            if (known == covered.cend() || known->digest != digest) {
                dropTexts.bindInt64(1, chatId).execute();
                dropTexts.reset();
                for (const Text& text : texts) {
                    insert.bindInt64(1, text.messageId * slotsPerMessage + text.slot)
                        .bindInt64(2, chatId)
                        .bindInt64(3, text.messageId)
                        .bindInt64(4, text.slot == 0 ? 0 : 1)
                        .bindInt64(5, hasUnspacedScript(text.body) ? 1 : 0)
                        .bindText(6, text.body)
                        .execute();
                    insert.reset();
                }
                rows += int(texts.size());
            }
            mark.bindInt64(1, chatId)
                .bindText(2, state.updatedAt)
                .bindInt64(3, state.messageCount)
                .bindInt64(4, checkedAt)
                .bindInt64(5, digest)
                .execute();
            mark.reset();
        }
        write.commit();
    } catch (const LibraryReadFailure&) {
        throw;
    } catch (const DatabaseException& error) {
        if (isDamage(error))
            rebuildDamaged(firstLine(error.message()));
        else
            giveUp(error);
        return needsSync();
    }
    m_state = more ? State::Filling : State::Whole;
    if (!more) {
        m_rebuildsSinceWhole = 0;
        m_lastNotice.clear();
    }
    return more;
}

QList<SearchHit> SearchIndex::search(const QString& query, int limit)
{
    openIndex();
    QList<SearchHit> hits;
    bool answered = false;
    if (m_state == State::Whole) {
        try {
            hits = runQuery(query, limit);
            answered = true;
        } catch (const DatabaseException& error) {
            if (isDamage(error))
                rebuildDamaged(firstLine(error.message()));
            else
                giveUp(error);
        }
    }
    if (!answered)
        hits = searchLibrary(query, limit);
    addChatTitles(hits);
    // Grouped by chat, the chats in the order of their newest match.
    QList<qint64> chatOrder;
    for (const SearchHit& hit : std::as_const(hits)) {
        if (!chatOrder.contains(hit.chatId))
            chatOrder.append(hit.chatId);
    }
    std::stable_sort(hits.begin(), hits.end(), [&](const SearchHit& a, const SearchHit& b) {
        return chatOrder.indexOf(a.chatId) < chatOrder.indexOf(b.chatId);
    });
    return hits;
}

QList<SearchHit> SearchIndex::searchLibrary(const QString& query, int limit)
{
    const QStringList terms = queryTerms(query);
    if (terms.isEmpty())
        return {};
    const TextMatcher matcher(terms, hasUnspacedScript(query));
    // Newest first, as the index answers, each message's other swipes right after it; one
    // statement, so that the whole answer comes from one state of the library.
    Statement texts = m_main->prepare(
        QStringLiteral("SELECT m.id, m.chat_id, m.content, a.content FROM messages m"
                       " LEFT JOIN message_alternatives a"
                       " ON a.message_id = m.id AND a.content <> m.content"
                       " ORDER BY m.id DESC, a.alternative_index"));
    QList<SearchHit> hits;
    qint64 messageId = 0;
    bool found = false; // the current message has matched already
    while (hits.size() < limit && texts.step()) {
        if (texts.int64(0) != messageId) {
            messageId = texts.int64(0);
            const QString snippet = matcher.snippet(texts.text(2));
            found = !snippet.isEmpty();
            if (found)
                hits.append({ texts.int64(1), messageId, false, snippet, {}, {} });
        }
        if (found || texts.isNull(3))
            continue;
        const QString snippet = matcher.snippet(texts.text(3));
        found = !snippet.isEmpty();
        if (found)
            hits.append({ texts.int64(1), messageId, true, snippet, {}, {} });
    }
    return hits;
}

QList<SearchHit> SearchIndex::runQuery(const QString& query, int limit)
{
    const QStringList terms = queryTerms(query);
    if (terms.isEmpty())
        return {};
    const bool unspaced = hasUnspacedScript(query);
    const bool shortTerm = std::any_of(
        terms.begin(), terms.end(), [](const QString& term) { return term.toUcs4().size() < 3; });

    QList<SearchHit> hits;
    QSet<qint64> seen;
    const auto add = [&](qint64 chatId, qint64 messageId, bool swipe, const QString& snippet) {
        if (seen.contains(messageId))
            return;
        seen.insert(messageId);
        hits.append({ chatId, messageId, swipe, snippet, {}, {} });
    };

    if (unspaced && shortTerm) {
        // Trigrams cannot look for fewer than three characters; the texts with such scripts
        // are few enough to read through.
        QString sql = QStringLiteral("SELECT chat_id, message_id, swipe, body FROM texts"
                                     " WHERE cjk = 1");
        for (qsizetype i = 0; i < terms.size(); ++i)
            sql += QStringLiteral(" AND body LIKE ? ESCAPE '\\'");
        sql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
        Statement statement = m_index->prepare(sql);
        const TextMatcher matcher(terms, true);
        int at = 1;
        for (const QString& term : terms)
            statement.bindText(at++, likePattern(term));
        statement.bindInt64(at, limit);
        while (statement.step()) {
            add(statement.int64(0), statement.int64(1), statement.flag(2),
                matcher.snippet(statement.text(3)));
        }
        return hits;
    }

    const QString table = unspaced ? QStringLiteral("grams") : QStringLiteral("words");
    QStringList phrases;
    for (const QString& term : terms)
        phrases.append(unspaced ? quoted(term) : quoted(term) + QLatin1Char('*'));
    Statement statement = m_index->prepare(
        QStringLiteral("SELECT t.chat_id, t.message_id, t.swipe, m.snip FROM"
                       " (SELECT rowid AS id, snippet(%1, 0, char(2), char(3), '…', 16) AS snip"
                       "  FROM %1 WHERE %1 MATCH ? ORDER BY rowid DESC LIMIT ?) m"
                       " JOIN texts t ON t.id = m.id ORDER BY m.id DESC")
            .arg(table));
    statement.bindText(1, phrases.join(QLatin1Char(' '))).bindInt64(2, limit);
    while (statement.step())
        add(statement.int64(0), statement.int64(1), statement.flag(2), statement.text(3));
    return hits;
}

void SearchIndex::addChatTitles(QList<SearchHit>& hits)
{
    if (hits.isEmpty())
        return;
    Statement statement = m_main->prepare(QStringLiteral(
        "SELECT c.title, ch.name, EXISTS (SELECT 1 FROM messages m WHERE m.id = ?2)"
        " FROM chats c JOIN characters ch ON ch.id = c.character_id WHERE c.id = ?1"));
    QList<SearchHit> kept;
    for (SearchHit& hit : hits) {
        statement.bindInt64(1, hit.chatId).bindInt64(2, hit.messageId);
        // A chat or message deleted since the last sync is left out until the sync drops it.
        if (statement.step() && statement.flag(2)) {
            hit.chatTitle = statement.text(0);
            hit.characterName = statement.text(1);
            kept.append(hit);
        }
        statement.reset();
    }
    hits = kept;
}
