/*
 * Reads a message line in two stages. First LineCursor walks and checks the whole line, while
 * readValue and its helpers note the kept values in MessageFields as views into the line; then
 * read() decodes just the texts the message needs and builds it. Whatever falls outside the
 * supported forms, at any depth, calls unsupported(), whose exception unwinds to read() and
 * becomes an empty answer. The line's bytes must stay in place during the call; the resulting
 * message holds its own strings.
 */
#include "messagelinereader.h"

#include "chatjsonlparser.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {

// Thrown where the line holds something this reader leaves to the general one.
struct Unsupported { };

// An exception spares the nested readers from passing a failure back by hand. read() is the place
// that catches it, so the helpers here must run inside its try block.
[[noreturn]] void unsupported()
{
    throw Unsupported {};
}

// Deeper values than this (inside keys that are not kept) go to the general reader, which has
// its own limit.
constexpr int maxDepth = 64;

// A text value as it stands in the line, between its quotes.
struct RawText {
    // Points into the line and owns nothing.
    QByteArrayView bytes;
    bool escaped = false;
    // Lets text() skip the UTF-8 check and decoded() take the cheaper Latin-1 path, which gives
    // the same result for bytes below 0x80.
    bool ascii = true;
};

// Steps through the line from m_at to m_end. The view need not end in a zero byte, so each read of
// a character is preceded by a bounds check. White space is skipped before a token, not after it.
class LineCursor {
public:
    explicit LineCursor(QByteArrayView line)
        : m_at(line.data())
        , m_end(line.data() + line.size())
    {
    }

    bool atEnd()
    {
        skipSpace();
        return m_at == m_end;
    }

    // The next character after white space, without taking it; 0 at the end.
    char peek()
    {
        skipSpace();
        return m_at < m_end ? *m_at : '\0';
    }

    void expect(char c)
    {
        // At the end of the line peek() gives 0, which matches none of the characters asked for,
        // so a line cut short is refused here as well.
        if (peek() != c)
            unsupported();
        ++m_at;
    }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    bool takeWord(const char* word)
    {
        skipSpace();
        const auto length = qsizetype(std::strlen(word));
        // On a mismatch only white space was consumed, so the caller can try another word. What
        // follows the word is not looked at: in "nullx" the x is refused by the next expect() or
        // atEnd().
        if (m_end - m_at < length || std::memcmp(m_at, word, size_t(length)) != 0)
            return false;
        m_at += length;
        return true;
    }

    // At an opening quote: the text up to the closing one, its escapes checked, not undone.
    RawText text()
    {
        expect('"');
        RawText raw;
        const char* start = m_at;
        while (true) {
            if (m_at == m_end)
                unsupported();
            const auto c = uchar(*m_at);
            if (c == '"')
                break;
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20)
                unsupported();
            // Bytes of longer characters are merely noted here; the whole text is validated once
            // after the loop. None of them can be mistaken for a quote or a backslash, which are
            // below 0x80.
            if (c >= 0x80) {
                raw.ascii = false;
                ++m_at;
            } else if (c == '\\') {
                raw.escaped = true;
                // Steps over the escaped character too, so that \" does not end the text.
                skipEscape();
            } else {
                ++m_at;
            }
        }
        raw.bytes = QByteArrayView(start, m_at - start);
        ++m_at;
        if (!raw.ascii && !raw.bytes.isValidUtf8())
            unsupported();
        return raw;
    }

    // A whole number of at most 15 digits, without fraction or exponent.
    qint64 integer()
    {
        skipSpace();
        const bool negative = m_at < m_end && *m_at == '-';
        if (negative)
            ++m_at;
        const char* digits = m_at;
        qint64 value = 0;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9') {
            value = value * 10 + (*m_at - '0');
            ++m_at;
            // The sixteenth digit is refused before the value can come near the range of qint64.
            // Fifteen digits also fit a double exactly, which read() relies on when it passes a
            // date on as a JSON number.
            if (m_at - digits > 15)
                unsupported();
        }
        const qsizetype count = m_at - digits;
        // No digits means a lone minus or a value of another type. A leading zero, as in 07, is
        // not valid JSON, while 0 alone is.
        if (count == 0 || (count > 1 && *digits == '0'))
            unsupported();
        // Even 12.0 is refused, although its value is whole.
        if (m_at < m_end && (*m_at == '.' || *m_at == 'e' || *m_at == 'E'))
            unsupported();
        return negative ? -value : value;
    }

    // Checks any value and steps over it.
    void skipValue(int depth = 0)
    {
        // The recursion goes one level deeper per container, so this bound also limits the stack
        // used. Callers already inside the message object start at 1.
        if (depth > maxDepth)
            unsupported();
        switch (peek()) {
        case '"':
            // Called for its checks; the text is dropped.
            text();
            return;
        case '{':
            ++m_at;
            if (take('}'))
                return;
            do {
                // After a comma another key is required, so a trailing comma as in {"a":1,} is
                // refused.
                text();
                expect(':');
                skipValue(depth + 1);
            } while (take(','));
            expect('}');
            return;
        case '[':
            ++m_at;
            if (take(']'))
                return;
            do {
                skipValue(depth + 1);
            } while (take(','));
            expect(']');
            return;
        case 't':
            if (!takeWord("true"))
                unsupported();
            return;
        case 'f':
            if (!takeWord("false"))
                unsupported();
            return;
        case 'n':
            if (!takeWord("null"))
                unsupported();
            return;
        default:
            // Takes the end of the line and stray characters as well: they give no digits and are
            // refused there.
            skipNumber();
            return;
        }
    }

