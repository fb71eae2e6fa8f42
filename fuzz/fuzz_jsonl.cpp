#include "core/errors/chatimportexception.h"
#include "data/parsers/chatjsonlparser.h"
#include "data/parsers/messagelinereader.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceLogs();
    // The quick reader of message lines, wherever it takes a line on, reads it exactly as the
    // general one does.
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ParsedMessage> quick = MessageLineReader::read(line)) {
        if (quick != ChatJsonlParser::parseMessageLineGenerally(line))
            __builtin_trap();
    }
    try {
        const ChatParseResult result = ChatJsonlParser::parseJsonl(
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (const ParsedMessage& message : result.messages) {
            // Every message shows one of its swipes.
            if (message.swipes.isEmpty() || message.swipeId < 0
                || message.swipeId >= message.swipes.size()
                || message.mes != message.swipes.at(message.swipeId))
                __builtin_trap();
        }
    } catch (const ChatImportException&) {
    }
    return 0;
}
