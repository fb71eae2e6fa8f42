// The gallery with 5,000 characters, each with its own avatar file, in the running app: opening
// it (a new home screen, to the first frame whose first card shows its picture), a search
// keystroke (re-filtering to the next frame) and scrolling (the time between frames while the
// list moves a screen per frame). A plain Qt program; prints one line per figure. See README.md.
#include "../tests/support/onboardedstart.h"
#include "app/appcontext.h"
#include "app/library/gallerymodel.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/charactersdao.h"
#include "data/database/transaction.h"
#include "domain/repositories/characterrepository.h"
#include "framewait.h"
#include "ui/loomwellapplication.h"
#include "ui/navigation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>

// Measures the running app from a throwaway home folder. The stages run in a fixed order: seed()
// fills the database and closes it, the application then opens the same folder, and the open,
// search and scroll stages drive its window through runUntilFrame. The variable `list` links them:
// the opening runs leave the newest gallery list in it, the search stage climbs from it to the
// view model, and scrolling moves it. Figures are collected in milliseconds, and the summaries are
// printed at the end.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

using namespace FrameWait;

namespace {

// A variable that is set but not a number reads as 0. firstCardShown compares the list's count
// with this value, so seeding and waiting must use the same one.
const int characterCount = qEnvironmentVariableIsSet("GALLERY_BENCH_CHARACTERS")
    ? qEnvironmentVariableIntValue("GALLERY_BENCH_CHARACTERS")
    : 5000;
constexpr int repetitions = 5;

// Avatar files as cards bring them: 512 square PNGs, one file per character.
void writeAvatars(const QString& folder)
{
    QDir().mkpath(folder);
    QList<QByteArray> pictures;
    // Eight pictures are drawn and encoded, then copied. Hues stay below the 360 that fromHsv
    // allows: the last shade gives 7 * 45 = 315, and its ellipse 335.
    for (int shade = 0; shade < 8; ++shade) {
        QImage image(512, 512, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(shade * 45, 120, 200));
        QPainter painter(&image);
        painter.setBrush(QColor::fromHsv(shade * 45 + 20, 200, 120));
        painter.drawEllipse(96, 96, 320, 320);
        painter.end();
        QFile file(QDir(folder).filePath(QStringLiteral("seed%1.png").arg(shade)));
        file.open(QIODevice::WriteOnly);
        image.save(&file, "PNG");
    }
    // Each seed file was closed when its loop pass ended, so the copies read complete PNGs.
    // Character 13 gets a copy of seed5.
    for (int i = 0; i < characterCount; ++i)
        QFile::copy(QDir(folder).filePath(QStringLiteral("seed%1.png").arg(i % 8)),
            QDir(folder).filePath(QStringLiteral("avatar_%1.png").arg(i)));
}

// Blocks until the rows are stored, and closes the database before returning because main() then
// starts the application on the same folder.
void seed(const QString& documents)
{
    const QString avatars = QDir(documents).filePath(QStringLiteral("avatars"));
    writeAvatars(avatars);
    AppDatabase database(
        QDir(documents).filePath(QString::fromLatin1(LoomwellApplication::databaseFileName)));
    BlockingWait::wait(database.open());
    auto fill = [avatars](Connection& c) {
        // One transaction holds all the rows, which costs one commit instead of one per character.
        Transaction transaction(c);
        static const QStringList words { "knight", "sailor", "witch", "detective", "android",
            "bard", "dragon", "healer", "thief", "scholar" };
        for (int i = 0; i < characterCount; ++i) {
            // The word follows the last digit of i, so 16 becomes "Character dragon 16". With
            // 5,000 characters, 111 names contain "dragon 1", the full query typed later: 16, 106
            // to 196 and 1006 to 1996, in steps of ten.
            db::CharactersCompanion row = db::CharactersCompanion::insert(
                QStringLiteral("Character %1 %2").arg(words[i % words.size()]).arg(i));
            // Multiplying by 7 shifts the word against the name: character 8 is a thief by name
            // and a dragon here. Its sentence has 30 characters, so the description has 600.
            row.description = QStringLiteral("A %1 from the %2 district. ")
                                  .arg(words[(i * 7) % words.size()])
                                  .arg(i % 97)
                                  .repeated(20);
            row.tags = QStringLiteral("[\"%1\",\"%2\",\"fantasy\",\"slow burn\",\"adventure\"]")
                           .arg(words[i % words.size()], words[(i + 3) % words.size()]);
            row.avatarPath = QDir(avatars).filePath(QStringLiteral("avatar_%1.png").arg(i));
            CharactersDao::insertCharacter(c, row);
        }
        transaction.commit();
    };
    BlockingWait::wait(database.run(fill));
    database.close();
}

// Unlike findItem, this also collects hidden items and goes on after a match, so an old and a new
// list in the tree at once are both found.
void findAll(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        findAll(child, name, found);
}

// The list's first card, when it shows its picture.
bool firstCardShown(QQuickItem* list)
{
    // A list still short of the full count is not ready, even if a card is already drawn.
    if (!list || list->property("count").toInt() != characterCount)
        return false;
    auto* rows = list->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* row : rows ? rows->childItems() : QList<QQuickItem*>()) {
        // Rows are matched by index, not by their place among the children. A child without that
        // property also reads as 0, so the visible picture inside it decides.
        if (row->property("index").toInt() == 0 && findItem(row, QStringLiteral("avatarImage")))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Declared before the application object, so the folder is removed after that object is
    // destroyed.
    QTemporaryDir home;
    QElapsedTimer seeding;
    seeding.start();
    seed(home.path());
    std::printf(
        "%d characters with avatars stored in %lld ms\n", characterCount, seeding.elapsed());

    // A returning user: the app opens on home, not on the first-run guide.
    OnboardedStart::markCompleted(home.path());
    LoomwellApplication loomwell(home.path());
    if (!loomwell.start())
        return 1;
    QQuickWindow* window = loomwell.window();
    window->requestActivate();
    QPointer<QQuickItem> list;
    runUntilFrame(window, [&] {
        list = findItem(window->contentItem(), QStringLiteral("galleryList"));
        return firstCardShown(list);
    });
    pause(500);

    // Opening: a new home screen and its gallery, to the first card with its picture.
    QList<double> opens;
    for (int run = 0; run < repetitions; ++run) {
        // The old list may still be in the tree and already shows its first card, so without this
        // exclusion the wait could end at once on the wrong screen.
        const QPointer<QQuickItem> previous = list;
        QElapsedTimer clock;
        clock.start();
        loomwell.navigation().replace(QStringLiteral("/"));
        // Stays at -1 if the wait reaches its time limit.
        double shownAt = -1;
        runUntilFrame(window, [&] {
            QList<QQuickItem*> lists;
            findAll(window->contentItem(), QStringLiteral("galleryList"), lists);
            for (QQuickItem* candidate : std::as_const(lists)) {
                if (candidate != previous && firstCardShown(candidate)) {
                    list = candidate;
                    shownAt = clock.nsecsElapsed() / 1e6;
                    return true;
                }
            }
            return false;
        });
        std::printf("open run %d: %.1f ms\n", run + 1, shownAt);
        opens << shownAt;
        pause(800);
    }

    // A search typed one letter at a time: the re-filter alone, and to the next frame.
    QObject* gallery = nullptr;
    // The view model belongs to an ancestor of the list, so the walk goes up through the parents
    // until it is found or the root is passed.
    for (QQuickItem* candidate = list; candidate && !gallery; candidate = candidate->parentItem()) {
        if (candidate->objectName() == QLatin1String("galleryScreen"))
            gallery = candidate->property("viewModel").value<QObject*>();
    }
    if (!gallery) {
        std::printf("the gallery's model was not found\n");
        return 1;
    }
    QList<double> filters;
    QList<double> frames;
    const QString typed = QStringLiteral("dragon 1");
    for (int repeat = 0; repeat < 3; ++repeat) {
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            QElapsedTimer clock;
            clock.start();
            gallery->setProperty("searchQuery", typed.left(length));
            // The clock keeps running after this reading, so the frame figure below includes the
            // re-filter.
            filters << clock.nsecsElapsed() / 1e6;
            runUntilFrame(window, [] { return true; });
            frames << clock.nsecsElapsed() / 1e6;
        }
        // Restores the full list and waits for its frame untimed, so that the next pass does not
        // pay for it.
        gallery->setProperty("searchQuery", QString());
        runUntilFrame(window, [] { return true; });
    }