private:
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    static bool isHex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    void skipEscape()
    {
        ++m_at; // the backslash
        if (m_at == m_end)
            unsupported();
        switch (*m_at) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++m_at;
            return;
        case 'u':
            // m_at is on the u, so five characters must remain: the u and four hex digits.
            // decoded() later reads those digits without a check of its own and depends on this
            // one.
            if (m_end - m_at < 5 || !isHex(m_at[1]) || !isHex(m_at[2]) || !isHex(m_at[3])
                || !isHex(m_at[4]))
                unsupported();
            m_at += 5;
            return;
        default:
            unsupported();
        }
    }

    // JSON's number grammar, strictly. Exponents, which may run out of range, and numbers of
    // hundreds of digits are the general reader's.
    void skipNumber()
    {
        const auto digits = [this] {
            const char* start = m_at;
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            return m_at - start;
        };
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        const char* first = m_at;
        const qsizetype count = digits();
        // Accepts 0, -0.5 and 10, but not 01 or a minus without digits.
        if (count == 0 || count > 300 || (count > 1 && *first == '0'))
            unsupported();
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            const qsizetype fraction = digits();
            if (fraction == 0 || fraction > 300)
                unsupported();
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E'))
            unsupported();
    }

    const char* m_at;
    const char* m_end;
};

int hexValue(char c)
{
    // Expects a character that isHex() accepted. Setting bit 0x20 turns a capital into a small
    // letter: 'A' (0x41) becomes 'a' (0x61) and gives 10.
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

void appendUtf8(QByteArray& out, char32_t code)
{
    // The lead byte tells the length and each further byte carries six bits: 0xE9 becomes C3 A9.
    // Halves of surrogate pairs must be joined before they get here.
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The text a checked raw value stands for. A \u escape of half a surrogate pair that has no
// other half is left to the general reader.
QString decoded(const RawText& raw)
{
    // Without escapes the bytes already are the text, so no buffer is needed.
    if (!raw.escaped)
        return raw.ascii ? QString::fromLatin1(raw.bytes) : QString::fromUtf8(raw.bytes);
    QByteArray out;
    out.reserve(raw.bytes.size());
    const char* at = raw.bytes.data();
    const char* const end = at + raw.bytes.size();
    const auto unit = [](const char* digits) {
        return char32_t((hexValue(digits[0]) << 12) | (hexValue(digits[1]) << 8)
            | (hexValue(digits[2]) << 4) | hexValue(digits[3]));
    };
    while (at < end) {
        const char* backslash = static_cast<const char*>(std::memchr(at, '\\', size_t(end - at)));
        if (!backslash) {
            out.append(at, end - at);
            break;
        }
        out.append(at, backslash - at);
        at = backslash + 1;
        switch (*at) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            char32_t code = unit(at + 1);
            // Moves from the u to the last hex digit; the ++at after the switch then leaves the
            // escape, as it does for the one-letter ones.
            at += 4;
            // A low half can only follow a high one, which would have consumed it below.
            if (code >= 0xDC00 && code <= 0xDFFF)
                unsupported();
            if (code >= 0xD800 && code <= 0xDBFF) {
                // With `at` on the last digit of the high half, the low half takes the next six
                // characters, hence seven counting this one.
                if (end - at < 7 || at[1] != '\\' || at[2] != 'u')
                    unsupported();
                const char32_t low = unit(at + 3);
                if (low < 0xDC00 || low > 0xDFFF)
                    unsupported();
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 6;
            }
            appendUtf8(out, code);
            break;
        }
        default: // '"', '\\' and '/' stand for themselves
            out += *at;
            break;
        }
        ++at;
    }
    return QString::fromUtf8(out);
}

// The line's keys that are kept, as they stand in it.
struct MessageFields {
    // One bit per key, so that `seen` can hold any combination of them.
    enum Key : unsigned {
        Name = 1,
        IsUser = 2,
        Mes = 4,
        SendDate = 8,
        SwipeId = 16,
        Swipes = 32,
        Extra = 64,
        Thinking = 128,
    };
    unsigned seen = 0;
    // The initial values here and below are what a key that is absent or null leaves behind.
    bool isUser = false;
    std::optional<RawText> mes;
    std::optional<RawText> sendDateText;
    std::optional<qint64> sendDateMs;
    qint64 swipeId = 0;
    QList<std::optional<RawText>> swipes; // none for a null element
    std::optional<RawText> thinking;

    void see(Key key)
    {
        // A null value counts as an occurrence too, because the key is marked before its value is
        // read.
        if (seen & key)
            unsupported(); // which of the two counts is the general reader's call
        seen |= key;
    }
};

