#pragma once

#include "app/common/noticecenter.h"
#include "data/parsers/stimportresult.h"
#include "domain/entities/systempromptentity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>

class AppContext;

// Files handed to the app from outside (named on the command line, opened from the file
// manager, dropped on the window): what each one is by its content, and the import of each kind
// that needs no further choice. A chat file also needs the character it belongs to, so it is
// only recognised here.
namespace LibraryFileImport {

enum class Kind { Card, Lorebook, Preset, Chat };

// By the first bytes and, for JSON, by the keys of the root object; never by the name alone
// unless the content says nothing.
Kind detect(const QString& path);
// "character", "lorebook", "prompt" or "chat".
QString kindName(Kind kind);

struct Imported {
    qint64 id = 0;
    // What the reader noticed but imported anyway (a preset's non-fatal warnings).
    QStringList warnings;
};

// A preset file read and parsed, after the size guard (whose refusal is a NamedException).
StImportResult readPreset(const QString& path);
// The imported system prompt that a parsed preset becomes, named `name`.
SystemPromptEntity importedPrompt(
    const StImportResult& preset, const QString& name, const QString& fileName);

// Imports a card, a lorebook or a preset (as an imported system prompt). Throws what the
// importer throws; a preset that cannot be imported throws its fatal warning. Not for chats.
QCoro::Task<Imported> importFile(AppContext& app, QString path, Kind kind);

// The user's words for a failed import: the importer's message without the exception's name.
QString failureText(const std::exception_ptr& error);
// The notice of one successful import of that kind.
QString successText(Kind kind);

// How one file of several went, and the one notice that tells of them all: the text alone for a
// single file, one line "name: text" per file for several (a notice replaces the one before
// it); success when all went in, failure when none did, a warning in between.
struct Outcome {
    QString path;
    QString text;
    bool imported = false;
};
struct Summary {
    QString text;
    NoticeCenter::Tone tone = NoticeCenter::Tone::Success;
};
Summary summarize(const QList<Outcome>& outcomes);

} // namespace LibraryFileImport
