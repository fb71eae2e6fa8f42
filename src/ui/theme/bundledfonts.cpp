/*
 * Registers font files found under :/fonts, picking them by file name. Both loads run the same
 * scan and share one set of paths already tried, so they can be called in either order or
 * repeatedly.
 */
#include "bundledfonts.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace BundledFonts {

namespace {

QSet<QString>& loadedFiles()
{
    static QSet<QString> files;
    return files;
}

// "Zen Kaku Gothic New" is bundled as zen-kaku-gothic-new-latin-400-normal.woff.
QString filePrefix(const QString& family)
{
    // The closing dash ends the family name: "Inter" gives "inter-", which does not match a file
    // starting with "international".
    return family.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QLatin1Char('-');
}

template <typename Wanted> int loadWhere(Wanted wanted)
{
    int added = 0;
    QDirIterator it(QStringLiteral(":/fonts"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (loadedFiles().contains(path) || !wanted(QFileInfo(path).fileName()))
            continue;
        // Noted before registering, so a file that fails is neither counted nor tried again.
        loadedFiles().insert(path);
        if (QFontDatabase::addApplicationFont(path) >= 0)
            ++added;
    }
    return added;
}

} // namespace

int load(const QStringList& families)
{
    QStringList prefixes { QStringLiteral("MaterialIcons") };
    for (const QString& family : families)
        prefixes << filePrefix(family);
    return loadWhere([&prefixes](const QString& name) {
        for (const QString& prefix : prefixes) {
            if (name.startsWith(prefix))
                return true;
        }
        return false;
    });
}

int loadRemaining()
{
    return loadWhere([](const QString&) { return true; });
}

} // namespace BundledFonts
