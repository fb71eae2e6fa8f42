/*
 * Walks the raw bytes of a JSON text with one forward-moving cursor, m_pos, which its methods
 * share. The search runs objectKeys on the root object; where the wanted member holds an object,
 * objectKeys calls itself on that object to gather the keys, while skipValue steps over other
 * values without decoding them. A failure in any step ends the whole scan, and memberKeys turns it
 * into an empty list.
 */
#include "jsonkeyorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

JsonKeyOrder::JsonKeyOrder(const QByteArray& json)
    : m_json(json)
{
}

QStringList JsonKeyOrder::memberKeys(const QByteArray& json, const QString& member)
{
    // The scanner refers to the caller's bytes without copying them, so it must not outlive them.
    JsonKeyOrder scanner(json);
    return scanner.objectKeys(&member).value_or(QStringList());
}

void JsonKeyOrder::skipSpace()
{
    while (m_pos < m_json.size()) {
        const char c = m_json.at(m_pos);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++m_pos;
    }
}

bool JsonKeyOrder::skipString()
{
    if (m_pos >= m_json.size() || m_json.at(m_pos) != '"')
        return false;
    for (++m_pos; m_pos < m_json.size(); ++m_pos) {
        const char c = m_json.at(m_pos);
        // The character after a backslash is passed over unread, so an escaped quote does not end
        // the string: in "a\"b" only the last quote does.
        if (c == '\\')
            ++m_pos;
        else if (c == '"') {
            ++m_pos;
            return true;
        }
    }
    return false;
}

std::optional<QString> JsonKeyOrder::readString()
{
    const qsizetype start = m_pos;
    if (!skipString())
        return std::nullopt;
    // The view leaves out both quotes: a literal "ab" starting at 5 puts m_pos at 9, so 9 - 5 - 2
    // = 2 bytes are taken from position 6.
    const QByteArrayView inner(m_json.constData() + start + 1, m_pos - start - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner);
    // The decoder handles the escapes: wrap the literal in an array and read it back.
    const QJsonDocument document
        = QJsonDocument::fromJson('[' + m_json.mid(start, m_pos - start) + ']');
    if (!document.isArray() || !document.array().at(0).isString())
        return std::nullopt;
    return document.array().at(0).toString();
}

bool JsonKeyOrder::skipValue()
{
    // Nesting is counted, not recursed into, so a deeply nested value costs no stack.
    qsizetype depth = 0;
    do {
        skipSpace();
        if (m_pos >= m_json.size())
            return false;
        const char c = m_json.at(m_pos);
        // A string is stepped over whole, since a brace or bracket inside it must not change the
        // depth.
        if (c == '"') {
            if (!skipString())
                return false;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++m_pos;
        } else if (c == '}' || c == ']') {
            --depth;
            ++m_pos;
        } else {
            // A literal, a number, or the separators inside a container.
            ++m_pos;
            // At depth 0 a number or literal runs up to the next delimiter, which is left for the
            // caller. Inside a container one byte per round is enough, as only the depth matters
            // there.
            while (depth == 0 && m_pos < m_json.size()
                && QByteArrayView(",}] \t\r\n").indexOf(m_json.at(m_pos)) < 0)
                ++m_pos;
        }
    } while (depth > 0);
    // A closing bracket with nothing open brings the depth to -1 and is refused here.
    return depth == 0;
}

std::optional<QStringList> JsonKeyOrder::objectKeys(const QString* descendInto)
{
    skipSpace();
    if (m_pos >= m_json.size() || m_json.at(m_pos) != '{')
        return std::nullopt;
    ++m_pos;
    QStringList keys;
    QSet<QString> seen;
    std::optional<QStringList> found;
    while (true) {
        skipSpace();
        if (m_pos >= m_json.size())
            return std::nullopt;
        // The cursor stays on the closing brace; the call that descended into this object steps
        // over it.
        if (m_json.at(m_pos) == '}')
            break;
        if (m_json.at(m_pos) == ',') {
            ++m_pos;
            continue;
        }
        const std::optional<QString> key = readString();
        if (!key)
            return std::nullopt;
        skipSpace();
        if (m_pos >= m_json.size() || m_json.at(m_pos) != ':')
            return std::nullopt;
        ++m_pos;
        skipSpace();
        if (descendInto && *key == *descendInto && m_pos < m_json.size()
            && m_json.at(m_pos) == '{') {
            // A later duplicate of the member wins, as it does when the file is decoded.
            found = objectKeys(nullptr);
            if (!found)
                return std::nullopt;
            ++m_pos; // its closing brace
        } else if (!skipValue()) {
            return std::nullopt;
        }
        // A repeated key keeps its first place: {"b":1,"a":2,"b":3} gives b, a.
        if (!seen.contains(*key)) {
            seen.insert(*key);
            keys.append(*key);
        }
    }
    if (descendInto)
        return found;
    return keys;
}
