/*
 * Builds one labelled entry per filled part of the card, in a fixed order, and an empty list when
 * nothing is filled. Unlike the tagged format, description and personality are separate entries.
 */
#include "plaincardformatter.h"

const PlainCardFormatter& PlainCardFormatter::instance()
{
    static const PlainCardFormatter formatter;
    return formatter;
}

QStringList PlainCardFormatter::formatCharacterCard(const QString& name, const QString& description,
    const std::optional<QString>& personaDescription, const std::optional<QString>& personaName,
    const QString& personality, const QString& scenario) const
{
    QStringList blocks;
    if (!description.isEmpty())
        blocks << name + QStringLiteral("'s Description: ") + description;
    if (!personality.isEmpty())
        blocks << name + QStringLiteral("'s Personality: ") + personality;
    // Needs a name; a description only extends it, as in "User's Persona: Sam - a sailor".
    if (personaName) {
        QString persona = QStringLiteral("User's Persona: ") + *personaName;
        if (personaDescription && !personaDescription->isEmpty())
            persona += QStringLiteral(" - ") + *personaDescription;
        blocks << persona;
    }
    if (!scenario.isEmpty())
        blocks << QStringLiteral("Scenario: ") + scenario;
    return blocks;
}
