#pragma once

#include <QString>

// The picture shown beside an error; the views map each to an icon of the icon font.
enum class ErrorIcon {
    DataArray,
    Timer,
    KeyOff,
    WifiOff,
    Report,
    CloudOff,
    Shield,
    ErrorOutline,
    Storage,
    Lock,
};

// What the user sees for an error: an icon, a title, a message, and whether a screen may offer
// to try again.
struct ErrorInfo {
    ErrorIcon icon = ErrorIcon::ErrorOutline;
    QString title;
    QString message;
    bool canRetry = false;

    bool operator==(const ErrorInfo&) const = default;
};
