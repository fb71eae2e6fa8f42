#pragma once

#include "macrocontext.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Rewrites the placeholders of cards, prompts, lorebook entries and messages ({{char}},
// {{user}}, {{random::a::b}}, ...) into the text of the current chat, just before a prompt is
// sent. Stored texts keep their macros.
//
// Every stage scans the text by hand instead of with regular expressions: the rules are plain
// literal searches, and a hand scan also copes with texts that are not valid UTF-16 (a lone
// surrogate in a pasted message), which the regular-expression engine refuses to match at all.
class MacroProcessor {
public:
    using Clock = std::function<QDateTime()>;

    // `clock` gives the local time for {{time}}, {{date}} and {{weekday}}; empty means now.
    explicit MacroProcessor(Clock clock = {});

    // Comments stripped, trim markers applied, macros expanded. An empty text is returned as is.
    QString process(const QString& text, const MacroContext& context) const;

    // Expansion alone; callers run stripComments and processTrim first.
    QString expand(const QString& text, const MacroContext& context) const;

    // Removes every {{// ...}} comment, line breaks inside it included.
    static QString stripComments(const QString& text);
    // Removes every {{trim}} marker with the line feeds directly around it.
    static QString processTrim(const QString& text);
    // The distinct {{...}} texts, in order of first appearance, comments left out; known macros
    // included, so callers decide which ones they support.
    static QStringList findUnresolvedMacros(const QString& text);

private:
    QDateTime now() const;

    Clock m_clock;
};
