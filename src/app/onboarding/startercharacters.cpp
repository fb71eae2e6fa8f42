/*
 * Reads the packaged character cards and passes them one by one to the import service. The
 * overload without a list supplies the built-in starters; the other does the work for a given
 * list. A card that cannot be opened, or whose import throws a standard exception, is logged and
 * left out, so the caller gets fewer ids instead of an error.
 */
#include "startercharacters.h"

#include "core/utils/logger.h"
#include "data/parsers/characterimportservice.h"

#include <QFile>

#include <exception>
#include <optional>

namespace {

const Logger logger("StarterCharacters");

const QLatin1String resourceScheme(":/");

// The importer reads a packaged avatar from the resources when it is named without the leading
// ":/" (and then keeps its extension); any other text is taken as a file on disk.
QString importerAvatarSource(const QString& avatarPath)
{
    // ":/assets/starters/maren.png" becomes "assets/starters/maren.png"; a path without the prefix
    // passes unchanged.
    return avatarPath.startsWith(resourceScheme) ? avatarPath.mid(resourceScheme.size())
                                                 : avatarPath;
}

} // namespace

QList<StarterCharacter> starterCharacters()
{
    return {
        { QStringLiteral(":/assets/starters/maren.json"),
            QStringLiteral(":/assets/starters/maren.png") },
        { QStringLiteral(":/assets/starters/juno.json"),
            QStringLiteral(":/assets/starters/juno.png") },
    };
}

QCoro::Task<QList<qint64>> importStarterCharacters(CharacterImportService& importer)
{
    return importStarterCharacters(importer, starterCharacters());
}

// The list is taken by value because the loop waits between cards and the caller's list may be
// gone by then. The importer is a reference and must outlive the task.
QCoro::Task<QList<qint64>> importStarterCharacters(
    CharacterImportService& importer, QList<StarterCharacter> starters)
{
    // Holds successful imports only, so a position here need not match the one in starters.
    QList<qint64> ids;
    for (const StarterCharacter& starter : starters) {
        QFile card(starter.cardPath);
        if (!card.open(QIODevice::ReadOnly)) {
            logger.warning(QStringLiteral("Skipped starter character %1: %2")
                               .arg(starter.cardPath, card.errorString()));
            continue;
        }
        const QString json = QString::fromUtf8(card.readAll());
        // Stays unset for an empty path, which tells the importer that there is no avatar, not
        // that its name is empty.
        std::optional<QString> avatar;
        if (!starter.avatarPath.isEmpty())
            avatar = importerAvatarSource(starter.avatarPath);
        // Inside the loop, so one failing card does not stop those after it.
        try {
            const qint64 id = co_await importer.importFromJson(json, avatar);
            ids.append(id);
        } catch (const std::exception& error) {
            logger.warning(QStringLiteral("Skipped starter character %1: %2")
                               .arg(starter.cardPath, QString::fromUtf8(error.what())));
        }
    }
    co_return ids;
}
