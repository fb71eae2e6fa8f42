/*
 * Turns chat text into records in two steps: ChatJsonlReader's constructor splits the bytes into
 * views of the non-blank lines and parses the metadata, then readMessages parses the other lines
 * in order and hands on each result. A message line goes to MessageLineReader first and, when that
 * gives nothing, through a whole JSON document whose keys are checked for their kinds before a
 * value is taken. A bad line surfaces as an exception inside its own parse method, which logs it
 * and returns nothing, so one line cannot stop the rest. The views point into the caller's bytes,
 * which must stay unchanged until the last message is read.
 */
#include "chatjsonlparser.h"

#include "core/errors/chatimportexception.h"
#include "core/extensions/localtimecache.h"
#include "core/utils/logger.h"
#include "core/utils/orderedjson.h"
#include "messagelinereader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

const Logger logger("ChatJsonlParser");

// `Date` is a text, or an integer of milliseconds since the epoch as older chat files wrote it.
enum class Kind { Text, Flag, Integer, Object, Array, Date };

// JSON has one number type, so 3.0 counts as an integer and 2.5 does not. The bound lies just
// below 2^53, up to which a double holds whole numbers exactly, so callers may cast an accepted
// value to qint64 without loss or overflow.
bool isInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15;
}

bool hasKind(const QJsonValue& value, Kind kind)
{
    // Null and absent pass for every kind, so a caller still needs a default for each key after
    // the check.
    if (value.isNull() || value.isUndefined())
        return true;
    switch (kind) {
    case Kind::Text:
        return value.isString();
    case Kind::Flag:
        return value.isBool();
    case Kind::Integer:
        return isInteger(value);
    case Kind::Object:
        return value.isObject();
    case Kind::Array:
        return value.isArray();
    case Kind::Date:
        return value.isString() || isInteger(value);
    }
    return false;
}

// Every listed key is absent, null or of its kind; throws naming the first that is not.
void checkKinds(const QJsonObject& object, std::initializer_list<std::pair<const char*, Kind>> keys)
{
    for (const auto& [key, kind] : keys) {
        // An absent key reads as undefined, which hasKind accepts, so it needs no test here. Keys
        // that are not listed are ignored.
        if (!hasKind(object.value(QLatin1String(key)), kind))
            throw std::invalid_argument(std::string("wrong type of ") + key);
    }
}

