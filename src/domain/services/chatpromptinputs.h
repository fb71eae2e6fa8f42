#pragma once

#include "cardformatter.h"
#include "domain/entities/appsettingsentity.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/personaentity.h"
#include "plaincardformatter.h"
#include "promptreport.h"

#include <QString>

#include <memory>
#include <optional>

// What every generation of a chat is built from: the resolved prompt and persona of the chat
// and the settings at the moment the user asked.
struct ChatPromptInputs {
    const CardFormatter* cardFormatter = &PlainCardFormatter::instance();
    CharacterEntity character;
    qint64 chatId = 0;
    std::optional<PersonaEntity> persona;
    QString postHistory;
    QString preHistory;
    AppSettingsEntity settings;
    // When set, receives each request as it leaves, with its report; the chat's owner keeps it
    // so the last one can be inspected.
    std::shared_ptr<std::optional<InspectedRequest>> lastSent;
};
