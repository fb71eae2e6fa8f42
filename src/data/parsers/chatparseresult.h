#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The records a chat file is read into. Plain values; see ChatJsonlParser.

// The summary this program keeps in a chat file's metadata.
struct ParsedSummaryData {
    QString content;
    bool enabled = false;
    std::optional<qint64> lastSummarizedSortOrder;
    qint64 summarizedMessageCount = 0;
    std::optional<QDateTime> lastSummarizedAt;

    bool operator==(const ParsedSummaryData&) const = default;
};

struct ChatMetadata {
    QString characterName;
    std::optional<QDateTime> createDate;
    std::optional<QString> title;
    std::optional<ParsedSummaryData> summary;

    bool operator==(const ChatMetadata&) const = default;
};

// One message line. `swipes` is never empty and `mes` is the swipe at `swipeId`.
struct ParsedMessage {
    bool isUser = false;
    QString mes;
    std::optional<QDateTime> sendDate;
    qint64 swipeId = 0;
    QStringList swipes;
    std::optional<QString> thinking;

    bool operator==(const ParsedMessage&) const = default;
};

struct ChatParseResult {
    ChatMetadata metadata;
    QList<ParsedMessage> messages; // in file order, malformed lines left out
};
