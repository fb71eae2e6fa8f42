#include "data/parsers/characterv2parser.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

// The card parser never throws: every input gives a card or nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceLogs();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto result = CharacterV2Parser::parseV2(text)) {
        if (result->character.name().isEmpty())
            __builtin_trap();
        if (result->characterBook)
            result->characterBook->toEntries(1, {});
    }
    CharacterV2Parser::extractAlternateGreetings(text);
    return 0;
}
