/*
 * Turns the watched characters into searchable, sorted cards and runs card imports. A worker-side
 * mapping makes a GalleryCard per character; whenever the cards, the search text, the sort order
 * or, under LastChatted, the chat times change, refilter() runs the latest cards through
 * filterAndSort() and gives the result to m_list. Search text and sort order live behind m_query,
 * which the context owns when there is one. The imports are coroutines that never touch the rows:
 * they only count themselves in m_importing and raise a notice, so a new character appears through
 * the watch.
 */
#include "app/library/gallerymodel.h"

#include "app/appcontext.h"
#include "app/common/libraryfileimport.h"
#include "core/errors/characterimportexception.h"
#include "core/errors/errordescription.h"
#include "core/errors/storagefault.h"
#include "data/parsers/characterimportservice.h"
#include "domain/repositories/characterrepository.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Compared with the import exception's message to recognise a cancelled pick, so it must stay
// equal to the text thrown there. importPaths() also shows it for a file whose failure has no
// other text.
const QString noFileSelected = QStringLiteral("No file selected");
const QString importedText = QStringLiteral("Character imported successfully");

// Equal import times fall back to the higher id, so the order is fixed: of ids 7 and 9 imported at
// the same moment, 9 comes first.
bool newestImportFirst(const GalleryCard& a, const GalleryCard& b)
{
    const QDateTime& left = a.character.importedAt();
    const QDateTime& right = b.character.importedAt();
    if (left != right)
        return left > right;
    return a.character.id() > b.character.id();
}

// The query must already be lower-cased, because the keys are; filterAndSort() sees to that. Tags
// are tested one by one, so a query cannot match across two of them.
bool matches(const GalleryCard& card, const QString& query)
{
    if (card.nameKey.contains(query) || card.descriptionKey.contains(query))
        return true;
    return std::any_of(card.tagKeys.cbegin(), card.tagKeys.cend(),
        [&query](const QString& tag) { return tag.contains(query); });
}

} // namespace

// Without a context the query is the model's own and no watch is made, so m_characters stays null
// and refilter() does nothing.
GalleryModel::GalleryModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_query(context ? &context->galleryQuery() : &m_localQuery)
    , m_list(new LiveListModel<GalleryCard>(
          {
              { "characterId", [](const GalleryCard& c) { return QVariant(c.character.id()); } },
              { "name", [](const GalleryCard& c) { return QVariant(c.character.name()); } },
              { "preview", [](const GalleryCard& c) { return QVariant(c.preview); } },
              { "avatarPath",
                  [](const GalleryCard& c) {
                      return QVariant(c.character.avatarPath().value_or(QString()));
                  } },
              { "shownTags",
                  [](const GalleryCard& c) {
                      // A list shorter than the limit comes back whole.
                      return QVariant(c.character.tags().mid(0, shownTagCount));
                  } },
              { "moreTags",
                  [](const GalleryCard& c) {
                      // With a limit of 3, five tags give 2 and two tags give 0 rather than -1.
                      return QVariant(
                          std::max<qsizetype>(0, c.character.tags().size() - shownTagCount));
                  } },
          },
          [](const GalleryCard& c) { return c.character.id(); }, this))
{
    connect(m_list, &LiveListModelBase::emptyChanged, this, &GalleryModel::emptyChanged);
    if (!context)
        return;
    // The cards (lower-cased search keys, previews) are made on the worker, not on the UI
    // thread, each time the characters change.
    m_characters = mapWatch(context->characterRepository().watchAllCharacters(),
        [](const QList<CharacterEntity>& characters) {
            QList<GalleryCard> cards;
            cards.reserve(characters.size());
            for (const CharacterEntity& character : characters)
                cards.append(cardFor(character));
            return cards;
        });
    connect(m_characters.get(), &LiveQueryBase::changed, this, [this] {
        // The rows go in before the status turns ready, so the screen does not show the ready
        // state over an outdated list.
        refilter();
        setReady();
    });
    connect(m_characters.get(), &LiveQueryBase::failed, this,
        [this](const QString& text) { setFailed(m_characters->error(), text); });
    m_lastChatted = context->characterRepository().watchLastChatted();
    connect(m_lastChatted.get(), &LiveQueryBase::changed, this, [this] {
        m_lastChattedTimes = m_lastChatted->value();
        // Only this order depends on the chat times. Under the others the new times are just kept,
        // and setSortOption() uses them when it refilters.
        if (m_query->sort == LastChatted)
            refilter();
    });
}

