#include "chatjsonlexporter.h"

#include "core/extensions/localtimecache.h"
#include "core/utils/orderedjson.h"

#include <QJsonValue>

namespace {

using Members = QList<std::pair<QString, QString>>;

// A JSON string literal. Written by hand: going through QJsonDocument for every text of a chat
// of ten thousand messages costs most of an export.
QString json(const QString& value)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(value.size() + 8);
    out += QLatin1Char('"');
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = value.at(i).unicode();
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
        const bool pairedHigh = QChar::isHighSurrogate(c) && i + 1 < size
            && QChar::isLowSurrogate(value.at(i + 1).unicode());
        if (pairedHigh) {
            out += value.at(i);
            out += value.at(++i);
        } else if (c < 0x20 || QChar::isSurrogate(c)) {
            // Control characters and unpaired surrogate halves as escapes, so nothing is lost
            // on the way through UTF-8.
            out += QLatin1String("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(hex[(c >> shift) & 0xF]);
        } else {
            out += QChar(c);
        }
    }
    out += QLatin1Char('"');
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
    QStringList lines;
    lines.reserve(data.messages.size() + 1);
    lines.append(buildMetadataLine(data));
    LocalTimeCache times;
    for (const MessageExportData& message : data.messages)
        lines.append(buildMessageLine(message, &times));
    return lines.join(QLatin1Char('\n'));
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
    QStringList swipes;
    swipes.reserve(message.swipes.size());
    for (const QString& swipe : message.swipes)
        swipes.append(json(swipe));
    Members members { { QStringLiteral("name"), json(message.name) },
        { QStringLiteral("is_user"), json(message.isUser) },
        { QStringLiteral("mes"), json(message.mes) },
        { QStringLiteral("send_date"), json(toIsoDate(message.sendDate, times)) },
        { QStringLiteral("swipe_id"), json(message.swipeId) },
        { QStringLiteral("swipes"), OrderedJson::array(swipes) } };
    if (message.thinking) {
        members.append({ QStringLiteral("extra"),
            OrderedJson::object(
                { { QStringLiteral("loomwell_thinking"), json(*message.thinking) } }) });
    }
    return OrderedJson::object(members);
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
