/*
 * Chooses in the constructor whether m_text views the mapping or m_copy, and takes a byte-order
 * mark off the mapped view by moving its start.
 */
#include "mappedtextfile.h"

#include "textfilereader.h"

#include <stdexcept>

MappedTextFile::MappedTextFile(const QString& path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error(m_file.errorString().toStdString());
    const qint64 size = m_file.size();
    // An empty file is not mapped and takes the same copying path as a failed mapping.
    const uchar* mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (!mapped) {
        m_copy = TextFileReader::readUtf8Bytes(path);
        m_text = m_copy;
        return;
    }
    m_text = QByteArrayView(reinterpret_cast<const char*>(mapped), size);
    if (!m_text.isValidUtf8()) {
        m_copy = TextFileReader::normalizedUtf8(m_text.toByteArray());
        m_text = m_copy;
    } else if (m_text.startsWith("\xEF\xBB\xBF")) {
        m_text = m_text.sliced(3);
    }
}
