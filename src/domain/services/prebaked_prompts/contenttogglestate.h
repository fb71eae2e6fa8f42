#pragma once

#include <QString>

// How a content topic is treated by the Harbor-Lamp prompt.
enum class ContentToggleState {
    encouraged,
    allowed,
    forbidden,
};

QString contentToggleStateName(ContentToggleState state);
// "encouraged" and "forbidden" read as themselves; anything else as allowed.
ContentToggleState contentToggleStateFromName(const QString& name);