// Keeps "absent or null" apart from an empty string: "" comes back as a value, and only a
// non-string gives nothing.
std::optional<QString> text(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// `line` is UTF-8; it is parsed where it lies, without a copy.
QJsonObject decodeObject(QByteArrayView line)
{
    QJsonParseError error {};
    // The raw view need only live through this call, because the parsed document holds its own
    // data.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::invalid_argument(error.errorString().toStdString());
    // An array such as [1] is valid JSON and passes the error test above, but it has no keys to
    // read.
    if (!document.isObject())
        throw std::invalid_argument("not a JSON object");
    return document.object();
}

// Throws instead of returning a partial summary: one key of the wrong kind, such as "enabled":
// "yes", rejects all of it. The caller catches this and keeps the rest of the metadata.
ParsedSummaryData parseSummary(const QJsonValue& value)
{
    if (!value.isObject())
        throw std::invalid_argument("not an object");
    const QJsonObject summary = value.toObject();
    checkKinds(summary,
        { { "version", Kind::Integer }, { "content", Kind::Text }, { "enabled", Kind::Flag },
            { "last_summarized_sort_order", Kind::Integer },
            { "summarized_message_count", Kind::Integer }, { "last_summarized_at", Kind::Text } });
    const QJsonValue sortOrder = summary.value(QLatin1String("last_summarized_sort_order"));
    const QJsonValue count = summary.value(QLatin1String("summarized_message_count"));
    // A missing sort order stays empty, so it can be told from a real 0, whereas a missing count
    // simply becomes 0.
    return ParsedSummaryData {
        .content = text(summary.value(QLatin1String("content"))).value_or(QString()),
        .enabled = summary.value(QLatin1String("enabled")).toBool(false),
        .lastSummarizedSortOrder
        = isInteger(sortOrder) ? std::optional<qint64>(qint64(sortOrder.toDouble())) : std::nullopt,
        .summarizedMessageCount = isInteger(count) ? qint64(count.toDouble()) : 0,
        .lastSummarizedAt = ChatJsonlParser::parseDate(
            text(summary.value(QLatin1String("last_summarized_at"))).value_or(QString())),
    };
}

// Whether the line holds nothing but white space (as QString::trimmed sees it).
bool isBlank(QByteArrayView line)
{
    // The first byte that is not white space decides, so an ordinary line is settled at its
    // opening brace. The range from tab to carriage return also makes the lone "\r" of an empty
    // line in a CRLF file blank.
    for (const char c : line) {
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        // Beyond ASCII, Unicode's spaces count too; such lines are rare enough to decode.
        return uchar(c) >= 0x80 && QString::fromUtf8(line).trimmed().isEmpty();
    }
    return true;
}

// Reads "yyyy-MM-ddTHH:mm:ss.zzz", the form every message of a file written by this program or
// SillyTavern carries, without the regular expression of the general path. The date and time
// may still be invalid; nothing for any other form.
std::optional<std::pair<QDate, QTime>> readOwnForm(const QString& text)
{
    static constexpr char pattern[] = "dddd-dd-ddTdd:dd:dd.ddd";
    // sizeof counts the closing zero, hence the minus one: 23 characters. A text with a trailing
    // "Z" has 24 and is left to the general path.
    if (text.size() != qsizetype(sizeof pattern - 1))
        return std::nullopt;
    // Must start at zero, since each digit is added to ten times what its field already holds.
    int fields[7] = {};
    int field = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Each separator closes a field. The pattern has six of them, so the index ends at 6, the
        // last of the seven fields; "2024-03-05T" fills the first three with 2024, 3 and 5.
        if (pattern[i] != 'd') {
            if (c != char16_t(pattern[i]))
                return std::nullopt;
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            fields[field] = fields[field] * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    return std::pair { QDate(fields[0], fields[1], fields[2]),
        QTime(fields[3], fields[4], fields[5], fields[6]) };
}

// Reads the form older chat files show and store for a message, "June 19, 2023 2:20pm": an
// English month name, the day, a comma, the year, then the hour on a 12-hour clock with its
// minutes and "am" or "pm". The date and time may still be invalid; nothing for any other form.
std::optional<std::pair<QDate, QTime>> readDisplayForm(QStringView text)
{
    static constexpr std::array<QLatin1StringView, 12> months { QLatin1StringView("january"),
        QLatin1StringView("february"), QLatin1StringView("march"), QLatin1StringView("april"),
        QLatin1StringView("may"), QLatin1StringView("june"), QLatin1StringView("july"),
        QLatin1StringView("august"), QLatin1StringView("september"), QLatin1StringView("october"),
        QLatin1StringView("november"), QLatin1StringView("december") };
    // The cursor shared by the helpers below. It moves only over text that has been accepted and
    // never passes the end, which keeps sliced(at) valid.
    qsizetype at = 0;
    // Tells whether a space was there: steps that require a gap test the result, the others ignore
    // it.
    const auto skipSpaces = [&text, &at] {
        const qsizetype start = at;
        while (at < text.size() && text.at(at) == u' ')
            ++at;
        return at > start;
    };
    // Up to `most` digits, at least one.
    const auto number = [&text, &at](int most) -> std::optional<int> {
        // Cannot overflow, as callers ask for four digits at most.
        int value = 0;
        const qsizetype start = at;
        while (
            at < text.size() && at - start < most && text.at(at) >= u'0' && text.at(at) <= u'9') {
            value = value * 10 + (text.at(at).unicode() - u'0');
            ++at;
        }
        return at > start ? std::optional<int>(value) : std::nullopt;
    };
    // Leaves the cursor alone on a mismatch, so several words can be tried in turn at the same
    // place, as the month search and the "pm" or "am" test do.
    const auto literal = [&text, &at](QLatin1StringView word) {
        if (!text.sliced(at).startsWith(word, Qt::CaseInsensitive))
            return false;
        at += word.size();
        return true;
    };

    int month = 0;
    // Ends with the zero-based month and the cursor behind its name, or with 12 when no name fits.
    // No name is the start of another, so their order does not affect the match.
    while (month < 12 && !literal(months.at(month)))
        ++month;
    if (month == 12 || !skipSpaces())
        return std::nullopt;
    const std::optional<int> day = number(2);
    // The comma also catches a day that is too long: "119," reads as 11 and then fails on the 9.
    if (!day || !literal(QLatin1StringView(",")))
        return std::nullopt;
    skipSpaces();
    const qsizetype yearStart = at;
    const std::optional<int> year = number(4);
    // number(4) accepts fewer digits, so the distance moved is what enforces a four-digit year.
    // The minutes are checked in the same way.
    if (!year || at - yearStart != 4 || !skipSpaces())
        return std::nullopt;
    const std::optional<int> hour = number(2);
    // Hours outside 1 to 12 are refused here because the modulo further down would hide them,
    // turning "14:20pm" into 14:20.
    if (!hour || *hour < 1 || *hour > 12 || !literal(QLatin1StringView(":")))
        return std::nullopt;
    const qsizetype minuteStart = at;
    const std::optional<int> minute = number(2);
    if (!minute || at - minuteStart != 2)
        return std::nullopt;
    skipSpaces();
    const bool pm = literal(QLatin1StringView("pm"));
    if (!pm && !literal(QLatin1StringView("am")))
        return std::nullopt;
    // The whole text must be used up; anything after "am" or "pm" makes it another form.
    if (at != text.size())
        return std::nullopt;
    // 12am is the first hour of the day, 12pm the first of the afternoon.
    const int hour24 = (*hour % 12) + (pm ? 12 : 0);
    // The month index becomes a calendar month here: "June 19, 2023 2:20pm" has index 5 and hour
    // 2, giving 2023-06-19 at 14:20.
    return std::pair { QDate(*year, month + 1, *day), QTime(hour24, *minute) };
}

} // namespace

ChatParseResult ChatJsonlParser::parseJsonl(const QString& text)
{
    // The temporary UTF-8 array lives until the full expression ends, so the reader's views stay
    // valid throughout the inner call.
    return parseJsonl(QByteArrayView(text.toUtf8()));
}

ChatParseResult ChatJsonlParser::parseJsonl(QByteArrayView utf8)
{
    ChatJsonlReader reader(utf8);
    ChatParseResult result { .metadata = reader.metadata() };
    // An upper bound, since malformed lines are counted but add no message.
    result.messages.reserve(reader.messageLineCount());
    reader.readMessages(
        [&result](ParsedMessage&& message) { result.messages.append(std::move(message)); });
    return result;
}

ChatJsonlReader::ChatJsonlReader(QByteArrayView utf8)
{
    // Views into the text, which outlives the reader: no line is copied.
    for (qsizetype start = 0; start <= utf8.size();) {
        // The loop also runs when start equals the size, so a last line without a line feed and an
        // empty text need no special case. After a final line feed this yields one empty line,
        // which isBlank drops.
        qsizetype end = utf8.indexOf('\n', start);
        if (end < 0)
            end = utf8.size();
        const QByteArrayView line = utf8.sliced(start, end - start);
        if (!isBlank(line))
            m_lines.append(line);
        start = end + 1;
    }
    if (m_lines.isEmpty())
        throw ChatImportException(QStringLiteral("The file is empty"));
    // The first line that is not blank is taken as the metadata, even when blank lines come before
    // it.
    std::optional<ChatMetadata> metadata = ChatJsonlParser::parseMetadataLine(m_lines.first());
    if (!metadata) {
        throw ChatImportException(
            QStringLiteral("Could not read chat metadata (line 1 is not valid JSON)"));
    }
    // Tested after the metadata, so a single unreadable line is reported as bad metadata and not
    // as a file without messages.
    if (m_lines.size() == 1)
        throw ChatImportException(QStringLiteral("No messages found in file"));
    m_metadata = std::move(*metadata);
}

qsizetype ChatJsonlReader::readMessages(const std::function<void(ParsedMessage&&)>& take)
{
    qsizetype read = 0;
    LocalTimeCache times;
    for (qsizetype i = 1; i < m_lines.size(); ++i) {
        if (std::optional<ParsedMessage> message
            = ChatJsonlParser::parseMessageLine(m_lines.at(i), &times)) {
            ++read;
            // Messages are handed over at once, so a caller may have received some before a later
            // line proves malformed. The exception below can only come when `take` was never
            // called.
            take(std::move(*message));
        } else {
            logger.warning(QStringLiteral("Skipping malformed message line %1").arg(i + 1));
        }
    }
    if (read == 0)
        throw ChatImportException(QStringLiteral("No valid messages found in file"));
    return read;
}

std::optional<ChatMetadata> ChatJsonlParser::parseMetadataLine(const QString& line)
{
    return parseMetadataLine(QByteArrayView(line.toUtf8()));
}

std::optional<ChatMetadata> ChatJsonlParser::parseMetadataLine(QByteArrayView line)
{
    try {
        const QJsonObject root = decodeObject(line);
        checkKinds(root,
            { { "character_name", Kind::Text }, { "user_name", Kind::Text },
                { "create_date", Kind::Date }, { "chat_metadata", Kind::Object } });
        // An absent or null chat_metadata gives an empty object, so the checks and reads that
        // follow need no special case.
        const QJsonObject chatMetadata = root.value(QLatin1String("chat_metadata")).toObject();
        checkKinds(chatMetadata, { { "title", Kind::Text } });

        ChatMetadata metadata {
            .characterName
            = text(root.value(QLatin1String("character_name"))).value_or(QStringLiteral("Unknown")),
            .createDate = parseDate(root.value(QLatin1String("create_date"))),
            .title = text(chatMetadata.value(QLatin1String("title"))),
        };
        const QJsonValue summary = chatMetadata.value(QLatin1String("loomwell_summary"));
        // An absent summary is normal and skips the block, which keeps the warning for summaries
        // that are present but malformed.
        if (!summary.isNull() && !summary.isUndefined()) {
            // The inner try confines a bad summary to itself; without it, the outer handler would
            // discard the metadata and the import would fail.
            try {
                metadata.summary = parseSummary(summary);
            } catch (const std::exception& error) {
                logger.warning(QStringLiteral("Ignoring malformed loomwell_summary: ")
                    + QString::fromUtf8(error.what()));
            }
        }
        return metadata;
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to parse metadata line"), error);
        return std::nullopt;
    }
}

std::optional<ParsedMessage> ChatJsonlParser::parseMessageLine(
    const QString& line, LocalTimeCache* times)
{
    return parseMessageLine(QByteArrayView(line.toUtf8()), times);
}

std::optional<ParsedMessage> ChatJsonlParser::parseMessageLine(
    QByteArrayView line, LocalTimeCache* times)
{
    // Nothing from this reader does not mean a bad line, only that the general path must decide.
    if (std::optional<ParsedMessage> message = MessageLineReader::read(line, times))
        return message;
    return parseMessageLineGenerally(line, times);
}

std::optional<ParsedMessage> ChatJsonlParser::parseMessageLineGenerally(
    QByteArrayView line, LocalTimeCache* times)
{
    try {
        const QJsonObject root = decodeObject(line);
        checkKinds(root,
            { { "name", Kind::Text }, { "is_user", Kind::Flag }, { "mes", Kind::Text },
                { "send_date", Kind::Date }, { "swipe_id", Kind::Integer },
                { "swipes", Kind::Array }, { "extra", Kind::Object } });
        const QJsonObject extra = root.value(QLatin1String("extra")).toObject();
        checkKinds(extra, { { "loomwell_thinking", Kind::Text } });

        ParsedMessage message {
            .isUser = root.value(QLatin1String("is_user")).toBool(false),
            .mes = text(root.value(QLatin1String("mes"))).value_or(QString()),
            .sendDate = parseDate(root.value(QLatin1String("send_date")), times),
            .thinking = text(extra.value(QLatin1String("loomwell_thinking"))),
        };
        const QJsonValue swipeId = root.value(QLatin1String("swipe_id"));
        message.swipeId = isInteger(swipeId) ? qint64(swipeId.toDouble()) : 0;
        // Every element adds exactly one entry, whatever its kind, because swipe_id is a position:
        // ["a", null, 5] must stay three swipes long.
        for (const QJsonValue& swipe : root.value(QLatin1String("swipes")).toArray()) {
            if (swipe.isString())
                message.swipes.append(swipe.toString());
            else if (swipe.isNull())
                message.swipes.append(QString());
            else
                message.swipes.append(OrderedJson::text(swipe));
        }
        // Guarantees one swipe, without which the clamp below would have an upper bound of -1 and
        // `at` no element to return.
        if (message.swipes.isEmpty())
            message.swipes.append(message.mes);
        // An index out of range moves to the nearest swipe: with three swipes, 7 becomes 2 and -1
        // becomes 0.
        message.swipeId = std::clamp<qint64>(message.swipeId, 0, message.swipes.size() - 1);
        // The shown text always comes from the swipes, whatever `mes` says.
        message.mes = message.swipes.at(message.swipeId);
        return message;
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to parse message line"), error);
        return std::nullopt;
    }
}

std::optional<QDateTime> ChatJsonlParser::parseDate(const QJsonValue& value, LocalTimeCache* times)
{
    // Milliseconds since the epoch already name an instant, so no local conversion and no cache is
    // involved.
    if (isInteger(value))
        return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC);
    return parseDate(text(value).value_or(QString()), times);
}

