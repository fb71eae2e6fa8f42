#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a character card is written into the system message. Formatters are stateless constants;
// a resolved prompt points at one of them.
class CardFormatter {
public:
    virtual ~CardFormatter() = default;

    // The card's blocks, possibly none. The persona fields are absent when no persona applies.
    virtual QStringList formatCharacterCard(const QString& name, const QString& description,
        const std::optional<QString>& personaDescription, const std::optional<QString>& personaName,
        const QString& personality, const QString& scenario) const = 0;

    // The example dialogs, ready to be split into messages.
    virtual QString formatExampleDialogs(const QString& text) const { return text; }
};
