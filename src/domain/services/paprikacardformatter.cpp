/*
 * Builds up to three tagged blocks, character, persona and scenario in that order, and leaves out
 * those with nothing to say. The formatter holds no data, so one shared instance serves all
 * callers.
 */
#include "paprikacardformatter.h"

const PaprikaCardFormatter& PaprikaCardFormatter::instance()
{
    static const PaprikaCardFormatter formatter;
    return formatter;
}

QStringList PaprikaCardFormatter::formatCharacterCard(const QString& name,
    const QString& description, const std::optional<QString>& personaDescription,
    const std::optional<QString>& personaName, const QString& personality,
    const QString& scenario) const
{
    QStringList blocks;
    // One filled text is enough for the block; the other then leaves an empty line.
    if (!description.isEmpty() || !personality.isEmpty()) {
        blocks << QStringLiteral("<characters names=\"") + name
                + QStringLiteral("\" player=\"you\">\n") + description + QLatin1Char('\n')
                + personality + QStringLiteral("\n</characters>");
    }
    // The name decides: a persona description without a name is dropped.
    if (personaName) {
        QString body = *personaName;
        if (personaDescription && !personaDescription->isEmpty())
            body += QStringLiteral(" - ") + *personaDescription;
        blocks << QStringLiteral("<protagonist name=\"") + *personaName
                + QStringLiteral("\" player=\"user\">\n") + body
                + QStringLiteral("\n</protagonist>");
    }
    if (!scenario.isEmpty())
        blocks << QStringLiteral("<scenario>\n") + scenario + QStringLiteral("\n</scenario>");
    return blocks;
}
