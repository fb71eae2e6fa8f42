/*
 * Holds the editable form of one character, new or stored, and writes it back through the
 * repository. Setting a positive id loads the card into the fields, tags, greetings and avatar;
 * the setters then change these and mark the form dirty, and saving builds a whole entity from
 * them. Alternate greetings live in the card's source JSON, so they are taken out on load and
 * merged back on save. A picked avatar is copied into the app's folder straight away, and
 * comparing the current path with the stored one tells which copies are unsaved and may be
 * deleted.
 */
#include "app/library/charactereditmodel.h"

#include "app/appcontext.h"
#include "core/constants/importlimits.h"
#include "core/errors/errordescription.h"
#include "core/platform/filepicker.h"
#include "core/utils/importfileguard.h"
#include "domain/repositories/characterrepository.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(editorLog, "CharacterEditScreen")

void removeFile(const std::optional<QString>& path)
{
    if (path && !path->isEmpty() && QFile::exists(*path))
        QFile::remove(*path);
}

} // namespace

CharacterEditModel::CharacterEditModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // A new character has nothing to load, so the form starts ready; a positive id sets it back to
    // loading.
    setReady();
}

CharacterEditModel::~CharacterEditModel()
{
    // A picked avatar that was never saved belongs to nobody.
    if (!m_saved && m_currentAvatar != m_storedAvatar)
        removeFile(m_currentAvatar);
}

void CharacterEditModel::setCharacterId(qint64 id)
{
    // Zero stands for a new character; negative ids are ignored.
    if (id == m_characterId || id < 0)
        return;
    m_characterId = id;
    emit characterIdChanged();
    if (id > 0 && context()) {
        // While this is false, save() does nothing and markDirty() ignores changes, so a
        // half-filled form can neither be stored nor count as edited.
        m_loaded = false;
        emit loadedChanged();
        setLoading();
        load(id);
    }
}

QCoro::Task<void> CharacterEditModel::load(qint64 id)
{
    QPointer<CharacterEditModel> self(this);
    try {
        const CharacterEntity character
            = co_await context()->characterRepository().getCharacterById(id);
        if (!self)
            co_return;
        m_fields = character.fields();
        m_tags = character.tags().join(QStringLiteral(", "));
        m_sourceJson = character.sourceJson();
        m_storedAvatar = character.avatarPath();
        // Equal paths mean there is no unsaved pick. The destructor and useAvatarFile() delete the
        // current file only when the two differ, which protects the picture the stored card uses.
        m_currentAvatar = m_storedAvatar;
        m_greetings = greetingsFrom(m_sourceJson);
        emit formChanged();
        emit greetingsChanged();
        emit avatarChanged();
        // Comes after the form signals: text that the page's fields write back while being filled
        // does not make the form dirty.
        setLoaded();
    } catch (...) {
        if (!self)
            co_return;
        raiseNotice(QStringLiteral("Failed to load character: ")
                + ErrorDescription::describe(std::current_exception()),
            NoticeCenter::Tone::Failure);
        // Without its card there is nothing to edit, so the editor ends instead of showing an
        // error state. The form stays unloaded, which keeps save() shut.
        emit finished();
    }
}

void CharacterEditModel::setLoaded()
{
    m_loaded = true;
    emit loadedChanged();
    setReady();
}

// The reference names the form text to change. Setting the same text again is dropped, so it
// neither signals nor makes the form dirty.
void CharacterEditModel::setField(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    emit formChanged();
    markDirty();
}

void CharacterEditModel::markDirty()
{
    // Signals only on the step from clean to dirty, not on each further edit.
    if (m_dirty || !m_loaded)
        return;
    m_dirty = true;
    emit dirtyChanged();
}

void CharacterEditModel::addGreeting()
{
    m_greetings.append(QString());
    emit greetingsChanged();
    markDirty();
}

void CharacterEditModel::removeGreeting(int index)
{
    if (index < 0 || index >= m_greetings.size())
        return;
    m_greetings.removeAt(index);
    emit greetingsChanged();
    markDirty();
}

void CharacterEditModel::setGreeting(int index, const QString& text)
{
    if (index < 0 || index >= m_greetings.size() || m_greetings.at(index) == text)
        return;
    // The fields hold their own text; no greetingsChanged, which would rebuild them under the
    // cursor.
    m_greetings[index] = text;
    markDirty();
}

QString CharacterEditModel::validateName(const QString& name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name cannot be empty") : QString();
}

