/*
 * Feeds arbitrary bytes to the PNG character reader, which may return or throw ParseException; any
 * other exception escapes and ends the run.
 */
#include "core/errors/parseexception.h"
#include "data/parsers/pngmetadatareader.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceLogs();
    try {
        PngMetadataReader::extractCharacterJson(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("fuzz"));
    } catch (const ParseException&) {
    }
    return 0;
}