std::optional<QDateTime> ChatJsonlParser::parseDate(const QString& text, LocalTimeCache* times)
{
    const auto local = [times](QDate date, QTime time) {
        return times ? times->fromLocal(date, time) : QDateTime(date, time, Qt::LocalTime);
    };
    // Also protects the look at the first character further down, which needs a non-empty text.
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<std::pair<QDate, QTime>> own = readOwnForm(text)) {
        if (own->first.isValid() && own->second.isValid())
            return local(own->first, own->second);
        // A text of this shape with an impossible date, such as February 30, ends here, since no
        // later form could accept it.
        return std::nullopt;
    }
    // A text in the display form can hold neither of the forms below.
    if (text.front().isLetter()) {
        const std::optional<std::pair<QDate, QTime>> shown = readDisplayForm(text);
        if (shown && shown->first.isValid() && shown->second.isValid())
            return local(shown->first, shown->second);
        // A display form with an invalid date stops here. Other texts that begin with a letter go
        // on, as they may hold a short date further in.
        if (shown)
            return std::nullopt;
    }

    // Extended or basic ISO-8601: date, optional time with fraction, optional zone.
    static const QRegularExpression iso(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch()) {
        // In the basic form the year pattern first takes too many digits, then gives them back
        // until month and day fit: "20240305" splits into 2024, 03 and 05.
        const QDate date(
            match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QString fraction = match.captured(7);
        // Padding makes the digits a decimal fraction: "5" becomes "500", or 500 ms. Digits after
        // the third are cut off, not rounded.
        const int milliseconds
            = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
        // Parts left out are captured as empty text, which toInt reads as 0, so a date alone means
        // midnight.
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
            match.captured(6).toInt(), milliseconds);
        if (date.isValid() && time.isValid()) {
            // Group 8 is the whole zone and group 9 only the sign of an offset: both empty means
            // local time, and a zone without a sign is "Z".
            if (match.captured(8).isEmpty())
                return local(date, time);
            QDateTime utc(date, time, Qt::UTC);
            if (!match.captured(9).isEmpty()) {
                const int offset = (match.captured(10).toInt() * 60 + match.captured(11).toInt())
                    * 60 * (match.captured(9) == QLatin1String("-") ? -1 : 1);
                // An offset says how far local time is ahead of UTC, so it is subtracted:
                // 14:30+02:30 gives 9000 seconds and becomes 12:00 UTC.
                utc = utc.addSecs(-offset);
            }
            return utc;
        }
    }

    static const QRegularExpression shortDate(
        QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})@(\\d{2})h(\\d{2})m"));
    // This pattern has no anchors, so the date may stand inside a longer text such as a chat's
    // name.
    const QRegularExpressionMatch found = shortDate.match(text);
    if (found.hasMatch()) {
        const QDate date(
            found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt());
        const QTime time(found.captured(4).toInt(), found.captured(5).toInt());
        if (date.isValid() && time.isValid())
            return local(date, time);
    }
    return std::nullopt;
}
