#pragma once

#include "chatparseresult.h"

#include <QByteArrayView>

#include <optional>

class LocalTimeCache;

// Reads one message line of a chat file straight into a ParsedMessage, without building a JSON
// document first: the keys that are kept are decoded where they lie, every other value is only
// checked. Building a document for each line was most of an import's reading time.
//
// It takes on only lines it fully understands: well-formed JSON in UTF-8, no repeated key among
// those kept, integers without fraction or exponent, swipes that are texts or null, nesting of
// moderate depth. For anything else it answers nothing, and the general reader
// (ChatJsonlParser::parseMessageLineGenerally) decides, with its messages; so the result of a
// line never depends on which of the two read it.
class MessageLineReader {
public:
    static std::optional<ParsedMessage> read(QByteArrayView line, LocalTimeCache* times = nullptr);
};
