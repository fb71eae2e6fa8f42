#include "orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace OrderedJson {

QString text(const QJsonValue& value)
{
    // QJsonDocument only writes arrays and objects: wrap the value and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString object(const QList<std::pair<QString, QString>>& members)
{
    QStringList parts;
    parts.reserve(members.size());
    for (const auto& [key, json] : members)
        parts << text(key) + QLatin1Char(':') + json;
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString array(const QStringList& items)
{
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace OrderedJson
