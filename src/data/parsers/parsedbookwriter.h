#pragma once

#include "parsedcharacterbook.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class LorebookRepository;
class Logger;

// Stores a lorebook read from a file with all its entries, in one transaction: a failure
// leaves no lorebook and no entry behind, and reaches the caller.
class ParsedBookWriter {
public:
    // Returns the lorebook's id; a book without a name is stored as `fallbackName`. The stored
    // lorebook is reported on `logger`.
    static QCoro::Task<qint64> store(LorebookRepository& lorebooks, ParsedCharacterBook book,
        QString fallbackName, std::optional<qint64> characterId, const Logger& logger);
};
