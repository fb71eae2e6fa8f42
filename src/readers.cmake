# The file readers (PNG card chunks, character cards, chat JSONL, lorebooks, presets) and what
# they use, and nothing else: outside input meets the program here. The app builds them as the
# library loomwell_readers; the fuzz build (fuzz/) builds the same list with its sanitizers.
# Paths are relative to src/.
set(LOOMWELL_READER_SOURCES
    core/extensions/localtimecache.cpp
    core/utils/logger.cpp
    core/utils/orderedjson.cpp
    core/utils/importfileguard.cpp
    domain/services/macroprocessor.cpp
    data/parsers/pngmetadatareader.cpp
    data/parsers/characterv2parser.cpp
    data/parsers/parsedcharacterbook.cpp
    data/parsers/parsedbookwriter.cpp
    data/parsers/jsonkeyorder.cpp
    data/parsers/textfilereader.cpp
    data/parsers/mappedtextfile.cpp
    data/parsers/lorebookimportservice.cpp
    data/parsers/chatjsonlparser.cpp
    data/parsers/messagelinereader.cpp
    data/parsers/stimportservice.cpp)