    // The filter and sort alone, on the cards the model holds.
    QList<GalleryCard> cards;
    // The cards are built before any clock starts, which leaves their conversion out of the
    // figures.
    for (const CharacterEntity& character :
        BlockingWait::wait(loomwell.context().characterRepository().getAllCharacters()))
        cards << GalleryModel::cardFor(character);
    QList<double> sorts;
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        QElapsedTimer clock;
        clock.start();
        const auto shown
            = GalleryModel::filterAndSort(cards, typed.left(length), GalleryModel::ImportDate, {});
        sorts << clock.nsecsElapsed() / 1e6;
        Q_UNUSED(shown);
    }

    // Scrolling a screen's height per frame through the list.
    QList<double> intervals;
    QElapsedTimer between;
    // restart() needs a timer that has already been started.
    between.start();
    const qreal step = list->height();
    for (int frame = 0; frame < 120; ++frame) {
        list->setProperty("contentY", list->property("contentY").toReal() + step);
        between.restart();
        runUntilFrame(window, [] { return true; });
        intervals << between.nsecsElapsed() / 1e6;
    }

    // Sorting puts the maximum last for opens.last(). median() sorts its own copy and takes the
    // third of the five values.
    std::sort(opens.begin(), opens.end());
    std::printf("open to first card with its picture: median %.1f ms, max %.1f ms\n", median(opens),
        opens.last());
    std::printf("search keystroke: re-filter median %.2f ms, max %.2f ms; to the next frame "
                "median %.1f ms, max %.1f ms\n",
        median(filters), *std::max_element(filters.cbegin(), filters.cend()), median(frames),
        *std::max_element(frames.cbegin(), frames.cend()));
    std::printf("filter and sort alone: median %.2f ms, max %.2f ms\n", median(sorts),
        *std::max_element(sorts.cbegin(), sorts.cend()));
    // The percentile reads by position, so the values must be sorted: 120 * 95 / 100 is index 114,
    // with five values after it.
    std::sort(intervals.begin(), intervals.end());
    std::printf("scrolling a screen per frame: frame median %.1f ms, 95th percentile %.1f ms\n",
        median(intervals), intervals[intervals.size() * 95 / 100]);
    return 0;
}
