#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "app/library/galleryquery.h"
#include "domain/entities/characterentity.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <qcoro/qcorotask.h>

class QAbstractItemModel;

// One card of the gallery: the character and what the list needs of it, worked out once when
// the character arrives rather than on every keystroke or scroll.
struct GalleryCard {
    CharacterEntity character;
    QString preview;
    // Lower-cased, for searching.
    QString nameKey;
    QStringList tagKeys;
    QString descriptionKey;

    bool operator==(const GalleryCard& other) const { return character == other.character; }
};

// The character gallery: every character as a card (roles characterId, name, preview,
// avatarPath, shownTags, moreTags), filtered by the search text and sorted, and the card
// import from the file dialog or from files dropped on the window.
class GalleryModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* characters READ characters CONSTANT)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(int sortOption READ sortOption WRITE setSortOption NOTIFY sortOptionChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    enum SortOption { Name, ImportDate, LastChatted };
    Q_ENUM(SortOption)

    // How many tags a card shows before "+n more".
    static constexpr int shownTagCount = 3;

    explicit GalleryModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* characters();
    QString searchQuery() const { return m_query->text; }
    void setSearchQuery(const QString& text);
    int sortOption() const { return m_query->sort; }
    void setSortOption(int option);
    bool empty() const { return m_list->empty(); }
    bool importing() const { return m_importing > 0; }

    void reload() override;

    // Lets the user choose a card file and imports it.
    Q_INVOKABLE void importCharacter();
    // Imports each local file (a drop on the gallery), one result per file.
    Q_INVOKABLE void importFiles(const QList<QUrl>& urls);
    // True the first time a card is shown for a character that was not in the first list the
    // gallery showed: that card animates in, once.
    Q_INVOKABLE bool arrives(qint64 characterId);

    // A card's preview: the creator notes, or the description when there are none, without
    // HTML tags, its line breaks and runs of blanks made single blanks, trimmed.
    static QString previewFor(const CharacterEntity& character);
    static GalleryCard cardFor(const CharacterEntity& character);
    // The cards shown for `query` (lower-cased and trimmed: found in the name, a tag or the
    // description) in the order `sort` asks for. Last chatted: the newest chat first, then the
    // characters never chatted with, newest import first.
    static QList<GalleryCard> filterAndSort(const QList<GalleryCard>& cards, const QString& query,
        SortOption sort, const QHash<qint64, QDateTime>& lastChatted);
    // The text a failed import is reported by; empty for a cancelled file dialog.
    static QString importFailureText(const std::exception_ptr& error);

signals:
    void searchQueryChanged();
    void sortOptionChanged();
    void emptyChanged();
    void importingChanged();

private:
    void refilter();
    void setImporting(bool running);
    QCoro::Task<void> pickAndImport();
    QCoro::Task<void> importPaths(QStringList paths);

    // Without a context (tests) the model keeps its own.
    GalleryQuery m_localQuery;
    GalleryQuery* m_query;
    LiveListModel<GalleryCard>* m_list;
    Watch<QList<GalleryCard>> m_characters;
    Watch<QHash<qint64, QDateTime>> m_lastChatted;
    QHash<qint64, QDateTime> m_lastChattedTimes;
    int m_importing = 0;
    QSet<qint64> m_shownIds;
    bool m_seeded = false;
};