// Walks an object, handing each key to `member` with the cursor at the key's value.
template <typename Member> void forEachMember(LineCursor& cursor, Member&& member)
{
    // `member` must consume exactly the value: the loop goes on at the comma or closing brace
    // behind it.
    cursor.expect('{');
    if (cursor.take('}'))
        return;
    do {
        const RawText key = cursor.text();
        cursor.expect(':');
        member(key);
    } while (cursor.take(','));
    cursor.expect('}');
}

void readExtra(LineCursor& cursor, MessageFields& fields)
{
    if (cursor.takeWord("null"))
        return;
    forEachMember(cursor, [&](const RawText& key) {
        if (key.escaped || key.bytes != "loomwell_thinking") {
            // Starts below the top level, as the cursor is already inside an object.
            cursor.skipValue(1);
            return;
        }
        fields.see(MessageFields::Thinking);
        if (cursor.peek() == '"')
            fields.thinking = cursor.text();
        else if (!cursor.takeWord("null"))
            unsupported();
    });
}

void readSwipes(LineCursor& cursor, MessageFields& fields)
{
    if (cursor.takeWord("null"))
        return;
    cursor.expect('[');
    if (cursor.take(']'))
        return;
    do {
        if (cursor.peek() == '"')
            fields.swipes.append(cursor.text());
        else if (cursor.takeWord("null"))
            fields.swipes.append(std::nullopt);
        else
            unsupported(); // numbers and flags are written out as the general reader does
    } while (cursor.take(','));
    cursor.expect(']');
}

void readValue(LineCursor& cursor, QByteArrayView key, MessageFields& fields)
{
    using F = MessageFields;
    // Takes a null here, so that the readers passed in need to handle only real values.
    const auto nullOr = [&cursor](auto&& read) {
        if (!cursor.takeWord("null"))
            read();
    };
    if (key == "mes") {
        fields.see(F::Mes);
        nullOr([&] { fields.mes = cursor.text(); });
    } else if (key == "is_user") {
        fields.see(F::IsUser);
        // A null flag counts as false; a number or a text does not pass as a flag.
        if (cursor.takeWord("true"))
            fields.isUser = true;
        else if (!cursor.takeWord("false") && !cursor.takeWord("null"))
            unsupported();
    } else if (key == "swipes") {
        fields.see(F::Swipes);
        readSwipes(cursor, fields);
    } else if (key == "swipe_id") {
        fields.see(F::SwipeId);
        nullOr([&] { fields.swipeId = cursor.integer(); });
    } else if (key == "send_date") {
        fields.see(F::SendDate);
        nullOr([&] {
            // One of the two date fields at most is set, since a repeated key is refused.
            if (cursor.peek() == '"')
                fields.sendDateText = cursor.text();
            else
                fields.sendDateMs = cursor.integer();
        });
    } else if (key == "name") {
        fields.see(F::Name);
        nullOr([&] {
            if (cursor.peek() != '"')
                unsupported();
            // The name is not kept, but its text must still be well formed for the line to be
            // accepted.
            cursor.text();
        });
    } else if (key == "extra") {
        fields.see(F::Extra);
        readExtra(cursor, fields);
    } else {
        cursor.skipValue(1);
    }
}

} // namespace

std::optional<ParsedMessage> MessageLineReader::read(QByteArrayView line, LocalTimeCache* times)
{
    MessageFields fields;
    try {
        LineCursor cursor(line);
        forEachMember(cursor, [&](const RawText& key) {
            // A key with escapes may still name a kept key: rare enough to leave.
            if (key.escaped)
                unsupported();
            readValue(cursor, key.bytes, fields);
        });
        // Nothing but white space may follow the object. Decoding starts after this check, so a
        // line refused while it is walked costs no string building.
        if (!cursor.atEnd())
            unsupported();

        ParsedMessage message { .isUser = fields.isUser, .swipeId = fields.swipeId };
        message.swipes.reserve(std::max<qsizetype>(fields.swipes.size(), 1));
        for (const std::optional<RawText>& swipe : std::as_const(fields.swipes))
            message.swipes.append(swipe ? decoded(*swipe) : QString());
        // The shown text always comes from the swipes: `mes` counts only without them.
        if (message.swipes.isEmpty())
            message.swipes.append(fields.mes ? decoded(*fields.mes) : QString());
        // The list holds at least one text by now, so the upper bound is not below 0. With three
        // swipes an id of 7 becomes 2, and -1 becomes 0.
        message.swipeId = std::clamp<qint64>(message.swipeId, 0, message.swipes.size() - 1);
        message.mes = message.swipes.at(message.swipeId);
        if (fields.thinking)
            message.thinking = decoded(*fields.thinking);
        if (fields.sendDateMs) {
            message.sendDate = ChatJsonlParser::parseDate(QJsonValue(double(*fields.sendDateMs)));
        } else if (fields.sendDateText) {
            message.sendDate = ChatJsonlParser::parseDate(decoded(*fields.sendDateText), times);
        }
        return message;
    } catch (const Unsupported&) {
        // Only the reader's own refusal is turned into an empty answer; other exceptions reach the
        // caller.
        return std::nullopt;
    }
}
