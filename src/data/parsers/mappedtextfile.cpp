/*
 * Offers a file's text as one view, which points into the mapping when the bytes are valid UTF-8
 * and into m_copy otherwise.
 */
#include "mappedtextfile.h"

#include "core/utils/importfileguard.h"
#include "textfilereader.h"

#include <stdexcept>

MappedTextFile::MappedTextFile(const QString& path, qint64 maxBytes)
{
    if (const auto refusal = ImportFileGuard::openRegular(m_file, path))
        throw std::runtime_error(refusal->toStdString());
    const qint64 size = m_file.size();
    if (size > maxBytes)
        throw std::runtime_error("the file is larger than the import limit");
    const uchar* mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (!mapped) {
        // Reached for an empty file or a refused mapping; the size is checked again because the
        // file may have grown since.
        m_copy = ImportFileGuard::readAtMost(m_file, maxBytes);
        if (m_copy.size() > maxBytes)
            throw std::runtime_error("the file is larger than the import limit");
        m_copy = TextFileReader::normalizedUtf8(std::move(m_copy));
        m_text = m_copy;
        return;
    }
    m_text = QByteArrayView(reinterpret_cast<const char*>(mapped), size);
    if (!m_text.isValidUtf8()) {
        m_copy = TextFileReader::normalizedUtf8(m_text.toByteArray());
        m_text = m_copy;
    } else if (m_text.startsWith("\xEF\xBB\xBF")) {
        // Only the view moves past the three-byte mark; nothing is copied.
        m_text = m_text.sliced(3);
    }
}
