#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The remarks the prompt editor shows above the texts while they are typed: a prompt large
// enough to crowd out the chat, and macros the app will not replace.
namespace SystemPromptWarnings {

enum class Kind { VeryLarge, Large, UnknownMacros };

struct Warning {
    Kind kind;
    QString text;

    bool operator==(const Warning&) const = default;
};

// Above these estimates the size warnings start.
constexpr qint64 largeTokens = 6000;
constexpr qint64 veryLargeTokens = 10000;

// The macros the app replaces, or leaves on purpose ({{original}}).
const QStringList& knownMacros();

// The warnings for a prompt of these texts, size first; none for blank texts.
QList<Warning> warningsFor(const QString& preHistory, const QString& postHistory);

} // namespace SystemPromptWarnings
