#include "core/errors/parseexception.h"
#include "data/parsers/stimportservice.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

// Bad presets become warnings; only a sampler value that is text but no number throws.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceLogs();
    try {
        StImportService().parsePreset(
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("fuzz.json"));
    } catch (const ParseException&) {
    }
    return 0;
}
