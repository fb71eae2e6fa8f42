#include "textmatcher.h"

#include "core/extensions/stringx.h"
#include "searchindex.h"

#include <algorithm>

namespace {

// The word index's idea of a word character: letters, digits, private-use characters, and the
// accents that may follow a letter in decomposed text.
bool isWordCharacter(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing
        || category == QChar::Other_PrivateUse;
}

struct Word {
    qsizetype start;
    qsizetype end;
    QString folded;
};

QList<Word> wordsOf(QStringView text)
{
    QList<Word> words;
    qsizetype start = -1;
    for (qsizetype at = 0; at <= text.size();) {
        char32_t c = 0;
        qsizetype width = 1;
        if (at < text.size()) {
            c = text[at].unicode();
            if (QChar::isHighSurrogate(c) && at + 1 < text.size()
                && text[at + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[at], text[at + 1]);
                width = 2;
            }
        }
        const bool inWord = at < text.size() && isWordCharacter(c);
        if (inWord && start < 0)
            start = at;
        else if (!inWord && start >= 0) {
            words.append({ start, at, TextMatcher::folded(text.sliced(start, at - start)) });
            start = -1;
        }
        at += width;
    }
    return words;
}

// Characters whose folded form may be plain ASCII although they are not: a text without any
// can only match an ASCII word that it holds as it is, case aside.
bool hasFoldableLetters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x80 && (c.isLetter() || c.isMark() || c.isSurrogate());
    });
}

} // namespace

TextMatcher::TextMatcher(const QStringList& terms, bool unspaced)
    : m_terms(terms)
    , m_unspaced(unspaced)
{
    for (const QString& term : terms) {
        QStringList words;
        for (const Word& word : wordsOf(term))
            words.append(word.folded);
        m_termWords.append(words);
    }
}

QString TextMatcher::folded(QStringView word)
{
    return StringX::foldedForSearch(word);
}

bool TextMatcher::mayMatch(const QString& text) const
{
    // Every word looked for is somewhere in the folded text, if only inside another word:
    // cheaper to see than splitting the text into words, and true of few texts.
    const bool plain = !hasFoldableLetters(text);
    const QString foldedText = plain ? QString() : folded(text);
    for (const QStringList& words : m_termWords) {
        for (const QString& word : words) {
            if (plain ? !text.contains(word, Qt::CaseInsensitive) : !foldedText.contains(word))
                return false;
        }
    }
    return true;
}

bool TextMatcher::matchWords(const QString& text, QList<Match>& matches) const
{
    if (!mayMatch(text))
        return false;
    const QList<Word> words = wordsOf(text);
    for (const QStringList& term : m_termWords) {
        if (term.isEmpty())
            continue;
        bool found = false;
        for (qsizetype at = 0; at + term.size() <= words.size(); ++at) {
            bool here = true;
            for (qsizetype i = 0; here && i < term.size(); ++i) {
                const QString& word = words[at + i].folded;
                here = i + 1 == term.size() ? word.startsWith(term[i]) : word == term[i];
            }
            if (here) {
                matches.append({ words[at].start, words[at + term.size() - 1].end });
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return !matches.isEmpty();
}

bool TextMatcher::matchSubstrings(const QString& text, QList<Match>& matches) const
{
    for (const QString& term : m_terms) {
        qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        for (; at >= 0; at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive))
            matches.append({ at, at + term.size() });
    }
    return !matches.isEmpty();
}

QString TextMatcher::snippet(const QString& text) const
{
    QList<Match> matches;
    const bool matched = m_unspaced
        ? SearchIndex::hasUnspacedScript(text) && matchSubstrings(text, matches)
        : matchWords(text, matches);
    if (!matched)
        return {};

    // About as long as the index's own snippets: a little before the first match, and on.
    constexpr qsizetype before = 30;
    constexpr qsizetype length = 120;
    std::sort(matches.begin(), matches.end(),
        [](const Match& a, const Match& b) { return a.start < b.start; });
    const qsizetype start = std::max<qsizetype>(0, matches.first().start - before);
    const qsizetype end = std::min(text.size(), start + length);
    QList<bool> marked(end - start, false);
    for (const Match& match : std::as_const(matches)) {
        for (qsizetype i = std::max(match.start, start); i < std::min(match.end, end); ++i)
            marked[i - start] = true;
    }
    QString out;
    if (start > 0)
        out += QStringLiteral("…");
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i] && (i == 0 || !marked[i - 1]))
            out += SearchIndex::matchStart;
        out += text.at(start + i);
        if (marked[i] && (i + 1 == marked.size() || !marked[i + 1]))
            out += SearchIndex::matchEnd;
    }
    if (end < text.size())
        out += QStringLiteral("…");
    return out;
}
