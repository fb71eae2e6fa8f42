#include "htmlsanitizer.h"

#include <QRegularExpression>

namespace {

// Decodes every match of `reference` whose digits (in `base`) name a Unicode scalar value.
QString decodeNumericReferences(const QString& text, const QRegularExpression& reference, int base)
{
    QString result;
    qsizetype last = 0;
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QStringView digits = match.capturedView(1);
        // Longer than any scalar value even with leading zeros trimmed away: keep it as written
        // rather than let the number overflow.
        QStringView significant = digits;
        while (significant.size() > 1 && significant.front() == QLatin1Char('0'))
            significant = significant.mid(1);
        bool ok = false;
        const uint code = significant.size() <= 8 ? significant.toUInt(&ok, base) : 0;
        const bool scalar = ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!scalar)
            continue;
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const char32_t character = code;
        result += QString::fromUcs4(&character, 1);
        last = match.capturedEnd();
    }
    if (last == 0)
        return text;
    result += QStringView(text).mid(last);
    return result;
}

// Whether three line feeds follow each other somewhere. Searches for the single character,
// which Qt does many at a time; a search for the three together took several times as long.
bool hasLineFeedRun(QStringView text)
{
    for (qsizetype at = text.indexOf(u'\n'); at >= 0 && at + 2 < text.size();
         at = text.indexOf(u'\n', at + 1)) {
        if (text[at + 1] == u'\n' && text[at + 2] == u'\n')
            return true;
    }
    return false;
}

} // namespace

QString sanitizeHtml(const QString& text)
{
    if (text.isEmpty())
        return text;

    static const auto ci = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"));
    static const QRegularExpression blockEnd(QStringLiteral("</(?:p|div)>"), ci);
    static const QRegularExpression emphasisOpen(QStringLiteral("<(?:em|i)\\b[^>]*>"), ci);
    static const QRegularExpression emphasisClose(QStringLiteral("</(?:em|i)>"), ci);
    static const QRegularExpression strongOpen(QStringLiteral("<(?:strong|b)\\b[^>]*>"), ci);
    static const QRegularExpression strongClose(QStringLiteral("</(?:strong|b)>"), ci);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression decimal(QStringLiteral("&#(\\d+);"));
    static const QRegularExpression hexadecimal(QStringLiteral("&#x([0-9a-fA-F]+);"));
    static const QRegularExpression manyLineFeeds(QStringLiteral("\\n{3,}"));

    QString result = text;
    // Without "<" or "&" there is no tag and no reference: only the line feeds and the ends
    // change. Most chat text is like that, and the expressions cost most of an import.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&'))) {
        if (hasLineFeedRun(text))
            result.replace(manyLineFeeds, QStringLiteral("\n\n"));
        return result.trimmed();
    }
    result.replace(lineBreak, QStringLiteral("\n"));
    result.replace(blockEnd, QStringLiteral("\n\n"));
    result.replace(emphasisOpen, QStringLiteral("*"));
    result.replace(emphasisClose, QStringLiteral("*"));
    result.replace(strongOpen, QStringLiteral("**"));
    result.replace(strongClose, QStringLiteral("**"));
    result.remove(anyTag);
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    result.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    result.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    result = decodeNumericReferences(result, decimal, 10);
    result = decodeNumericReferences(result, hexadecimal, 16);
    result.remove(anyTag);
    result.replace(manyLineFeeds, QStringLiteral("\n\n"));
    return result.trimmed();
}
