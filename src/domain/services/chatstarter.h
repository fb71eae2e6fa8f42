#pragma once

#include "domain/entities/characterentity.h"

#include <qcoro/qcorotask.h>

class AppDatabase;
class ChatRepository;
class LorebookRepository;
class SettingsRepository;
class SystemPromptRepository;

// Starts a chat with a character: the chat under the default system prompt, its summary
// switched on when summaries are, the character's first message as the opening message with
// the alternate greetings as its other swipes, and the character's lorebooks linked to it.
class ChatStarter {
public:
    ChatStarter(AppDatabase& database, ChatRepository& chats, SystemPromptRepository& prompts,
        LorebookRepository& lorebooks, SettingsRepository& settings);

    // Returns the new chat's id.
    QCoro::Task<qint64> startChat(CharacterEntity character);

private:
    AppDatabase& m_database;
    ChatRepository& m_chats;
    SystemPromptRepository& m_prompts;
    LorebookRepository& m_lorebooks;
    SettingsRepository& m_settings;
};