QStringList CharacterEditModel::splitTags(const QString& text)
{
    QStringList tags;
    // For example, " elf, ,mage," splits into "elf", " ", "mage" and "", which leaves the tags
    // "elf" and "mage". Repeated tags are kept.
    for (const QString& piece : text.trimmed().split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QStringList CharacterEditModel::greetingsFrom(const std::optional<QString>& sourceJson)
{
    if (!sourceJson)
        return {};
    // Text that does not parse gives a null document, which is no object either, so a broken card
    // simply has no greetings.
    const QJsonDocument document = QJsonDocument::fromJson(sourceJson->toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject root = document.object();
    const QJsonValue data = root.value(QStringLiteral("data"));
    // A card may nest its content under "data" or keep it at the top level. An object there is
    // used; a missing or null one means the root is the card. Any other type, such as "data": "x",
    // gives an empty object and so no greetings, even if the root has some.
    const QJsonObject card = data.isObject()    ? data.toObject()
        : (data.isUndefined() || data.isNull()) ? root
                                                : QJsonObject();
    const QJsonValue greetings = card.value(QStringLiteral("alternate_greetings"));
    if (!greetings.isArray())
        return {};
    QStringList texts;
    for (const QJsonValue& greeting : greetings.toArray()) {
        // Entries that are not strings are turned into text instead of being skipped, so each
        // keeps its place: [1,2] becomes "[1,2]", null becomes "null" and true becomes "true". A
        // save then writes them back as strings.
        if (greeting.isString())
            texts.append(greeting.toString());
        else if (greeting.isArray())
            texts.append(QString::fromUtf8(
                QJsonDocument(greeting.toArray()).toJson(QJsonDocument::Compact)));
        else if (greeting.isObject())
            texts.append(QString::fromUtf8(
                QJsonDocument(greeting.toObject()).toJson(QJsonDocument::Compact)));
        else if (greeting.isNull())
            texts.append(QStringLiteral("null"));
        else
            texts.append(greeting.toVariant().toString());
    }
    return texts;
}

QString CharacterEditModel::buildSourceJson(
    const std::optional<QString>& sourceJson, const QStringList& greetings)
{
    QJsonObject card;
    if (sourceJson && !sourceJson->isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(sourceJson->toUtf8());
        if (document.isObject())
            card = document.object();
    } else {
        // Only a card without any source gets this header; a parsed one keeps the keys it came
        // with.
        card.insert(QStringLiteral("spec"), QStringLiteral("chara_card_v2"));
        card.insert(QStringLiteral("spec_version"), QStringLiteral("2.0"));
    }
    // A missing "data", or one that is not an object, becomes an empty object; otherwise its other
    // keys are carried over. This is a copy, so it must be inserted into the card again below. A
    // card that had its greetings at the top level gets them under "data" from here on, which is
    // where greetingsFrom() looks first.
    QJsonObject data = card.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("alternate_greetings"), QJsonArray::fromStringList(greetings));
    card.insert(QStringLiteral("data"), data);
    return QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact));
}

