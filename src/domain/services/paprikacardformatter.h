#pragma once

#include "cardformatter.h"

// The card as tagged blocks (<characters>, <protagonist>, <scenario>), for the Paprika prompt
// whose instructions refer to those tags.
class PaprikaCardFormatter : public CardFormatter {
public:
    static const PaprikaCardFormatter& instance();

    QStringList formatCharacterCard(const QString& name, const QString& description,
        const std::optional<QString>& personaDescription, const std::optional<QString>& personaName,
        const QString& personality, const QString& scenario) const override;
};
