#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a chat file is written from. Plain values; see ChatJsonlExporter.

struct SummaryExportData {
    QString content;
    bool enabled = false;
    std::optional<qint64> lastSummarizedSortOrder;
    qint64 summarizedMessageCount = 0;
    std::optional<QDateTime> lastSummarizedAt;
};

struct MessageExportData {
    QString name;
    bool isUser = false;
    QString mes;
    QDateTime sendDate;
    qint64 swipeId = 0;
    QStringList swipes;
    std::optional<QString> thinking;
};

struct ChatExportData {
    QString characterName;
    QString userName;
    QString title;
    QDateTime createDate;
    QString appVersion;
    QList<MessageExportData> messages;
    std::optional<SummaryExportData> summary;
};