CharacterEntity CharacterEditModel::formEntity() const
{
    QStringList greetings;
    for (const QString& greeting : m_greetings) {
        // Blank greetings are left out of the saved list only. They stay in m_greetings, so the
        // indexes the page uses do not shift.
        if (!greeting.trimmed().isEmpty())
            greetings.append(greeting.trimmed());
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An edit keeps when the character came in: only a new character is stamped now.
    const bool fresh = m_characterId <= 0;
    // The stored card is replaced as a whole, so what the form does not edit, such as the dates,
    // has to be carried along too. A stored date that is not valid is replaced by the present
    // time.
    return CharacterEntity({
        .id = fresh ? 0 : m_characterId,
        .name = m_fields.name.trimmed(),
        .description = m_fields.description.trimmed(),
        .personality = m_fields.personality.trimmed(),
        .scenario = m_fields.scenario.trimmed(),
        .firstMessage = m_fields.firstMessage.trimmed(),
        .exampleDialogs = m_fields.exampleDialogs.trimmed(),
        .systemPrompt = m_fields.systemPrompt.trimmed(),
        .postHistoryInstructions = m_fields.postHistoryInstructions.trimmed(),
        .creatorNotes = m_fields.creatorNotes.trimmed(),
        .tags = splitTags(m_tags),
        .avatarPath = m_currentAvatar,
        .sourceJson = buildSourceJson(m_sourceJson, greetings),
        .createdAt = fresh || !m_fields.createdAt.isValid() ? now : m_fields.createdAt,
        .importedAt = fresh || !m_fields.importedAt.isValid() ? now : m_fields.importedAt,
    });
}

void CharacterEditModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void CharacterEditModel::save()
{
    // Refuses a second save while one runs, a form still loading and a blank name. It does so
    // silently, so the page has to show validateName()'s text itself.
    if (m_saving || !m_loaded || !validateName(m_fields.name).isEmpty() || !context())
        return;
    store();
}

QCoro::Task<void> CharacterEditModel::store()
{
    QPointer<CharacterEditModel> self(this);
    CharacterRepository& repository = context()->characterRepository();
    setSaving(true);
    // Read before the wait, so that the closing notice matches what was actually done.
    const bool fresh = m_characterId <= 0;
    try {
        CharacterEntity character = formEntity();
        if (fresh) {
            const qint64 id = co_await repository.createCharacter(character);
            Q_UNUSED(id);
        } else {
            co_await repository.updateCharacter(character);
        }
    } catch (...) {
        if (!self)
            co_return;
        // The form stays as it was and m_saved stays false, so the user can try again and a picked
        // avatar still belongs to the editor.
        setSaving(false);
        raiseNotice(QStringLiteral("Failed to save character: ")
                + ErrorDescription::describe(std::current_exception()),
            NoticeCenter::Tone::Failure);
        co_return;
    }
    if (!self)
        co_return;
    // From here the current avatar belongs to the stored card, and the destructor must leave it
    // alone.
    m_saved = true;
    m_dirty = false;
    emit dirtyChanged();
    // The card now points at the new picture: the one it replaced is nobody's any more.
    if (m_storedAvatar && m_storedAvatar != m_currentAvatar)
        removeFile(m_storedAvatar);
    setSaving(false);
    raiseNotice(fresh ? QStringLiteral("Character created") : QStringLiteral("Character updated"),
        NoticeCenter::Tone::Success);
    emit finished();
}

void CharacterEditModel::setPicking(bool picking)
{
    if (m_picking == picking)
        return;
    m_picking = picking;
    emit pickingChanged();
}

void CharacterEditModel::pickAvatar()
{
    // One picker at a time; without a file picker the call does nothing.
    if (m_picking || !context() || !context()->filePicker())
        return;
    pick();
}

QCoro::Task<void> CharacterEditModel::pick()
{
    QPointer<CharacterEditModel> self(this);
    FilePicker* picker = context()->filePicker();
    setPicking(true);
    std::optional<QString> chosen;
    try {
        chosen = co_await picker->pickFile(FileFilter::images());
    } catch (...) {
        // A picker that fails is treated like one that was cancelled: the avatar stays and no
        // notice is raised.
        chosen.reset();
    }
    if (!self)
        co_return;
    setPicking(false);
    if (chosen)
        useAvatarFile(*chosen);
}

void CharacterEditModel::useAvatarFile(const QString& path)
{
    // A folder, a device or a FIFO picked as the picture is refused before it is opened.
    if (const auto refusal = ImportFileGuard::refusal(
            QString::fromLatin1(ImportLimits::avatarLabel), path, ImportLimits::avatarBytes)) {
        raiseNotice(*refusal, NoticeCenter::Tone::Failure);
        return;
    }
    // The copy is made before the earlier pick is removed, so a failed copy leaves the current
    // avatar in place. The reason for a failure goes to the log only.
    const std::optional<QString> copy = copyAvatar(path);
    if (!copy)
        return;
    // An earlier pick in this editor was never saved: it goes.
    if (m_currentAvatar != m_storedAvatar)
        removeFile(m_currentAvatar);
    m_currentAvatar = copy;
    emit avatarChanged();
    markDirty();
}

std::optional<QString> CharacterEditModel::copyAvatar(const QString& path) const
{
    if (!context())
        return std::nullopt;
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "cat.png" gives ".png" and "a.tar.gz" gives ".gz". A name without a dot, or with its only
    // dot in front like ".hidden", gives no extension.
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QDir folder(context()->avatarsDirectory());
    // Creates the folder itself with any missing parents, and succeeds if it is already there.
    if (!folder.mkpath(QStringLiteral("."))) {
        qCWarning(editorLog) << "Failed to copy avatar: cannot create" << folder.path();
        return std::nullopt;
    }
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    // The extension is filled in last, so a percent sign in it is not mistaken for a place marker.
    QString target = folder.filePath(QStringLiteral("avatar_%1%2").arg(stamp).arg(extension));
    // Two picks within one millisecond would get the same name, so the stamp is counted up until
    // the name is free: with avatar_1000.png taken, avatar_1001.png is tried.
    while (QFile::exists(target))
        target = folder.filePath(QStringLiteral("avatar_%1%2").arg(++stamp).arg(extension));
    // Read under the guard rather than copied: the limit holds for what is read, whatever the
    // file claimed when it was checked.
    ImportFileGuard::GuardedRead read;
    try {
        read = ImportFileGuard::read(
            QString::fromLatin1(ImportLimits::avatarLabel), path, ImportLimits::avatarBytes);
    } catch (const std::exception& error) {
        qCWarning(editorLog) << "Failed to copy avatar" << path << error.what();
        return std::nullopt;
    }
    if (read.refusal) {
        qCWarning(editorLog) << "Failed to copy avatar" << *read.refusal;
        return std::nullopt;
    }
    QFile file(target);
    // A short write counts as a failure, and flush() pushes out the buffered bytes, so that an
    // error such as a full disk shows up here and not after the path has been handed on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || file.write(read.bytes) != read.bytes.size() || !file.flush()) {
        qCWarning(editorLog) << "Failed to copy avatar" << path << file.errorString();
        file.close();
        file.remove();
        return std::nullopt;
    }
    return target;
}
