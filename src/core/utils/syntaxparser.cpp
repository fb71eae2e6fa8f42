#include "core/utils/syntaxparser.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QRegularExpression>

namespace {

constexpr qsizetype cacheCapacity = 200;

const QRegularExpression& roleplayPattern()
{
    // Tried left to right at each position: bold in three or more asterisks, bold in two,
    // quoted speech (quote marks kept), and an action in single asterisks. The lazy parts do
    // not cross line ends, so an asterisk left open on one line never swallows the next.
    static const QRegularExpression pattern(QStringLiteral(
        R"re((\*{3,}(.+?)\*{3,})|(\*\*(.+?)\*\*)|("([^"]+)")|(?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))re"));
    return pattern;
}

void append(QList<SyntaxSpan>& spans, const QString& text, SyntaxCategory category)
{
    if (!text.isEmpty())
        spans.append({ text, category });
}

QList<SyntaxSpan> parse(const QString& text)
{
    QList<SyntaxSpan> spans;
    if (text.isEmpty())
        return spans;
    qsizetype plainFrom = 0;
    auto matches = roleplayPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        append(
            spans, text.mid(plainFrom, match.capturedStart() - plainFrom), SyntaxCategory::plain);
        if (match.hasCaptured(1))
            append(spans, match.captured(2), SyntaxCategory::boldEmphasis);
        else if (match.hasCaptured(3))
            append(spans, match.captured(4), SyntaxCategory::boldEmphasis);
        else if (match.hasCaptured(5))
            append(spans, match.captured(5), SyntaxCategory::dialogue);
        else
            append(spans, match.captured(7), SyntaxCategory::action);
        plainFrom = match.capturedEnd();
    }
    append(spans, text.mid(plainFrom), SyntaxCategory::plain);
    return spans;
}

// Insertion order decides what goes first; a hit does not make an entry younger.
struct SyntaxCache {
    QMutex mutex;
    QHash<QString, QList<SyntaxSpan>> entries;
    QQueue<QString> order;
};

SyntaxCache& cache()
{
    static SyntaxCache instance;
    return instance;
}

} // namespace

QList<SyntaxSpan> parseSyntax(const QString& text)
{
    SyntaxCache& shared = cache();
    {
        QMutexLocker lock(&shared.mutex);
        const auto hit = shared.entries.constFind(text);
        if (hit != shared.entries.constEnd())
            return *hit;
    }
    // Parsed outside the lock: two threads missing on the same text both parse it, and the
    // second store is skipped.
    QList<SyntaxSpan> spans = parse(text);
    QMutexLocker lock(&shared.mutex);
    if (shared.entries.contains(text))
        return spans;
    if (shared.order.size() >= cacheCapacity)
        shared.entries.remove(shared.order.dequeue());
    shared.entries.insert(text, spans);
    shared.order.enqueue(text);
    return spans;
}
