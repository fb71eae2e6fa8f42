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
        // A CR directly followed by LF is one line end; a CR last in the buffer ends the line on
        // its own, and an LF arriving next is an empty line.
        const qsizetype terminator
            = (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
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
    if (rest.isEmpty())
        return std::nullopt;
    return processLine(rest);
}

std::optional<ChatCompletionChunk> SseParser::processLine(QByteArrayView line) const
{
    if (line.isEmpty() || line.front() == ':')
        return std::nullopt;
    QByteArrayView payload;
    if (line.startsWith("data: "))
        payload = line.sliced(6);
    else if (line.startsWith("data:"))
        payload = line.sliced(5);
    else
        return std::nullopt; // event, id and retry fields

    // Malformed UTF-8 becomes U+FFFD, so a broken character does not cost the whole event.
    const QString text = QString::fromUtf8(payload).trimmed();
    if (text.isEmpty() || text == QLatin1StringView("[DONE]"))
        return std::nullopt;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        skipMalformed(parseError.errorString());
        return std::nullopt;
    }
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
