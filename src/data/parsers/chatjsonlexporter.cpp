#include "chatjsonlexporter.h"

#include "core/utils/orderedjson.h"

#include <QJsonValue>

namespace {

using Members = QList<std::pair<QString, QString>>;

QString json(const QString& value)
{
    return OrderedJson::text(QJsonValue(value));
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
    for (const MessageExportData& message : data.messages)
        lines.append(buildMessageLine(message));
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

QString ChatJsonlExporter::buildMessageLine(const MessageExportData& message)
{
    QStringList swipes;
    swipes.reserve(message.swipes.size());
    for (const QString& swipe : message.swipes)
        swipes.append(json(swipe));
    Members members { { QStringLiteral("name"), json(message.name) },
        { QStringLiteral("is_user"), json(message.isUser) },
        { QStringLiteral("mes"), json(message.mes) },
        { QStringLiteral("send_date"), json(toIsoDate(message.sendDate)) },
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

QString ChatJsonlExporter::toIsoDate(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
