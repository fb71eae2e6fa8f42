#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Compact JSON text with object keys in the order given. QJsonObject sorts its keys, which is
// fine for reading but not for the stored and exported forms whose key order is part of the
// format.
namespace OrderedJson {

// The compact JSON text of one value.
QString text(const QJsonValue& value);
// An object from (key, JSON text) pairs, in order.
QString object(const QList<std::pair<QString, QString>>& members);
// An array from JSON texts.
QString array(const QStringList& items);

} // namespace OrderedJson
