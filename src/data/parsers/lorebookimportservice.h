#pragma once

#include "parsedcharacterbook.h"

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

class FilePicker;
class LorebookRepository;

// Imports a lorebook file as a new stand-alone lorebook (not global, tied to no character).
// Three shapes are read: a Character Book, a world-info object whose `entries` is an object
// keyed by entry, or either of them wrapped under `character_book`. The lorebook and its entries
// are stored in one transaction. Failures throw LorebookImportException.
class LorebookImportService {
public:
    // Without a file picker (no window to show one in) every pick finds nothing.
    explicit LorebookImportService(LorebookRepository& lorebooks, FilePicker* picker = nullptr);

    // Lets the user choose a .json file; "No file selected" when they choose none.
    QCoro::Task<qint64> pickAndImportLorebook();

    // Returns the new lorebook's id.
    QCoro::Task<qint64> importFromPath(QString path);

    // The book a file's text holds, with its entries counted and limited; stores nothing.
    static ParsedCharacterBook parseLorebook(const QString& text);

private:
    static QJsonObject detectAndExtract(const QJsonObject& root, const QByteArray& json);
    QCoro::Task<qint64> persistLorebook(ParsedCharacterBook book);

    LorebookRepository& m_lorebooks;
    FilePicker* m_picker;
};
