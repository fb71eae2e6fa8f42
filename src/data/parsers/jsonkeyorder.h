#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The order in which the keys of a JSON object are written in the file. QJsonObject sorts its
// keys, so "10" would come before "2"; lorebook files keep their entries in objects keyed by
// number and the order of the file is the order the author gave.
class JsonKeyOrder {
public:
    // The keys of the object under `member` of the root object, in document order, each once.
    // Empty when the text is not such an object. Expects text that already decoded as JSON.
    static QStringList memberKeys(const QByteArray& json, const QString& member);

private:
    explicit JsonKeyOrder(const QByteArray& json);
    void skipSpace();
    bool skipString();
    bool skipValue();
    // The decoded string at the cursor, which must be at its opening quote.
    std::optional<QString> readString();
    std::optional<QStringList> objectKeys(const QString* descendInto);

    const QByteArray& m_json;
    qsizetype m_pos = 0;
};
