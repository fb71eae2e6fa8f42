#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// What loomwell_crashwriter writes for each number, shared with the test that checks it.
namespace CrashPayload {

constexpr int batchParts = 4;

// Every fifth number is a batch of keys written in one transaction.
inline bool isBatch(qint64 number)
{
    return number % 5 == 4;
}

// Every third value is a few KB of text, so that one write spans several database pages.
inline QJsonValue valueFor(qint64 number, int part)
{
    switch ((number + part) % 3) {
    case 0:
        return QStringLiteral("%1.%2|").arg(number).arg(part).repeated(300 + int(number % 7) * 100);
    case 1:
        return QJsonObject { { QStringLiteral("number"), double(number) },
            { QStringLiteral("part"), part }, { QStringLiteral("flag"), number % 2 == 0 } };
    default:
        return double(number) + part / 4.0;
    }
}

inline QStringList keysFor(qint64 number)
{
    if (!isBatch(number))
        return { QStringLiteral("crash_%1").arg(number) };
    QStringList keys;
    for (int part = 0; part < batchParts; ++part)
        keys.append(QStringLiteral("crash_%1_%2").arg(number).arg(part));
    return keys;
}

} // namespace CrashPayload
