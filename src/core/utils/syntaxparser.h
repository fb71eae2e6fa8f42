#pragma once

#include "core/utils/syntaxcategory.h"

#include <QList>
#include <QString>

// One run of role-play text: spoken words in quotes, an action in single asterisks, bold
// emphasis, or anything else.
struct SyntaxSpan {
    QString text;
    SyntaxCategory category = SyntaxCategory::plain;

    bool operator==(const SyntaxSpan&) const = default;
};

// Splits a message into its role-play runs. Results are cached for the whole application
// (the last 200 texts parsed), because every visible bubble asks again on each rebuild; safe
// to call from any thread.
QList<SyntaxSpan> parseSyntax(const QString& text);
