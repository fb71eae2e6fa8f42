#pragma once

#include "cardformatter.h"
#include "plaincardformatter.h"

#include <QString>

// The system prompt of a chat, ready for the context builder.
struct ResolvedPrompt {
    QString preHistory; // first in the system message, before the card
    QString postHistory; // a system message after the history
    const CardFormatter* cardFormatter = &PlainCardFormatter::instance();

    bool operator==(const ResolvedPrompt&) const = default;
};
