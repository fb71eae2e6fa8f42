/*
 * Works book by book: collects the candidate entries, orders them by priority, admits them while
 * the book's token budget lasts, and stores or renews the time to live of those that matched. The
 * stored records feed back into the next call, where they keep an entry active without a fresh
 * mention. The counters are lowered and read before matching, inside the same transaction as the
 * new activations. After the commit the admitted entries are split by position and put in
 * insertion order.
 */
#include "lorebookmatcher.h"

#include "data/database/connection.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/transaction.h"

#include <QSet>

#include <algorithm>

namespace {

// Passes of recursive scanning after the direct matches; bounds the work when entries keep
// mentioning each other.
constexpr int maxRecursionPasses = 3;

const QString beforeCharPosition = QStringLiteral("before_char");

// A candidate for the prompt, before the budget is applied.
struct Included {
    LorebookEntryEntity entry;
    // False only for entries carried by their stored record; it decides whether the time to live
    // starts afresh.
    bool matchedNow = false;
    PromptReport::LoreReason reason = PromptReport::LoreReason::KeyMatched;
    QString key; // only looked up for a report
};

using LoreReport = QList<PromptReport::LoreEntry>;

using Records = QHash<qint64, db::ActiveLorebookEntry>; // by lorebook entry id

// Collects candidates in order of strength: constant and directly matched entries, then those kept
// by a record, then those found by recursion. `seen` keeps an entry from being listed twice. The
// order matters later, since the sort by priority is stable and ties keep it.
QList<Included> includedEntries(const LorebookEntity& book,
    const QList<LorebookEntryEntity>& enabled, const LorebookMatcher::ScanText& scan,
    const Records& records, bool explain)
{
    using Reason = PromptReport::LoreReason;
    // Finding which key matched costs a second search, so it is done only for a report.
    const auto keyIn
        = [explain](const LorebookEntryEntity& entry, const LorebookMatcher::ScanText& text) {
              return explain ? LorebookMatcher::matchedKey(entry, text) : QString();
          };
    QList<Included> included;
    QSet<qint64> seen;
    for (const LorebookEntryEntity& entry : enabled) {
        if (entry.constant()) {
            included.append({ entry, true, Reason::Constant, {} });
            seen.insert(entry.id());
        } else if (LorebookMatcher::keysMatch(entry, scan)) {
            included.append({ entry, true, Reason::KeyMatched, keyIn(entry, scan) });
            seen.insert(entry.id());
        }
    }
    // A separate loop, so that at equal priority every direct match is offered the budget before
    // any carried entry.
    for (const LorebookEntryEntity& entry : enabled) {
        if (!entry.constant() && !seen.contains(entry.id()) && records.contains(entry.id())) {
            included.append({ entry, false, Reason::Sticky, {} });
            seen.insert(entry.id());
        }
    }
    if (!book.recursiveScanning())
        return included;

    // Carried and constant entries are sources too, so their content can pull in others even when
    // the recent messages mention neither.
    QList<LorebookEntryEntity> sources;
    for (const Included& item : std::as_const(included))
        sources.append(item.entry);
    // Each pass scans only what the previous one added, and the loop ends early when a pass adds
    // nothing. If A is active and A mentions B, B mentions C, C mentions D and D mentions E, the
    // three passes add B, C and D, but not E.
    for (int pass = 0; pass < maxRecursionPasses && !sources.isEmpty(); ++pass) {
        QStringList contents;
        for (const LorebookEntryEntity& source : std::as_const(sources))
            contents.append(source.content());
        // The contents are scanned as one text, so a selective entry may find its primary key in
        // one source and its secondary key in another.
        const LorebookMatcher::ScanText passText(contents.join(QLatin1Char('\n')));
        QList<LorebookEntryEntity> found;
        for (const LorebookEntryEntity& entry : enabled) {
            if (!entry.constant() && !seen.contains(entry.id())
                && LorebookMatcher::keysMatch(entry, passText)) {
                seen.insert(entry.id());
                included.append({ entry, true, Reason::Recursion, keyIn(entry, passText) });
                found.append(entry);
            }
        }
        sources = std::move(found);
    }
    return included;
}

// Applies the budget to one book's candidates and writes the records of those admitted. A
// candidate that doesn't fit is neither inserted nor refreshed, so a record it already has goes on
// counting down.
QList<MatchedEntryInfo> matchBook(Connection& connection, qint64 chatId, const LorebookEntity& book,
    const QList<LorebookEntryEntity>& entries, const LorebookMatcher::ScanText& scan,
    const Records& records, qint64 messageCount, LoreReport* report)
{
    QList<LorebookEntryEntity> enabled;
    for (const LorebookEntryEntity& entry : entries) {
        if (entry.isEnabled())
            enabled.append(entry);
    }
    QList<Included> included = includedEntries(book, enabled, scan, records, report != nullptr);
    // Higher priority comes first and so gets first claim on the budget.
    std::stable_sort(included.begin(), included.end(), [](const Included& a, const Included& b) {
        return a.entry.priority() > b.entry.priority();
    });

    QList<MatchedEntryInfo> infos;
    qint64 spent = 0;
    for (const Included& item : std::as_const(included)) {
        const qint64 cost = LorebookMatcher::cost(item.entry);
        // With a budget of 100 and costs of 60, 50 and 30 in priority order, the first fits, the
        // second would make 110 and is skipped, and the third brings the total to 90.
        const bool fits = spent + cost <= book.tokenBudget();
        if (report) {
            report->append({ item.entry.id(), item.entry.name(), book.name(), fits,
                fits ? item.reason : PromptReport::LoreReason::SkippedForBudget, item.key, cost });
        }
        if (!fits)
            continue; // a smaller entry further down may still fit
        spent += cost;

        qint64 remaining = 0;
        const auto record = records.constFind(item.entry.id());
        // Constant entries are active without a record, so none is written and the remaining time
        // is 0.
        if (item.entry.constant()) {
            remaining = 0;
        } else if (item.matchedNow) {
            // A fresh match, direct or by recursion, gets the book's full time to live, whatever
            // was left of the old one.
            remaining = book.ttl();
            if (record != records.cend()) {
                ActiveLorebookEntriesDao::refreshTtl(connection, record->id, book.ttl());
            } else {
                ActiveLorebookEntriesDao::insertActiveEntry(connection,
                    db::ActiveLorebookEntriesCompanion::insert(
                        chatId, item.entry.id(), messageCount, book.ttl()));
            }
        } else if (record != records.cend()) {
            // A carried entry isn't renewed; without a new mention its countdown goes on.
            remaining = record->remainingTtl;
        }
        infos.append({ item.entry, book.name(), remaining });
    }
    // Entries that were never candidates are reported last, after all admitted and skipped ones.
    if (report) {
        QSet<qint64> considered;
        for (const Included& item : std::as_const(included))
            considered.insert(item.entry.id());
        for (const LorebookEntryEntity& entry : std::as_const(enabled)) {
            if (!considered.contains(entry.id())) {
                report->append({ entry.id(), entry.name(), book.name(), false,
                    PromptReport::LoreReason::NotMatched, {}, LorebookMatcher::cost(entry) });
            }
        }
    }
    return infos;
}

} // namespace

