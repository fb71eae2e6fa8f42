#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Whether one text matches a search query, decided as the search index decides it, for the
// searches that read the library itself while the index cannot answer (see SearchIndex):
//  - a query of words: every term matches at the start of a word, without case or accents
//    ("cafe" finds "Café au lait", "ligh" finds "lighthouse"); a term that is several words
//    ("sea-side") matches those words in a row, the last by its start;
//  - a query with characters of a script written without spaces: every term occurs in the text
//    as it is, case aside.
class TextMatcher {
public:
    // `terms` as the index splits a query (each with at least one letter or digit).
    TextMatcher(const QStringList& terms, bool unspaced);

    // The stretch of `text` around its first match with every match in it marked by
    // SearchIndex::matchStart / matchEnd; empty when the text does not match.
    QString snippet(const QString& text) const;

    // A piece of text compared as the index compares words: case folded, accents dropped.
    static QString folded(QStringView word);

private:
    struct Match {
        qsizetype start;
        qsizetype end;
    };
    bool matchWords(const QString& text, QList<Match>& matches) const;
    bool matchSubstrings(const QString& text, QList<Match>& matches) const;
    bool mayMatch(const QString& text) const;

    QStringList m_terms;
    QList<QStringList> m_termWords; // each term's words, folded
    bool m_unspaced;
};
