#pragma once

#include "app/common/screenmodel.h"
#include "domain/entities/characterentity.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

// The character editor: creates a character by hand, or with an id loads it and saves it back.
// The form's fields are properties; any change after loading marks the form dirty. An avatar
// picked here is copied into the avatars folder at once; a copy that is never saved is removed
// when the editor goes, and the old avatar file when a save replaces it.
class CharacterEditModel : public ScreenModel {
    Q_OBJECT
    // The character edited; 0 to create one.
    Q_PROPERTY(qint64 characterId READ characterId WRITE setCharacterId NOTIFY characterIdChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY characterIdChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(QString personality READ personality WRITE setPersonality NOTIFY formChanged)
    Q_PROPERTY(QString scenario READ scenario WRITE setScenario NOTIFY formChanged)
    Q_PROPERTY(QString firstMessage READ firstMessage WRITE setFirstMessage NOTIFY formChanged)
    Q_PROPERTY(
        QString exampleDialogs READ exampleDialogs WRITE setExampleDialogs NOTIFY formChanged)
    Q_PROPERTY(QString creatorNotes READ creatorNotes WRITE setCreatorNotes NOTIFY formChanged)
    Q_PROPERTY(QString systemPrompt READ systemPrompt WRITE setSystemPrompt NOTIFY formChanged)
    Q_PROPERTY(QString postHistoryInstructions READ postHistoryInstructions WRITE
            setPostHistoryInstructions NOTIFY formChanged)
    Q_PROPERTY(QString tags READ tags WRITE setTags NOTIFY formChanged)
    Q_PROPERTY(QStringList greetings READ greetings NOTIFY greetingsChanged)
    Q_PROPERTY(QString avatarPath READ avatarPath NOTIFY avatarChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)

public:
    explicit CharacterEditModel(AppContext* context, QObject* parent = nullptr);
    ~CharacterEditModel() override;

    qint64 characterId() const { return m_characterId; }
    void setCharacterId(qint64 id);
    bool editing() const { return m_characterId > 0; }
    bool loaded() const { return m_loaded; }

    QString name() const { return m_fields.name; }
    void setName(const QString& text) { setField(m_fields.name, text); }
    QString description() const { return m_fields.description; }
    void setDescription(const QString& text) { setField(m_fields.description, text); }
    QString personality() const { return m_fields.personality; }
    void setPersonality(const QString& text) { setField(m_fields.personality, text); }
    QString scenario() const { return m_fields.scenario; }
    void setScenario(const QString& text) { setField(m_fields.scenario, text); }
    QString firstMessage() const { return m_fields.firstMessage; }
    void setFirstMessage(const QString& text) { setField(m_fields.firstMessage, text); }
    QString exampleDialogs() const { return m_fields.exampleDialogs; }
    void setExampleDialogs(const QString& text) { setField(m_fields.exampleDialogs, text); }
    QString creatorNotes() const { return m_fields.creatorNotes; }
    void setCreatorNotes(const QString& text) { setField(m_fields.creatorNotes, text); }
    QString systemPrompt() const { return m_fields.systemPrompt; }
    void setSystemPrompt(const QString& text) { setField(m_fields.systemPrompt, text); }
    QString postHistoryInstructions() const { return m_fields.postHistoryInstructions; }
    void setPostHistoryInstructions(const QString& text)
    {
        setField(m_fields.postHistoryInstructions, text);
    }
    QString tags() const { return m_tags; }
    void setTags(const QString& text) { setField(m_tags, text); }
    QStringList greetings() const { return m_greetings; }
    QString avatarPath() const { return m_currentAvatar.value_or(QString()); }
    bool dirty() const { return m_dirty; }
    bool saving() const { return m_saving; }
    bool picking() const { return m_picking; }

    Q_INVOKABLE void addGreeting();
    Q_INVOKABLE void removeGreeting(int index);
    Q_INVOKABLE void setGreeting(int index, const QString& text);

    // "Name cannot be empty" for a name of blanks, else "".
    Q_INVOKABLE static QString validateName(const QString& name);
    // Stores the form; on success says so and emits finished. Ignored while a save runs.
    Q_INVOKABLE void save();
    // Lets the user choose an image and copies it in as the avatar shown.
    Q_INVOKABLE void pickAvatar();
    // Uses the image at `path` as the avatar shown, as a pick does.
    void useAvatarFile(const QString& path);

    // The tags field as a list: split at commas, trimmed, empty pieces dropped.
    static QStringList splitTags(const QString& text);
    // The alternate greetings a card's JSON holds (under `data`, or at the root), as written.
    static QStringList greetingsFrom(const std::optional<QString>& sourceJson);
    // The card JSON saved: the loaded card with its alternate greetings replaced, or a new V2
    // card holding only them.
    static QString buildSourceJson(
        const std::optional<QString>& sourceJson, const QStringList& greetings);

signals:
    void characterIdChanged();
    void loadedChanged();
    void formChanged();
    void greetingsChanged();
    void avatarChanged();
    void dirtyChanged();
    void savingChanged();
    void pickingChanged();
    // The editor is done (saved, or the character could not be loaded): it closes.
    void finished();

private:
    void setField(QString& field, const QString& text);
    void markDirty();
    void setSaving(bool saving);
    void setPicking(bool picking);
    void setLoaded();
    CharacterEntity formEntity() const;
    QCoro::Task<void> load(qint64 id);
    QCoro::Task<void> store();
    QCoro::Task<void> pick();
    // A copy of `path` in the avatars folder, or none when copying failed.
    std::optional<QString> copyAvatar(const QString& path) const;

    qint64 m_characterId = 0;
    CharacterEntity::Fields m_fields;
    QString m_tags;
    QStringList m_greetings;
    std::optional<QString> m_sourceJson;
    std::optional<QString> m_storedAvatar;
    std::optional<QString> m_currentAvatar;
    bool m_loaded = true;
    bool m_dirty = false;
    bool m_saving = false;
    bool m_picking = false;
    bool m_saved = false;
};
