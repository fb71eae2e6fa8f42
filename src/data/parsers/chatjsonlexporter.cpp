#include "chatjsonlexporter.h"

#include "core/extensions/localtimecache.h"
#include "core/utils/orderedjson.h"

#include <QJsonValue>

namespace {

using Members = QList<std::pair<QString, QString>>;

// Appends a JSON string literal. Written by hand, and runs of characters that need no escape
// are copied in one piece: a chat of ten thousand messages is mostly such runs.
void appendJson(QString& out, QStringView value)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('"');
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
        out += value.mid(run, i - run);
        run = i + 1;
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // Control characters and unpaired surrogate halves as escapes, so nothing is lost on
        // the way through UTF-8.
        out += QLatin1String("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QLatin1Char(hex[(c >> shift) & 0xF]);
    }
    out += value.mid(run);
    out += QLatin1Char('"');
}

QString json(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    appendJson(out, value);
    return out;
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
    // One buffer for the whole file, sized for it up front.
    qsizetype size = 0;
    for (const MessageExportData& message : data.messages)
        size += lineSize(message);
    QString out = buildMetadataLine(data);
    out.reserve(out.size() + size);
    LocalTimeCache times;
    for (const MessageExportData& message : data.messages) {
        out += QLatin1Char('\n');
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
    QString line;
    line.reserve(lineSize(message));
    appendMessageLine(line, message, times);
    return line;
}

qsizetype ChatJsonlExporter::lineSize(const MessageExportData& message)
{
    // The keys, the date and a few escapes.
    qsizetype size = 160 + message.name.size() + message.mes.size();
    for (const QString& swipe : message.swipes)
        size += swipe.size() + 3;
    if (message.thinking)
        size += message.thinking->size();
    return size;
}

void ChatJsonlExporter::appendMessageLine(
    QString& out, const MessageExportData& message, LocalTimeCache* times)
{
    out += QLatin1String("{\"name\":");
    appendJson(out, message.name);
    out += QLatin1String(",\"is_user\":");
    out += json(message.isUser);
    out += QLatin1String(",\"mes\":");
    appendJson(out, message.mes);
    out += QLatin1String(",\"send_date\":");
    appendJson(out, toIsoDate(message.sendDate, times));
    out += QLatin1String(",\"swipe_id\":");
    out += json(message.swipeId);
    out += QLatin1String(",\"swipes\":[");
    for (qsizetype i = 0; i < message.swipes.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendJson(out, message.swipes.at(i));
    }
    out += QLatin1Char(']');
    if (message.thinking) {
        out += QLatin1String(",\"extra\":{\"loomwell_thinking\":");
        appendJson(out, *message.thinking);
        out += QLatin1Char('}');
    }
    out += QLatin1Char('}');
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
