#pragma once

#include <QJsonObject>
#include <QString>

// The human part of an error body the provider sent, in its usual shapes.
namespace ErrorBody {

// {"error": {"message": ...}} gives that message (or "Unknown error" without one);
// {"error": "text"} gives the text; otherwise the body's own "message", or "Unknown error".
QString message(const QJsonObject& body);

} // namespace ErrorBody
