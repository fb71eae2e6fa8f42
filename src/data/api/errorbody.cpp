/*
 * Picks one readable string out of an error body: the nested object's message first, then a plain
 * string, then the top-level message.
 */
#include "errorbody.h"

namespace ErrorBody {

namespace {

// Numbers are formatted, 429 as "429"; booleans, arrays and objects give the fallback.
QString textOr(const QJsonValue& value, const QString& fallback)
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (value.isString())
        return value.toString();
    // A number or other value is shown as its JSON text.
    return value.isDouble() ? QString::number(value.toDouble()) : fallback;
}

} // namespace

QString message(const QJsonObject& body)
{
    const QString unknown = QStringLiteral("Unknown error");
    const QJsonValue error = body.value(QLatin1StringView("error"));
    if (error.isObject())
        return textOr(error.toObject().value(QLatin1StringView("message")), unknown);
    if (error.isString())
        return error.toString();
    return textOr(body.value(QLatin1StringView("message")), unknown);
}

} // namespace ErrorBody