QAbstractItemModel* GalleryModel::characters()
{
    return m_list;
}

void GalleryModel::setSearchQuery(const QString& text)
{
    if (m_query->text == text)
        return;
    m_query->text = text;
    emit searchQueryChanged();
    refilter();
}

void GalleryModel::setSortOption(int option)
{
    // The option is a plain int that refilter() later casts to SortOption, so values outside the
    // enum are dropped here.
    if (option < Name || option > LastChatted || option == m_query->sort)
        return;
    m_query->sort = option;
    emit sortOptionChanged();
    refilter();
}

void GalleryModel::reload()
{
    // Loading ends in the handlers of m_characters, which set the status to ready or failed.
    setLoading();
    if (m_characters)
        m_characters->refresh();
    if (m_lastChatted)
        m_lastChatted->refresh();
}

void GalleryModel::refilter()
{
    // A search or the chat times can come before the first characters. Nothing is set then, so the
    // list is not filled with a result that only means "not loaded yet".
    if (!m_characters || !m_characters->hasValue())
        return;
    QList<GalleryCard> shown = filterAndSort(
        m_characters->value(), m_query->text, SortOption(m_query->sort), m_lastChattedTimes);
    // The first list that isn't empty counts as already seen. Its ids go in before setRows(), so
    // cards built from these rows get false from arrives(). Characters hidden by the search at
    // that moment are not included.
    if (!m_seeded && !shown.isEmpty()) {
        m_seeded = true;
        for (const GalleryCard& card : std::as_const(shown))
            m_shownIds.insert(card.character.id());
    }
    m_list->setRows(std::move(shown));
}

// Asking changes the state: the id is recorded, so a second call for the same character returns
// false. Before the first list is seeded the answer is false too.
bool GalleryModel::arrives(qint64 characterId)
{
    if (m_shownIds.contains(characterId))
        return false;
    m_shownIds.insert(characterId);
    return m_seeded;
}

// "<b>Hi</b>", a line break and "there" become "Hi there". A "<" with no ">" after it is not a tag
// and stays.
QString GalleryModel::previewFor(const CharacterEntity& character)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text
        = character.creatorNotes().isEmpty() ? character.description() : character.creatorNotes();
    // One run of words: the card shows two lines, and a line break would leave one of them
    // blank (or only an ellipsis).
    return text.remove(tag).simplified();
}

// The initialiser follows the member order of GalleryCard, with tagKeys left empty and filled
// below. Lower-casing once here spares the search from doing it for each keystroke.
GalleryCard GalleryModel::cardFor(const CharacterEntity& character)
{
    GalleryCard card { character, previewFor(character), character.name().toLower(), {},
        character.description().toLower() };
    card.tagKeys.reserve(character.tags().size());
    for (const QString& tag : character.tags())
        card.tagKeys.append(tag.toLower());
    return card;
}

