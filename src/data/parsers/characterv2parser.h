#pragma once

#include "characterparseresult.h"
#include "parsedbookentry.h"
#include "parsedcharacterbook.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Reads Character Card V2 JSON (fields under `data`) and the older flat layout (fields at the
// root). Values of the wrong kind fall back to the field's default instead of failing the card;
// only a card without a name, or text that is not a JSON object, gives nothing.
class CharacterV2Parser {
public:
    // Never throws: every failure is logged and gives nothing.
    static std::optional<CharacterParseResult> parseV2(const QString& jsonText);
    // `rawJson` is kept as the character's source JSON.
    static std::optional<CharacterParseResult> parseFromMap(
        const QJsonObject& map, const QString& rawJson);
    // Entries that are neither constant nor keyed are dropped: nothing could ever activate them.
    static ParsedCharacterBook parseCharacterBook(const QJsonObject& map);
    // The card's alternate greetings, for starting a chat; empty when there are none or the
    // text does not decode.
    static QStringList extractAlternateGreetings(const std::optional<QString>& sourceJson);

    // The value conversions, shared with the other readers of card-like JSON.
    static std::optional<QString> toText(const QJsonValue& value);
    static QStringList toTextList(const QJsonValue& value);
    static qint64 toInt(const QJsonValue& value, qint64 fallback);
    static bool toBool(const QJsonValue& value, bool fallback);

private:
    static QString string(const QJsonObject& map, const QString& key);
    static QString position(const QJsonValue& value);
    static ParsedBookEntry parseBookEntry(const QJsonObject& map);
};
