#pragma once

#include <QByteArray>
#include <QString>

// Writes an exported file in one piece: the bytes go to a new file beside the target, which is
// renamed over the target only once every byte was written. A failed write leaves the target as
// it was (or absent) and no stray file behind.
class ExportFileWriter {
public:
    // Throws std::runtime_error with the system's reason when any step fails.
    static void write(const QString& path, const QByteArray& bytes);
};
