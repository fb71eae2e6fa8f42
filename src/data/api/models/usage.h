#pragma once

#include <QJsonObject>

// Token counts the provider reports with a complete response. Kept with the response; the app
// estimates tokens itself.
struct Usage {
    qint64 promptTokens = 0;
    qint64 completionTokens = 0;
    qint64 totalTokens = 0;

    static Usage fromJson(const QJsonObject& json);

    bool operator==(const Usage&) const = default;
};