// The lower-case form is made from the member, as the parameter has already been moved from; this
// relies on `m_text` being declared first.
LorebookMatcher::ScanText::ScanText(QString text)
    : m_text(std::move(text))
    , m_lowerText(m_text.toLower())
{
}

LorebookMatchResult LorebookMatcher::findMatches(Connection& connection, qint64 chatId,
    const QHash<qint64, QList<LorebookEntryEntity>>& entriesByLorebook,
    const QList<LorebookEntity>& lorebooks, qint64 messageCount, const QStringList& messageTexts,
    bool skipTtlDecrement, QList<PromptReport::LoreEntry>* report)
{
    // One transaction: one commit for all the counters, and a failure leaves them as they were.
    Transaction transaction(connection);
    // Must come before the records are read, so that an entry removed here is no longer carried
    // and needs a new match.
    if (!skipTtlDecrement) {
        ActiveLorebookEntriesDao::decrementAllTtl(connection, chatId);
        ActiveLorebookEntriesDao::removeExpired(connection, chatId);
    }
    Records records;
    for (const db::ActiveLorebookEntry& record :
        ActiveLorebookEntriesDao::getActiveEntriesForChat(connection, chatId))
        records.insert(record.lorebookEntryId, record);

    LorebookMatchResult result;
    for (const LorebookEntity& book : lorebooks) {
        const QList<LorebookEntryEntity> entries = entriesByLorebook.value(book.id());
        if (entries.isEmpty())
            continue;
        // Built per book, since each book sets its own scan depth.
        const ScanText scan(scanWindow(messageTexts, book.scanDepth()));
        result.matchedEntries
            += matchBook(connection, chatId, book, entries, scan, records, messageCount, report);
    }
    transaction.commit();

    for (const MatchedEntryInfo& info : std::as_const(result.matchedEntries)) {
        // Any position other than this one places the entry after the card.
        if (info.entry.position() == beforeCharPosition)
            result.beforeCharEntries.append(info.entry);
        else
            result.afterCharEntries.append(info.entry);
        result.totalTokens += cost(info.entry);
    }
    // Priority decides which entries get in, insertion order where they stand, lowest first. Ties
    // keep activation order, and `matchedEntries` itself isn't reordered.
    const auto byInsertionOrder = [](const LorebookEntryEntity& a, const LorebookEntryEntity& b) {
        return a.insertionOrder() < b.insertionOrder();
    };
    std::stable_sort(
        result.beforeCharEntries.begin(), result.beforeCharEntries.end(), byInsertionOrder);
    std::stable_sort(
        result.afterCharEntries.begin(), result.afterCharEntries.end(), byInsertionOrder);
    return result;
}

