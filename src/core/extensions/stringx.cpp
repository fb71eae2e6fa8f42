/*
 * Fills the name placeholders of a text and folds text for searching; both functions return a new
 * string and leave their input as it was.
 */
#include "core/extensions/stringx.h"

#include <algorithm>

namespace StringX {

QString replacePlaceholders(
    const QString& text, const QString& characterName, const QString& userName)
{
    QString result = text;
    result.replace(QStringLiteral("{{char}}"), characterName, Qt::CaseInsensitive);
    // Works on the result of the first pass, so a "{{user}}" inside the character's name is
    // replaced too.
    result.replace(QStringLiteral("{{user}}"), userName, Qt::CaseInsensitive);
    return result;
}

QString foldedForSearch(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toLower();
    // Form D splits "É" into "E" and a combining accent, which the loop then drops.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    }
    return plain.toCaseFolded();
}

} // namespace StringX
