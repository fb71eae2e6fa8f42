/*
 * Converts a parsed book into entities and hands the lorebook and its entries to the repository in
 * a single call, then logs and returns the id it gave.
 */
#include "parsedbookwriter.h"

#include "core/utils/logger.h"
#include "domain/repositories/lorebookrepository.h"

#include <QDateTime>

QCoro::Task<qint64> ParsedBookWriter::store(LorebookRepository& lorebooks, ParsedCharacterBook book,
    QString fallbackName, std::optional<qint64> characterId, const Logger& logger)
{
    // One time serves both the lorebook and its entries. The entries carry lorebook id 0, as the
    // real id is known only after the call.
    const QDateTime now = QDateTime::currentDateTime();
    const LorebookEntity lorebook = book.toLorebook(fallbackName, characterId, now);
    // Named before awaiting: GCC 12 destroys temporaries inside a co_await expression twice.
    const QList<LorebookEntryEntity> entries = book.toEntries(0, now);
    const qint64 id = co_await lorebooks.createLorebookWithEntries(lorebook, entries);
    logger.info(QStringLiteral("Created lorebook \"%1\" with id %2 (%3 entries)")
                    .arg(lorebook.name())
                    .arg(id)
                    .arg(book.entries.size()));
    co_return id;
}