bool LorebookMatcher::anyKeyOccurs(
    const QStringList& keys, bool caseSensitive, const ScanText& text)
{
    for (const QString& key : keys) {
        // An empty string occurs in every text, so an empty key would otherwise match always.
        if (key.isEmpty())
            continue;
        const bool occurs
            = caseSensitive ? text.text().contains(key) : text.lowerText().contains(key.toLower());
        if (occurs)
            return true;
    }
    return false;
}

QString LorebookMatcher::matchedKey(const LorebookEntryEntity& entry, const ScanText& text)
{
    for (const QString& key : entry.keys()) {
        // Goes through the same test as the matching itself, so the key reported is one that
        // really counted.
        if (!key.isEmpty() && anyKeyOccurs({ key }, entry.caseSensitive(), text))
            return key;
    }
    return {};
}

bool LorebookMatcher::keysMatch(const LorebookEntryEntity& entry, const ScanText& text)
{
    if (!anyKeyOccurs(entry.keys(), entry.caseSensitive(), text))
        return false;
    // A selective entry without any non-empty secondary key therefore never matches.
    return !entry.selective() || anyKeyOccurs(entry.secondaryKeys(), entry.caseSensitive(), text);
}

qint64 LorebookMatcher::cost(const LorebookEntryEntity& entry)
{
    // Adding 3 rounds the division up: lengths 0, 1, 4 and 5 cost 0, 1, 1 and 2.
    return (qint64(entry.content().size()) + 3) / 4;
}

QString LorebookMatcher::scanWindow(const QStringList& messageTexts, qint64 scanDepth)
{
    // Clamped so that the slice stays in range: with 4 texts, a depth of 10 takes all 4, and a
    // depth of 0 or less gives an empty window in which no key occurs.
    const qsizetype depth = qsizetype(qBound<qint64>(0, scanDepth, messageTexts.size()));
    return messageTexts.sliced(messageTexts.size() - depth).join(QLatin1Char('\n'));
}
