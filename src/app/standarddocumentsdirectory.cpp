/*
 * Asks Qt for the user's documents folder; the result may be empty.
 */
#include "standarddocumentsdirectory.h"

#include <QStandardPaths>

QString StandardDocumentsDirectory::path() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
