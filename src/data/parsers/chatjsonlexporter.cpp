#include "chatjsonlexporter.h"

#include "core/extensions/datetimex.h"
#include "core/extensions/localtimecache.h"
#include "core/utils/orderedjson.h"

#include <QJsonValue>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

using Members = QList<std::pair<QString, QString>>;

// Appends text that needs no escape as UTF-8, straight into `out`.
void appendUtf8(QByteArray& out, QStringView text)
{
    if (text.isEmpty())
        return;
    // Stateless: every run handed over is whole, surrogate pairs included.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype at = out.size();
    out.resize(at + encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(out.data() + at, text);
    out.truncate(end - out.constData());
}

// Appends a JSON string literal in UTF-8. Written by hand, and runs of characters that need no
// escape are encoded in one piece: a chat of ten thousand messages is mostly such runs.
void appendJson(QByteArray& out, QStringView value)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const qsizetype size = value.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = value.at(i).unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size
            && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        appendUtf8(out, value.mid(run, i - run));
        run = i + 1;
        switch (c) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        // Control characters and unpaired surrogate halves as escapes, so nothing is lost on
        // the way through UTF-8.
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(c >> shift) & 0xF];
    }
    appendUtf8(out, value.mid(run));
    out += '"';
}

// The first position from `from` on whose byte a JSON string must escape (below 0x20, '"' or
// '\\'), or `size`. Eight bytes at a time: message texts are long runs that need no escape.
qsizetype plainRunEnd(const char* data, qsizetype from, qsizetype size)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](quint64 word) { return (word - ones) & ~word & highs; };
    qsizetype i = from;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        // A byte below 0x20 (bytes from 0x80 on are excluded by ~word), or equal to one of the
        // two characters. Any hit, even a false one from a borrow, sends the word to the check
        // byte by byte below.
        const quint64 hits = ((word - 0x20 * ones) & ~word & highs)
            | hasZeroByte(word ^ ('"' * ones)) | hasZeroByte(word ^ ('\\' * ones));
        if (hits)
            break;
    }
    return i;
}

