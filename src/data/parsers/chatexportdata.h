#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What a chat file is written from. Plain values; see ChatJsonlExporter.

struct SummaryExportData {
    QString content;
    bool enabled = false;
    std::optional<qint64> lastSummarizedSortOrder;
    qint64 summarizedMessageCount = 0;
    std::optional<QDateTime> lastSummarizedAt;
};

// A message text to write: a QString, or the UTF-8 the database holds, which is written without
// a detour through UTF-16.
class ExportText {
public:
    ExportText() = default;
    ExportText(QString text)
        : m_text(std::move(text))
    {
    }
    ExportText(const char* text)
        : m_text(QString::fromUtf8(text))
    {
    }
    static ExportText fromUtf8(QByteArray utf8)
    {
        ExportText text;
        text.m_text = std::move(utf8);
        return text;
    }

    bool isUtf8() const { return std::holds_alternative<QByteArray>(m_text); }
    const QString& text() const { return std::get<QString>(m_text); }
    const QByteArray& utf8() const { return std::get<QByteArray>(m_text); }
    // In the units of its form: UTF-16 code units or bytes.
    qsizetype size() const { return isUtf8() ? utf8().size() : text().size(); }

private:
    std::variant<QString, QByteArray> m_text;
};

struct MessageExportData {
    QString name;
    bool isUser = false;
    ExportText mes;
    QDateTime sendDate;
    qint64 swipeId = 0;
    QList<ExportText> swipes;
    std::optional<ExportText> thinking;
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
