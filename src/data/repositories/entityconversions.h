#pragma once

#include "data/database/tables/characterstable.h"
#include "data/database/tables/chatfolderstable.h"
#include "data/database/tables/chatstable.h"
#include "data/database/tables/chatsummariestable.h"
#include "data/database/tables/chattagstable.h"
#include "data/database/tables/lorebookentriestable.h"
#include "data/database/tables/lorebookstable.h"
#include "data/database/tables/messagealternativestable.h"
#include "data/database/tables/messagestable.h"
#include "data/database/tables/personastable.h"
#include "data/database/tables/systempromptstable.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/chatentity.h"
#include "domain/entities/chatfolder.h"
#include "domain/entities/chatsummaryentity.h"
#include "domain/entities/chattag.h"
#include "domain/entities/lorebookentity.h"
#include "domain/entities/lorebookentryentity.h"
#include "domain/entities/messageentity.h"
#include "domain/entities/personaentity.h"
#include "domain/entities/systempromptentity.h"

#include <QStringList>

// Rows to entities and entities to update records. Decoding of stored JSON never fails: a
// text that does not decode gives the documented fallback.
namespace EntityConversions {

// A JSON array of texts, or an empty list for anything else.
QStringList decodeTags(const QString& stored);
// Empty text: no keys; a JSON array: its items as texts; anything else: split at commas, each
// piece trimmed, empty pieces dropped.
QStringList decodeKeys(const QString& stored);
QString encodeTextList(const QStringList& list);

CharacterEntity toEntity(const db::Character& row);
PersonaEntity toEntity(const db::Persona& row);
SystemPromptEntity toEntity(const db::SystemPrompt& row);
ChatEntity toEntity(const db::Chat& row);
MessageEntity toEntity(const db::Message& row);
MessageAlternativeEntity toEntity(const db::MessageAlternative& row);
ChatSummaryEntity toEntity(const db::ChatSummary& row);
LorebookEntity toEntity(const db::Lorebook& row);
LorebookEntryEntity toEntity(const db::LorebookEntry& row);
ChatFolder toEntity(const db::ChatFolder& row);
ChatTag toEntity(const db::ChatTag& row);

template <typename Row>
auto toEntities(const QList<Row>& rows) -> QList<decltype(toEntity(rows.first()))>
{
    QList<decltype(toEntity(rows.first()))> entities;
    entities.reserve(rows.size());
    for (const Row& row : rows)
        entities.append(toEntity(row));
    return entities;
}

// The fields a create writes: no id, no time stamps (the database fills them).
db::CharactersCompanion toNewRow(const CharacterEntity& entity);
db::PersonasCompanion toNewRow(const PersonaEntity& entity);
db::SystemPromptsCompanion toNewRow(const SystemPromptEntity& entity);
db::ChatsCompanion toNewRow(const ChatEntity& entity);
db::LorebooksCompanion toNewRow(const LorebookEntity& entity);
db::LorebookEntriesCompanion toNewRow(const LorebookEntryEntity& entity);

// The fields an update writes: the same plus the id; never `createdAt` (nor `importedAt`).
// Where the table has `updated_at`, it is set to now.
db::CharactersCompanion toUpdatedRow(const CharacterEntity& entity);
db::PersonasCompanion toUpdatedRow(const PersonaEntity& entity);
db::SystemPromptsCompanion toUpdatedRow(const SystemPromptEntity& entity);
db::ChatsCompanion toUpdatedRow(const ChatEntity& entity);
db::LorebooksCompanion toUpdatedRow(const LorebookEntity& entity);
db::LorebookEntriesCompanion toUpdatedRow(const LorebookEntryEntity& entity);

} // namespace EntityConversions
