/*
 * Feeds arbitrary bytes, decoded as UTF-8, to the lorebook parser. It must either throw
 * LorebookImportException or return a book with 1 to 10000 entries; any other entry count traps.
 */
#include "core/errors/lorebookimportexception.h"
#include "data/parsers/lorebookimportservice.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceLogs();
    try {
        const ParsedCharacterBook book = LorebookImportService::parseLorebook(
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        if (book.entries.isEmpty() || book.entries.size() > 10000)
            __builtin_trap();
    } catch (const LorebookImportException&) {
    }
    return 0;
}
