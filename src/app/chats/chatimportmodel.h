#pragma once

#include "app/common/screenmodel.h"
#include "data/parsers/chatparseresult.h"
#include "domain/entities/characterentity.h"

#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <optional>

// Importing a chat file from the chat list: the file dialog and the parse, then the character
// the chat belongs to (the one named in the file first, marked as the best match), then the
// store. A cancel at either step ends it without a word.
class ChatImportModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The character the file names.
    Q_PROPERTY(QString fileCharacterName READ fileCharacterName NOTIFY charactersChanged)
    // { characterId, name, avatarPath, bestMatch } for each character whose name holds the
    // query: best matches first, then by name.
    Q_PROPERTY(QVariantList characters READ characters NOTIFY charactersChanged)
    // The picker's search text; empty shows every character.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY charactersChanged)
    Q_PROPERTY(bool charactersLoading READ charactersLoading NOTIFY charactersChanged)
    Q_PROPERTY(bool charactersFailed READ charactersFailed NOTIFY charactersChanged)

public:
    explicit ChatImportModel(AppContext* context, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    QString fileCharacterName() const
    {
        return m_parsed ? m_parsed->metadata.characterName : QString();
    }
    QVariantList characters() const { return m_characters; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool charactersLoading() const { return m_charactersLoading; }
    bool charactersFailed() const { return m_charactersFailed; }

    // Opens the file dialog and reads the chosen file; characterWanted follows.
    Q_INVOKABLE void start();
    // Reads the characters again (the picker's "Retry").
    Q_INVOKABLE void loadCharacters();
    // Stores the chat read as a chat of that character; imported carries the new chat's id.
    Q_INVOKABLE void choose(qint64 characterId);
    // Drops the file read (the picker was cancelled).
    Q_INVOKABLE void cancel();
    // Reads chat files opened from outside the app, one at a time: each asks for its
    // character in turn, after any import under way.
    Q_INVOKABLE void openFiles(const QStringList& paths);

    // The characters with those whose name equals `name` in any letter case first, each group
    // in name order as the user's language sorts it, ignoring letter case and accents.
    static QList<CharacterEntity> bestMatchesFirst(
        QList<CharacterEntity> characters, const QString& name);
    // Whether `name` holds `query`, ignoring letter case and accents.
    static bool nameHolds(const QString& name, const QString& query);
    // The text a failed import is reported by.
    static QString failureText(const std::exception_ptr& error);

signals:
    void busyChanged();
    void charactersChanged();
    // A file was read: the picker should open.
    void characterWanted();
    void imported(qint64 chatId);

private:
    QCoro::Task<void> pickAndParse();
    QCoro::Task<void> readCharacters();
    QCoro::Task<void> store(ChatParseResult result, qint64 characterId);
    void setBusy(bool busy);
    // Reads the next waiting file, unless a file is read or stored now.
    void openNextFile();
    void openNextFileLater();
    void showCharacters();

    std::optional<ChatParseResult> m_parsed;
    QStringList m_waitingFiles;
    QVariantList m_allCharacters;
    QVariantList m_characters;
    QString m_query;
    bool m_charactersLoading = false;
    bool m_charactersFailed = false;
    bool m_busy = false;
};