// Depends only on its arguments. "  ELF " searches for "elf", and a query of blanks keeps all
// cards.
QList<GalleryCard> GalleryModel::filterAndSort(const QList<GalleryCard>& cards,
    const QString& query, SortOption sort, const QHash<qint64, QDateTime>& lastChatted)
{
    const QString needle = query.toLower().trimmed();
    QList<GalleryCard> shown;
    if (needle.isEmpty()) {
        shown = cards;
    } else {
        for (const GalleryCard& card : cards) {
            if (matches(card, needle))
                shown.append(card);
        }
    }
    switch (sort) {
    case Name:
        // By character codes: every upper-case initial before any lower-case one.
        std::stable_sort(
            shown.begin(), shown.end(), [](const GalleryCard& a, const GalleryCard& b) {
                return a.character.name() < b.character.name();
            });
        break;
    case ImportDate:
        std::stable_sort(shown.begin(), shown.end(), newestImportFirst);
        break;
    case LastChatted:
        std::stable_sort(
            shown.begin(), shown.end(), [&lastChatted](const GalleryCard& a, const GalleryCard& b) {
                // A character missing from the hash gives an invalid time, which sorts after every
                // valid one. With A chatted yesterday, B today and C never, the order is B, A, C.
                const QDateTime left = lastChatted.value(a.character.id());
                const QDateTime right = lastChatted.value(b.character.id());
                if (left.isValid() != right.isValid())
                    return left.isValid();
                if (left != right)
                    return left > right;
                return newestImportFirst(a, b);
            });
        break;
    }
    return shown;
}

// `error` must hold an exception, since rethrowing a null pointer is undefined. It is rethrown so
// that the catch clauses can sort it by type; callers read an empty result as "cancelled".
QString GalleryModel::importFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CharacterImportException& failure) {
        return failure.message() == noFileSelected ? QString()
                                                   : ErrorDescription::userMessage(failure);
    } catch (const std::exception& failure) {
        if (const auto fault = StorageFaults::of(failure))
            return StorageFaults::message(*fault);
        return QStringLiteral("Import failed: ") + QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("Import failed: unknown error");
    }
}

// Imports may overlap, so they are counted, and the signal is sent only when the count goes from 0
// to 1 or from 1 to 0. With two running, the second start and the first end are silent. Each call
// with true needs one with false.
void GalleryModel::setImporting(bool running)
{
    m_importing += running ? 1 : -1;
    if (m_importing == (running ? 1 : 0))
        emit importingChanged();
}

void GalleryModel::importCharacter()
{
    if (context())
        pickAndImport();
}

QCoro::Task<void> GalleryModel::pickAndImport()
{
    // The model can be destroyed while the import is awaited. After the await, members may be used
    // only once `self` is found to be set.
    QPointer<GalleryModel> self(this);
    CharacterImportService& service = context()->characterImportService();
    setImporting(true);
    QString failure;
    try {
        co_await service.pickAndImport();
    } catch (...) {
        failure = importFailureText(std::current_exception());
        // A cancelled dialog ends the import without a notice.
        if (failure.isEmpty()) {
            if (self)
                self->setImporting(false);
            co_return;
        }
    }
    if (!self)
        co_return;
    setImporting(false);
    if (failure.isEmpty())
        raiseNotice(importedText, NoticeCenter::Tone::Success);
    else
        raiseNotice(failure, NoticeCenter::Tone::Failure);
}

// URLs that are not local files are skipped; if none remain, nothing starts and no notice appears.
void GalleryModel::importFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (context() && !paths.isEmpty())
        importPaths(paths);
}

// `paths` is taken by value so that the coroutine keeps its own copy: the caller's list is gone
// once importFiles() returns at the first suspension.
QCoro::Task<void> GalleryModel::importPaths(QStringList paths)
{
    QPointer<GalleryModel> self(this);
    CharacterImportService& service = context()->characterImportService();
    setImporting(true);
    QList<LibraryFileImport::Outcome> outcomes;
    for (const QString& path : std::as_const(paths)) {
        LibraryFileImport::Outcome outcome { .path = path };
        // Files are imported one after another, and a failure is caught per file so that the rest
        // still get their turn.
        try {
            co_await service.importFromPath(path);
            outcome.imported = true;
            outcome.text = importedText;
        } catch (...) {
            outcome.text = importFailureText(std::current_exception());
            if (outcome.text.isEmpty())
                outcome.text = noFileSelected;
        }
        // When the model is gone the remaining files are not imported.
        if (!self)
            co_return;
        outcomes.append(outcome);
    }
    // All files share one start, one end and a single summary notice.
    setImporting(false);
    const LibraryFileImport::Summary summary = LibraryFileImport::summarize(outcomes);
    raiseNotice(summary.text, summary.tone);
}
