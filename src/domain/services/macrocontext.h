#pragma once

#include <QString>

#include <optional>

// The values the macros of one prompt build expand to.
struct MacroContext {
    QString charName;
    QString userName = QStringLiteral("User");
    QString description;
    QString personality;
    QString scenario;
    QString persona;
    QString mesExamples;
    // Absent when the history holds no such message; the macro then stays in the text.
    std::optional<QString> lastMessage;
    std::optional<QString> lastUserMessage;
    std::optional<QString> lastCharMessage;
};
