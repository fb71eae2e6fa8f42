#include "sseparser.h"

#include "core/errors/failure.h"
#include "core/utils/logger.h"
#include "data/api/errorbody.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const Logger& logger()
{
    static const Logger instance("SSE");
    return instance;
}

void skipMalformed(const QString& error)
{
    logger().warning(QStringLiteral("Skipping malformed SSE data: ") + error);
}

} // namespace

void SseParser::append(QByteArrayView bytes)
{
    compact();
    m_buffer.append(bytes);
}

void SseParser::compact()
{
    // Drop consumed lines in one move per piece, not one per line.
    if (m_lineStart == 0)
        return;
    m_buffer.remove(0, m_lineStart);
    m_lineStart = 0;
}

std::optional<ChatCompletionChunk> SseParser::next()
{
    while (true) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        // The LF of a CRLF whose CR ended the previous piece: the line has already ended.
        if (m_afterCarriageReturn && m_lineStart < size) {
            m_afterCarriageReturn = false;
            if (data[m_lineStart] == '\n') {
                ++m_lineStart;
                continue;
            }
        }
        qsizetype end = m_lineStart + m_scanned;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end == size) {
            m_scanned = end - m_lineStart;
            if (m_scanned > maxLineBytes) {
                throw ServerFailure(
                    QStringLiteral("The server sent an event line longer than 16 MiB."));
            }
            return std::nullopt;
        }
        const QByteArrayView line(data + m_lineStart, end - m_lineStart);
        qsizetype terminator = 1;
        if (data[end] == '\r') {
            if (end + 1 < size)
                terminator = data[end + 1] == '\n' ? 2 : 1;
            else
                m_afterCarriageReturn = true;
        }
        m_lineStart = end + terminator;
        m_scanned = 0;
        if (auto chunk = processLine(line))
            return chunk;
    }
}

std::optional<ChatCompletionChunk> SseParser::finish()
{
    const QByteArray rest = m_buffer.mid(m_lineStart).trimmed();
    m_buffer.clear();
    m_lineStart = 0;
    m_scanned = 0;
    m_afterCarriageReturn = false;
    std::optional<ChatCompletionChunk> chunk;
    if (!rest.isEmpty())
        chunk = processLine(rest);
    dropPending();
    return chunk;
}

std::optional<ChatCompletionChunk> SseParser::processLine(QByteArrayView line)
{
    // A blank line ends the event: data that has not become JSON by now never will.
    if (line.isEmpty()) {
        dropPending();
        return std::nullopt;
    }
    if (line.front() == ':')
        return std::nullopt;
    if (line.startsWith("data: "))
        return processData(line.sliced(6));
    if (line.startsWith("data:"))
        return processData(line.sliced(5));
    return std::nullopt; // event, id and retry fields
}

namespace {

// The payload as JSON text: malformed UTF-8 becomes U+FFFD, so a broken character does not cost
// the whole event.
QByteArray cleanedPayload(QByteArrayView payload)
{
    return QString::fromUtf8(payload).trimmed().toUtf8();
}

std::optional<QJsonDocument> decoded(const QByteArray& payload, QString* error = nullptr)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return document;
    if (error)
        *error = parseError.errorString();
    return std::nullopt;
}

std::optional<ChatCompletionChunk> chunkOf(const QJsonDocument& document)
{
    if (!document.isObject()) {
        skipMalformed(QStringLiteral("Expected a JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // Providers report errors that happen after the stream started as an event of their own; it
    // must end the reply, not be read as an empty chunk.
    if (object.contains(QLatin1StringView("error"))
        && !object.contains(QLatin1StringView("choices")))
        throw ServerFailure(ErrorBody::message(object));
    try {
        return ChatCompletionChunk::fromJson(object);
    } catch (const std::exception& error) {
        skipMalformed(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

std::optional<ChatCompletionChunk> SseParser::processData(QByteArrayView data)
{
    const QByteArray payload = cleanedPayload(data);
    if (m_pending.isEmpty()) {
        if (payload.isEmpty() || payload == "[DONE]")
            return std::nullopt;
        if (const auto document = decoded(payload))
            return chunkOf(*document);
        m_pending = payload;
        return std::nullopt;
    }

    if (payload == "[DONE]") {
        dropPending();
        return std::nullopt;
    }
    QByteArray joined = m_pending + '\n' + payload;
    if (joined.size() > maxLineBytes) {
        m_pending.clear();
        throw ServerFailure(QStringLiteral("The server sent an event longer than 16 MiB."));
    }
    if (const auto document = decoded(joined)) {
        m_pending.clear();
        return chunkOf(*document);
    }
    // A line that is whole JSON on its own after data that never was: the earlier data was
    // broken, and a server that ends no event with a blank line goes on as before.
    if (const auto document = decoded(payload)) {
        dropPending();
        return chunkOf(*document);
    }
    m_pending = std::move(joined);
    return std::nullopt;
}

void SseParser::dropPending()
{
    if (m_pending.isEmpty())
        return;
    QString error;
    decoded(m_pending, &error);
    m_pending.clear();
    skipMalformed(error);
}
