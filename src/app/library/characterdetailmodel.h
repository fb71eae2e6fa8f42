#pragma once

#include "app/common/screenmodel.h"
#include "data/database/livequery.h"
#include "domain/entities/characterentity.h"

#include <QVariantList>
#include <qcoro/qcorotask.h>

// The character sheet: the whole card as it is stored (watched, so an edit made since it was
// last shown, or while it is open, is what it shows), the character's lorebooks with their
// entry counts, and its actions: start a chat, delete.
class CharacterDetailModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 characterId READ characterId WRITE setCharacterId NOTIFY characterChanged)
    Q_PROPERTY(QString name READ name NOTIFY characterChanged)
    Q_PROPERTY(QString avatarPath READ avatarPath NOTIFY characterChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY characterChanged)
    // The card's texts in the order the sheet shows them, blank ones left out: a list of
    // { title, text } with the creator notes (Markdown) first when present.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY characterChanged)
    // The creator notes as Markdown for the chat's renderer: cards often write them in HTML,
    // whose emphasis and paragraphs are kept and whose other tags (images, links) are dropped.
    Q_PROPERTY(QString creatorNotes READ creatorNotes NOTIFY characterChanged)
    // { name, entryCount } for each lorebook of the character.
    Q_PROPERTY(QVariantList lorebooks READ lorebooks NOTIFY lorebooksChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CharacterDetailModel(AppContext* context, QObject* parent = nullptr);

    qint64 characterId() const { return m_character.id(); }
    void setCharacterId(qint64 id);
    QString name() const { return m_character.name(); }
    QString avatarPath() const { return m_character.avatarPath().value_or(QString()); }
    QStringList tags() const { return m_character.tags(); }
    QString creatorNotes() const;
    QVariantList sections() const;
    QVariantList lorebooks() const { return m_lorebooks; }
    bool busy() const { return m_busy; }

    // "3 entries", "1 entry".
    Q_INVOKABLE static QString entryCountText(int count);

    // Starts a chat with the character; chatStarted carries the new chat's id.
    Q_INVOKABLE void startChat();
    // Deletes the character with its chats and lorebooks (the caller has asked first).
    Q_INVOKABLE void remove();

signals:
    void characterChanged();
    void lorebooksChanged();
    void busyChanged();
    void chatStarted(qint64 chatId);
    void removed();

private:
    void setCharacter(const CharacterEntity& character);
    QCoro::Task<void> loadLorebooks(qint64 characterId);
    QCoro::Task<void> start(qint64 characterId);
    QCoro::Task<void> deleteCharacter(CharacterEntity character);
    void setBusy(bool busy);

    qint64 m_watchedId = 0;
    Watch<CharacterEntity> m_watch;
    CharacterEntity m_character;
    QVariantList m_lorebooks;
    bool m_busy = false;
};
