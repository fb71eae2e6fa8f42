/*
 * Translates between database rows and domain entities in both directions. Reading goes through
 * the toEntity overloads, which copy columns and decode the few stored as JSON or delimited text;
 * writing goes through toNewRow, and toUpdatedRow extends that result with the id and, for some
 * tables, an update time. The helpers in the unnamed namespace do the JSON work and answer bad
 * input with an empty result instead of an error. There is no shared state, so calls are
 * independent of each other.
 */
#include "entityconversions.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace EntityConversions {

namespace {

// Separates "not an array" from "an empty array": [] gives an engaged optional, while malformed
// text gives nullopt. decodeKeys relies on that difference to decide whether to split at commas.
std::optional<QJsonArray> parseArray(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Both tests are needed, since a text such as {"a":1} parses without error but is no array.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// Null, array and object items are skipped, so the result can be shorter than the input: ["a", 2,
// true, null] gives "a", "2" and "true".
QStringList arrayTexts(const QJsonArray& array)
{
    QStringList texts;
    for (const QJsonValue& item : array) {
        // Numbers are printed with 17 significant digits, enough to identify any double exactly.
        // Whole numbers stay short, 12 as "12", but 0.1 becomes "0.10000000000000001".
        if (item.isString())
            texts << item.toString();
        else if (item.isDouble())
            texts << QString::number(item.toDouble(), 'g', 17);
        else if (item.isBool())
            texts << (item.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return texts;
}

// UTC keeps stored update times independent of the machine's time zone.
QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

// Fills in the config that belongs to fields.type, which must therefore be set before the call.
// Text that is missing, empty, malformed or not a JSON object leaves both configs as they were.
void decodeConfig(const db::SystemPrompt& row, SystemPromptEntity::Fields& fields)
{
    if (!row.configJson || row.configJson->isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.configJson->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    // The type alone selects the parser. For any other type the stored JSON is ignored, even when
    // it is valid.
    if (fields.type == SystemPromptType::harborLamp)
        fields.harborLampConfig = HarborLampConfig::fromJson(document.object());
    else if (fields.type == SystemPromptType::paprika)
        fields.paprikaConfig = PaprikaConfig::fromJson(document.object());
}

// Counterpart of decodeConfig: only the config matching the entity's type is written. A paprika
// entity that holds just a harborLampConfig gives nullopt.
std::optional<QString> encodeConfig(const SystemPromptEntity& entity)
{
    if (entity.type() == SystemPromptType::harborLamp && entity.harborLampConfig())
        return entity.harborLampConfig()->toJsonText();
    if (entity.type() == SystemPromptType::paprika && entity.paprikaConfig())
        return entity.paprikaConfig()->toJsonText();
    return std::nullopt;
}

} // namespace

// Has no comma fallback, unlike decodeKeys: the stored text a,b gives an empty list here and two
// keys there.
QStringList decodeTags(const QString& stored)
{
    const auto array = parseArray(stored);
    return array ? arrayTexts(*array) : QStringList();
}

QStringList decodeKeys(const QString& stored)
{
    // Splitting an empty text would give no keys either; returning early just saves a parse that
    // is bound to fail.
    if (stored.isEmpty())
        return {};
    // JSON is tried first so that a key may itself contain a comma: ["red, blue"] stays one key.
    // An empty array also returns here, with no keys.
    if (const auto array = parseArray(stored))
        return arrayTexts(*array);
    QStringList keys;
    // For example, " dragon, ,wyrm " gives "dragon" and "wyrm". Malformed JSON ends up here as
    // well and is split like any other text, keeping its brackets and quotes.
    for (const QString& piece : stored.split(QLatin1Char(','))) {
        const QString key = piece.trimmed();
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

// Writes the form that decodeTags and decodeKeys both read back: the list a, b becomes ["a","b"]
// and an empty list becomes []. Keys that were stored as comma-separated text therefore turn into
// JSON when their entry is next written.
QString encodeTextList(const QStringList& list)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

CharacterEntity toEntity(const db::Character& row)
{
    // Designated initializers must follow the order in which the fields are declared, so a new
    // field has to be inserted at its matching place.
    return CharacterEntity({ .id = row.id,
        .name = row.name,
        .description = row.description,
        .personality = row.personality,
        .scenario = row.scenario,
        .firstMessage = row.firstMessage,
        .exampleDialogs = row.exampleDialogs,
        .systemPrompt = row.systemPrompt,
        .postHistoryInstructions = row.postHistoryInstructions,
        .creatorNotes = row.creatorNotes,
        .tags = decodeTags(row.tags),
        .avatarPath = row.avatarPath,
        .sourceJson = row.sourceJson,
        .createdAt = row.createdAt,
        .importedAt = row.importedAt });
}

PersonaEntity toEntity(const db::Persona& row)
{
    return PersonaEntity({ .id = row.id,
        .name = row.name,
        .description = row.description,
        .avatarPath = row.avatarPath,
        .isDefault = row.isDefault,
        .createdAt = row.createdAt });
}

// Builds the fields first and the entity last, because the config can only be decoded once the
// type is known.
SystemPromptEntity toEntity(const db::SystemPrompt& row)
{
    // An empty preHistoryContent falls back to the content column: content "Hi" with an empty
    // pre-history text gives "Hi". A row with both filled uses preHistoryContent.
    SystemPromptEntity::Fields fields { .id = row.id,
        .name = row.name,
        .type = systemPromptTypeFromStorageText(row.type),
        .preHistoryContent = row.preHistoryContent.isEmpty() ? row.content : row.preHistoryContent,
        .postHistoryContent = row.postHistoryContent,
        .harborLampConfig = std::nullopt,
        .paprikaConfig = std::nullopt,
        .sourceFile = row.sourceFile,
        .isDefault = row.isDefault,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt };
    // Reads fields.type, so it has to follow the initialization above and precede the construction
    // of the entity.
    decodeConfig(row, fields);
    return SystemPromptEntity(fields);
}

// lastMessageAt and messageCount travel in this direction only; toNewRow does not copy them back,
// so changing them on an entity does not reach the update record.
ChatEntity toEntity(const db::Chat& row)
{
    return ChatEntity({ .id = row.id,
        .characterId = row.characterId,
        .personaId = row.personaId,
        .systemPromptId = row.systemPromptId,
        .folderId = row.folderId,
        .title = row.title,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt,
        .lastMessageAt = row.lastMessageAt,
        .messageCount = row.messageCount });
}

// The row is converted by itself, so alternatives starts out empty whether or not alternatives are
// stored for the message. They have their own rows and their own overload.
MessageEntity toEntity(const db::Message& row)
{
    return MessageEntity({ .id = row.id,
        .chatId = row.chatId,
        .role = row.role,
        .content = row.content,
        .thinkingContent = row.thinkingContent,
        .activeAlternativeIndex = row.activeAlternativeIndex,
        .tokenCount = row.tokenCount,
        .sortOrder = row.sortOrder,
        .createdAt = row.createdAt,
        .alternatives = {} });
}

MessageAlternativeEntity toEntity(const db::MessageAlternative& row)
{
    return MessageAlternativeEntity({ .id = row.id,
        .messageId = row.messageId,
        .alternativeIndex = row.alternativeIndex,
        .content = row.content,
        .thinkingContent = row.thinkingContent,
        .tokenCount = row.tokenCount,
        .createdAt = row.createdAt });
}

ChatSummaryEntity toEntity(const db::ChatSummary& row)
{
    return ChatSummaryEntity({ .id = row.id,
        .chatId = row.chatId,
        .content = row.content,
        .enabled = row.enabled,
        .lastSummarizedSortOrder = row.lastSummarizedSortOrder,
        .summarizedMessageCount = row.summarizedMessageCount,
        .lastSummarizedAt = row.lastSummarizedAt,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

LorebookEntity toEntity(const db::Lorebook& row)
{
    return LorebookEntity({ .id = row.id,
        .name = row.name,
        .description = row.description,
        .isGlobal = row.isGlobal,
        .scanDepth = row.scanDepth,
        .tokenBudget = row.tokenBudget,
        .ttl = row.ttl,
        .recursiveScanning = row.recursiveScanning,
        .characterId = row.characterId,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

// Both key columns go through decodeKeys, so each may hold a JSON array or comma-separated text,
// independently of the other.
LorebookEntryEntity toEntity(const db::LorebookEntry& row)
{
    return LorebookEntryEntity({ .id = row.id,
        .lorebookId = row.lorebookId,
        .name = row.name,
        .keys = decodeKeys(row.keys),
        .secondaryKeys = decodeKeys(row.secondaryKeys),
        .content = row.content,
        .isEnabled = row.isEnabled,
        .insertionOrder = row.insertionOrder,
        .priority = row.priority,
        .caseSensitive = row.caseSensitive,
        .selective = row.selective,
        .constant = row.constant,
        .position = row.position,
        .createdAt = row.createdAt });
}

ChatFolder toEntity(const db::ChatFolder& row)
{
    return ChatFolder({ .id = row.id,
        .name = row.name,
        .parentFolderId = row.parentFolderId,
        .sortIndex = row.sortIndex,
        .color = row.color,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

ChatTag toEntity(const db::ChatTag& row)
{
    return ChatTag({ .id = row.id,
        .name = row.name,
        .color = row.color,
        .sortIndex = row.sortIndex,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt });
}

db::CharactersCompanion toNewRow(const CharacterEntity& entity)
{
    // insert() takes the columns a new row must supply; the remaining ones are assigned one by
    // one. A column left out here is missing from updates as well, because toUpdatedRow starts
    // from this record.
    db::CharactersCompanion row = db::CharactersCompanion::insert(entity.name());
    row.description = entity.description();
    row.personality = entity.personality();
    row.scenario = entity.scenario();
    row.firstMessage = entity.firstMessage();
    row.exampleDialogs = entity.exampleDialogs();
    row.systemPrompt = entity.systemPrompt();
    row.postHistoryInstructions = entity.postHistoryInstructions();
    row.creatorNotes = entity.creatorNotes();
    row.tags = encodeTextList(entity.tags());
    row.avatarPath = entity.avatarPath();
    row.sourceJson = entity.sourceJson();
    return row;
}

db::PersonasCompanion toNewRow(const PersonaEntity& entity)
{
    db::PersonasCompanion row = db::PersonasCompanion::insert(entity.name());
    row.description = entity.description();
    row.avatarPath = entity.avatarPath();
    row.isDefault = entity.isDefault();
    return row;
}

// The stored type and config must agree, since decodeConfig picks its parser by type. Both are
// derived from the same entity here, which keeps them in step.
db::SystemPromptsCompanion toNewRow(const SystemPromptEntity& entity)
{
    // The pre-history text goes into content as well as into its own column. If an update wrote
    // only preHistoryContent, clearing that text would bring the old content back through the
    // fallback in toEntity.
    db::SystemPromptsCompanion row
        = db::SystemPromptsCompanion::insert(entity.name(), entity.preHistoryContent());
    row.type = systemPromptTypeStorageText(entity.type());
    row.preHistoryContent = entity.preHistoryContent();
    row.postHistoryContent = entity.postHistoryContent();
    row.configJson = encodeConfig(entity);
    row.sourceFile = entity.sourceFile();
    row.isDefault = entity.isDefault();
    return row;
}

db::ChatsCompanion toNewRow(const ChatEntity& entity)
{
    db::ChatsCompanion row = db::ChatsCompanion::insert(entity.characterId());
    row.personaId = entity.personaId();
    row.systemPromptId = entity.systemPromptId();
    row.folderId = entity.folderId();
    row.title = entity.title();
    return row;
}

db::LorebooksCompanion toNewRow(const LorebookEntity& entity)
{
    db::LorebooksCompanion row = db::LorebooksCompanion::insert(entity.name());
    row.description = entity.description();
    row.isGlobal = entity.isGlobal();
    row.scanDepth = entity.scanDepth();
    row.tokenBudget = entity.tokenBudget();
    row.ttl = entity.ttl();
    row.recursiveScanning = entity.recursiveScanning();
    row.characterId = entity.characterId();
    return row;
}

db::LorebookEntriesCompanion toNewRow(const LorebookEntryEntity& entity)
{
    // Keys are written as JSON whatever form they were read in. The lorebookId is taken from the
    // entity as it stands, so it must already name the right book unless the caller of this
    // function deals with it.
    db::LorebookEntriesCompanion row = db::LorebookEntriesCompanion::insert(
        entity.lorebookId(), encodeTextList(entity.keys()), entity.content());
    row.name = entity.name();
    row.secondaryKeys = encodeTextList(entity.secondaryKeys());
    row.isEnabled = entity.isEnabled();
    row.insertionOrder = entity.insertionOrder();
    row.priority = entity.priority();
    row.caseSensitive = entity.caseSensitive();
    row.selective = entity.selective();
    row.constant = entity.constant();
    row.position = entity.position();
    return row;
}

db::CharactersCompanion toUpdatedRow(const CharacterEntity& entity)
{
    // Reusing toNewRow keeps creates and updates writing the same columns; only the id is added
    // for this table.
    db::CharactersCompanion row = toNewRow(entity);
    row.id = entity.id();
    return row;
}

db::PersonasCompanion toUpdatedRow(const PersonaEntity& entity)
{
    db::PersonasCompanion row = toNewRow(entity);
    row.id = entity.id();
    return row;
}

db::SystemPromptsCompanion toUpdatedRow(const SystemPromptEntity& entity)
{
    db::SystemPromptsCompanion row = toNewRow(entity);
    row.id = entity.id();
    // Replaces whatever updatedAt the entity carries, so callers need not maintain it.
    row.updatedAt = now();
    return row;
}

db::ChatsCompanion toUpdatedRow(const ChatEntity& entity)
{
    // Carries over all the columns toNewRow sets, not just changed ones, so the entity should be
    // current: one read before a move to another folder still holds the old folderId.
    db::ChatsCompanion row = toNewRow(entity);
    row.id = entity.id();
    row.updatedAt = now();
    return row;
}

db::LorebooksCompanion toUpdatedRow(const LorebookEntity& entity)
{
    db::LorebooksCompanion row = toNewRow(entity);
    row.id = entity.id();
    row.updatedAt = now();
    return row;
}

db::LorebookEntriesCompanion toUpdatedRow(const LorebookEntryEntity& entity)
{
    // No update time is set for entries, in contrast to the lorebooks that contain them.
    db::LorebookEntriesCompanion row = toNewRow(entity);
    row.id = entity.id();
    return row;
}

} // namespace EntityConversions