// The same for UTF-8, escaped byte by byte: in valid UTF-8 every byte below 0x80 is the
// character itself, so only those need a look.
void appendJson(QByteArray& out, QByteArrayView utf8)
{
    // QString::fromUtf8 replaces what is not UTF-8 and drops a leading byte order mark; such
    // text goes that way, so the file stays what it was when the texts were read as QString.
    if (utf8.startsWith("\xEF\xBB\xBF") || !utf8.isValidUtf8()) {
        const QString text = QString::fromUtf8(utf8);
        appendJson(out, QStringView(text));
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const qsizetype size = utf8.size();
    const char* data = utf8.data();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        i = plainRunEnd(data, i, size);
        if (i == size)
            break;
        const auto c = uchar(data[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(data + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
    out.append(data + run, size - run);
    out += '"';
}

void appendText(QByteArray& out, const ExportText& text)
{
    if (text.isUtf8())
        appendJson(out, QByteArrayView(text.utf8()));
    else
        appendJson(out, QStringView(text.text()));
}

QString json(const QString& value)
{
    QByteArray out;
    out.reserve(value.size() + 8);
    appendJson(out, value);
    return QString::fromUtf8(out);
}

QString json(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString json(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString ChatJsonlExporter::exportToJsonl(const ChatExportData& data)
{
    return QString::fromUtf8(exportToUtf8(data));
}

QByteArray ChatJsonlExporter::exportToUtf8(const ChatExportData& data)
{
    // One buffer for the whole file, sized for it up front (for text that is mostly ASCII),
    // with room for the longest text's worst case so its encoding never outgrows the buffer.
    qsizetype size = 0;
    qsizetype longest = 0;
    // UTF-8 texts are appended as they are and need no such room.
    const auto utf16Size = [](const ExportText& text) { return text.isUtf8() ? 0 : text.size(); };
    for (const MessageExportData& message : data.messages) {
        size += lineSize(message);
        longest = std::max(longest, utf16Size(message.mes));
        for (const ExportText& swipe : message.swipes)
            longest = std::max(longest, utf16Size(swipe));
        if (message.thinking)
            longest = std::max(longest, utf16Size(*message.thinking));
    }
    QByteArray out = buildMetadataLine(data).toUtf8();
    out.reserve(out.size() + size + 3 * longest);
    LocalTimeCache times;
    for (const MessageExportData& message : data.messages) {
        out += '\n';
        appendMessageLine(out, message, &times);
    }
    return out;
}

QString ChatJsonlExporter::buildMetadataLine(const ChatExportData& data)
{
    Members chatMetadata { { QStringLiteral("title"), json(data.title) },
        { QStringLiteral("source"), json(QStringLiteral("Loomwell v") + data.appVersion) } };
    if (data.summary) {
        const SummaryExportData& summary = *data.summary;
        const QString null = QStringLiteral("null");
        chatMetadata.append({ QStringLiteral("loomwell_summary"),
            OrderedJson::object({ { QStringLiteral("version"), json(qint64(1)) },
                { QStringLiteral("content"), json(summary.content) },
                { QStringLiteral("enabled"), json(summary.enabled) },
                { QStringLiteral("last_summarized_sort_order"),
                    summary.lastSummarizedSortOrder ? json(*summary.lastSummarizedSortOrder)
                                                    : null },
                { QStringLiteral("summarized_message_count"),
                    json(summary.summarizedMessageCount) },
                { QStringLiteral("last_summarized_at"),
                    summary.lastSummarizedAt ? json(toIsoDate(*summary.lastSummarizedAt))
                                             : null } }) });
    }
    return OrderedJson::object({ { QStringLiteral("user_name"), json(data.userName) },
        { QStringLiteral("character_name"), json(data.characterName) },
        { QStringLiteral("create_date"), json(toStDate(data.createDate)) },
        { QStringLiteral("chat_metadata"), OrderedJson::object(chatMetadata) } });
}

QString ChatJsonlExporter::buildMessageLine(const MessageExportData& message, LocalTimeCache* times)
{
    QByteArray line;
    line.reserve(lineSize(message));
    appendMessageLine(line, message, times);
    return QString::fromUtf8(line);
}

qsizetype ChatJsonlExporter::lineSize(const MessageExportData& message)
{
    // The keys, the date and a few escapes.
    qsizetype size = 160 + message.name.size() + message.mes.size();
    for (const ExportText& swipe : message.swipes)
        size += swipe.size() + 3;
    if (message.thinking)
        size += message.thinking->size();
    return size;
}

void ChatJsonlExporter::appendMessageLine(
    QByteArray& out, const MessageExportData& message, LocalTimeCache* times)
{
    out += "{\"name\":";
    appendJson(out, message.name);
    out += message.isUser ? ",\"is_user\":true" : ",\"is_user\":false";
    out += ",\"mes\":";
    appendText(out, message.mes);
    out += ",\"send_date\":\"";
    DateTimeX::appendIsoMilliseconds(
        out, times ? times->toLocal(message.sendDate) : message.sendDate.toLocalTime());
    out += "\",\"swipe_id\":";
    out += QByteArray::number(message.swipeId);
    out += ",\"swipes\":[";
    for (qsizetype i = 0; i < message.swipes.size(); ++i) {
        if (i > 0)
            out += ',';
        appendText(out, message.swipes.at(i));
    }
    out += ']';
    if (message.thinking) {
        out += ",\"extra\":{\"loomwell_thinking\":";
        appendText(out, *message.thinking);
        out += '}';
    }
    out += '}';
}

QString ChatJsonlExporter::toStDate(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    return QStringLiteral("%1-%2-%3@%4h%5m")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString ChatJsonlExporter::toIsoDate(const QDateTime& time, LocalTimeCache* times)
{
    const QDateTime local = times ? times->toLocal(time) : time.toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
