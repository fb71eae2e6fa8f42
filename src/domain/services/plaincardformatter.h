/*
 * Declares the stateless formatter that writes a card as labelled lines, reached through one
 * shared instance and used through the CardFormatter interface.
 */
#pragma once

#include "cardformatter.h"

// The card as labelled lines ("Aria's Description: ...").
class PlainCardFormatter : public CardFormatter {
public:
    static const PlainCardFormatter& instance();

    QStringList formatCharacterCard(const QString& name, const QString& description,
        const std::optional<QString>& personaDescription, const std::optional<QString>& personaName,
        const QString& personality, const QString& scenario) const override;
};
