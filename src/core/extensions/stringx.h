#pragma once

#include <QString>

namespace StringX {

// What a stored message looks like on screen: every "{{char}}" becomes the character's name,
// then every "{{user}}" the user's, in any letter case. Stored texts keep the placeholders.
QString replacePlaceholders(
    const QString& text, const QString& characterName, const QString& userName);

// Text as a search compares it: letter case folded and accents dropped, so "Émile", "EMILE" and
// "emile" are one. Plain ASCII takes the short way.
QString foldedForSearch(QStringView text);

} // namespace StringX
