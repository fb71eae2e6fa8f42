#include "core/errors/chatimportexception.h"
#include "data/parsers/chatjsonlparser.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceLogs();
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
