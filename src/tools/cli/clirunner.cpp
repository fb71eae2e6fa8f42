/*
 * Runs one command of the command line tool against the library and turns its outcome into an exit
 * code. run() guards dispatch(), which picks a method by the first argument and passes it the
 * others. Each method checks its arguments before it touches the library, then blocks on the app's
 * asynchronous services with wait(). Results go to m_out and usage errors to m_err. An exception
 * that a method does not handle itself ends up in run().
 */
#include "clirunner.h"

#include "app/appcontext.h"
#include "app/common/libraryfileimport.h"
#include "clisender.h"
#include "core/errors/errordescription.h"
#include "core/platform/instancechannel.h"
#include "core/platform/securestorage.h"
#include "core/utils/blockingwait.h"
#include "core/utils/importfileguard.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "data/database/statement.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/chatexportservice.h"
#include "data/parsers/chatimportservice.h"
#include "data/parsers/lorebookimportservice.h"
#include "data/search/searchindex.h"
#include "data/snapshots/snapshotstore.h"
#include "domain/entities/appsettingsentity.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/chatstarter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

using BlockingWait::wait;

namespace {

// The application settings a user may read and write from the command line.
const QStringList& settingKeys()
{
    using namespace SettingKeys;
    // Built on the first call and shared afterwards. config() checks both reading and writing
    // against this list, so a key has to be added here before the command line can reach it.
    static const QStringList keys = [] {
        QStringList list;
        for (const char* key : { apiBaseUrl, apiModel, apiProviderId, temperature, topP, maxTokens,
                 streaming, showThinking, contextMaxTokens, autoScroll, confirmDelete,
                 showTokenCount, onboardingCompleted, activePersonaId, summaryEnabled,
                 summaryTriggerInterval, summaryRecentMessageCount, summaryMaxTokens, summaryModel,
                 summaryPrompt, ghostwritingEnabled, ghostwritingPrompt, ghostwritingModel })
            list.append(QString::fromLatin1(key));
        return list;
    }();
    return keys;
}

// Gives "1 chat", "0 chats" and "3 chats". It only appends an s, so it suits nouns with a regular
// plural.
QString counted(int count, const char* noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(
        QString::fromLatin1(noun), count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// The context and both streams are kept by reference and must outlive the runner.
CliRunner::CliRunner(AppContext& app, QTextStream& out, QTextStream& err)
    : m_app(app)
    , m_out(out)
    , m_err(err)
{
}

QString CliRunner::usage()
{
    return QStringLiteral(
        "Usage: loomwell-cli [--db PATH] COMMAND ...\n"
        "  import [--character ID] FILE...   import cards, lorebooks, presets or chats\n"
        "  export-chat CHAT_ID FILE          write a chat as a JSONL file\n"
        "  new-chat CHARACTER_ID             start a chat and print its id\n"
        "  send CHAT_ID TEXT                 send a message and print the reply as it streams\n"
        "  list characters|chats|lorebooks|prompts\n"
        "  config get KEY | config set KEY JSON\n"
        "  set-api-key                       read the API key from standard input\n"
        "  snapshot                          copy the library and print the snapshot's id\n"
        "  snapshots                         list the snapshots, newest first\n"
        "  restore ID                        replace the library with a snapshot\n"
        "  search QUERY                      find messages in every chat\n"
        "  inspect CHAT_ID                   print what the next request would send, as JSON\n");
}

// Returns 0 on success, 2 when the command line itself is malformed and 1 when a well-formed
// command could not be carried out.
int CliRunner::run(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        m_err << usage();
        return 2;
    }
    // A library that cannot be opened (a missing folder, a damaged or newer file) fails the
    // command with the reason instead of ending the process on an uncaught exception.
    try {
        return dispatch(arguments);
    } catch (const std::exception& error) {
        m_err << "Failed: " << ErrorDescription::userMessage(error) << "\n";
        return 1;
    }
}

// Some commands are matched together with their argument count; with a wrong count they match
// nothing and end at the usage text, like an unknown command.
int CliRunner::dispatch(const QStringList& arguments)
{
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("import"))
        return importFiles(rest);
    if (command == QLatin1String("export-chat"))
        return exportChat(rest);
    if (command == QLatin1String("new-chat"))
        return newChat(rest);
    if (command == QLatin1String("send"))
        return send(rest);
    if (command == QLatin1String("list"))
        return list(rest);
    if (command == QLatin1String("config"))
        return config(rest);
    if (command == QLatin1String("set-api-key") && rest.isEmpty())
        return setApiKey();
    if (command == QLatin1String("inspect"))
        return inspect(rest);
    // The query must arrive as one argument, so several words need quoting in the shell.
    if (command == QLatin1String("search") && rest.size() == 1)
        return search(rest.first());
    if (command == QLatin1String("snapshot"))
        return snapshot(rest);
    if (command == QLatin1String("snapshots"))
        return snapshots(rest);
    if (command == QLatin1String("restore"))
        return restore(rest);
    m_err << usage();
    return 2;
}

// Imports one file and returns the id the import gave. Failures are thrown, and importFiles turns
// them into a line of output.
qint64 CliRunner::importOne(
    const QString& path, LibraryFileImport::Kind kind, std::optional<qint64> characterId)
{
    // Whatever its name says it is: a device or a FIFO is refused before anything else.
    if (const auto refusal = ImportFileGuard::notRegularMessage(path))
        throw std::runtime_error(refusal->toStdString());
    // A chat is stored under a character, which the caller has to name; the other kinds do not use
    // characterId.
    if (kind == LibraryFileImport::Kind::Chat) {
        if (!characterId)
            throw std::runtime_error("a chat needs --character ID");
        return wait(m_app.chatImportService().importFile(path, *characterId));
    }
    const LibraryFileImport::Imported imported
        = wait(LibraryFileImport::importFile(m_app, path, kind));
    // Warnings do not make the import fail. They go to the error stream, so the output keeps one
    // result line per file.
    for (const QString& warning : imported.warnings)
        m_err << path << ": warning: " << warning << "\n";
    return imported.id;
}

// Reads all arguments before importing anything, so --character counts for each chat file wherever
// it stands. If it is given twice, the last one wins.
int CliRunner::importFiles(const QStringList& arguments)
{
    std::optional<qint64> characterId;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--character") && i + 1 < arguments.size()) {
            bool ok = false;
            // The increment consumes the number, so the loop does not take it for a file; the
            // bound checked above keeps it inside the list.
            characterId = arguments.at(++i).toLongLong(&ok);
            if (!ok) {
                m_err << "--character needs a number\n";
                return 2;
            }
        } else {
            files.append(arguments.at(i));
        }
    }
    if (files.isEmpty()) {
        m_err << usage();
        return 2;
    }
    int failures = 0;
    // Files are imported independently: when the second of three fails, the first and third are
    // still imported and the exit code is 1.
    for (const QString& path : files) {
        const LibraryFileImport::Kind kind = LibraryFileImport::detect(path);
        try {
            const qint64 id = importOne(path, kind, characterId);
            m_out << "imported " << path << ": " << LibraryFileImport::kindName(kind) << " " << id
                  << "\n";
        } catch (...) {
            ++failures;
            m_out << "failed " << path << ": "
                  << LibraryFileImport::failureText(std::current_exception()) << "\n";
        }
        // Flushed per file, so progress shows during a long import and finished lines are out if a
        // later file ends the process.
        m_out.flush();
    }
    return failures == 0 ? 0 : 1;
}

int CliRunner::exportChat(const QStringList& arguments)
{
    bool ok = false;
    // value(0) gives an empty string when there are no arguments; that does not parse as a number,
    // so ok also covers the missing id.
    const qint64 chatId = arguments.value(0).toLongLong(&ok);
    if (arguments.size() != 2 || !ok) {
        m_err << usage();
        return 2;
    }
    try {
        // The path printed is the one the export service returns, not the argument as typed.
        const QString path = wait(m_app.chatExportService().exportToPath(chatId, arguments.at(1)));
        m_out << "exported chat " << chatId << ": " << path << "\n";
        return 0;
    } catch (const std::exception& error) {
        m_out << "failed chat " << chatId << ": " << ErrorDescription::userMessage(error) << "\n";
        return 1;
    }
}

// On success only the new chat's id is printed, so a script can pass the output straight to send.
int CliRunner::newChat(const QStringList& arguments)
{
    bool ok = false;
    const qint64 characterId = arguments.value(0).toLongLong(&ok);
    if (arguments.size() != 1 || !ok) {
        m_err << usage();
        return 2;
    }
    try {
        // The character is loaded first, so an error in reading it is reported before a chat is
        // started.
        const CharacterEntity character
            = wait(m_app.characterRepository().getCharacterById(characterId));
        m_out << wait(m_app.chatStarter().startChat(character)) << "\n";
        return 0;
    } catch (const std::exception& error) {
        m_err << "Failed to start a chat: " << ErrorDescription::userMessage(error) << "\n";
        return 1;
    }
}

// The text has to be a single argument. The exit code is the one CliSender returns.
int CliRunner::send(const QStringList& arguments)
{
    bool ok = false;
    const qint64 chatId = arguments.value(0).toLongLong(&ok);
    if (arguments.size() != 2 || !ok) {
        m_err << usage();
        return 2;
    }
    return CliSender(m_app, m_out, m_err).send(chatId, arguments.at(1));
}

int CliRunner::inspect(const QStringList& arguments)
{
    bool ok = false;
    const qint64 chatId = arguments.value(0).toLongLong(&ok);
    if (arguments.size() != 1 || !ok) {
        m_err << usage();
        return 2;
    }
    return CliSender(m_app, m_out, m_err).inspect(chatId);
}

int CliRunner::list(const QStringList& arguments)
{
    // The argument only selects one of these fixed statements and never becomes part of the SQL. A
    // lorebook without a character shows "-" in its second column, so the columns stay aligned.
    static const QHash<QString, QString> queries {
        { QStringLiteral("characters"),
            QStringLiteral("SELECT id, name FROM characters ORDER BY id") },
        { QStringLiteral("chats"),
            QStringLiteral(
                "SELECT id, character_id, message_count, title FROM chats ORDER BY id") },
        { QStringLiteral("lorebooks"),
            QStringLiteral(
                "SELECT id, ifnull(character_id, '-'), name FROM lorebooks ORDER BY id") },
        { QStringLiteral("prompts"),
            QStringLiteral("SELECT id, type, name FROM system_prompts ORDER BY id") },
    };
    if (arguments.size() != 1 || !queries.contains(arguments.first())) {
        m_err << usage();
        return 2;
    }
    const QString sql = queries.value(arguments.first());
    // Collects the rows as text inside the database call and prints them afterwards. The column
    // count comes from the statement, so a query with another number of columns needs no change
    // here.
    auto body = [sql](Connection& connection) {
        QStringList lines;
        Statement statement = connection.prepare(sql);
        while (statement.step()) {
            QStringList columns;
            for (int i = 0; i < statement.columnCount(); ++i)
                columns.append(statement.value(i).toString());
            lines.append(columns.join(QLatin1Char('\t')));
        }
        return lines;
    };
    for (const QString& line : wait(m_app.database().run(body)))
        m_out << line << "\n";
    return 0;
}

// Reads or writes one setting as JSON. The value is one argument, so a string needs its JSON
// quotes protected from the shell.
int CliRunner::config(const QStringList& arguments)
{
    const QString action = arguments.value(0);
    const QString key = arguments.value(1);
    const bool get = action == QLatin1String("get") && arguments.size() == 2;
    const bool set = action == QLatin1String("set") && arguments.size() == 3;
    if (!get && !set) {
        m_err << usage();
        return 2;
    }
    if (!settingKeys().contains(key)) {
        m_err << "Unknown setting: " << key << "\n";
        return 1;
    }
    // Reading needs just one of these values, but writing needs them all, because the new value is
    // checked together with the others.
    QMap<QString, QJsonValue> stored = wait(m_app.settingsDao().getAllSettings());
    if (get) {
        const QJsonValue value = stored.value(key);
        // QJsonDocument takes only an array or object at its top level, so the value is wrapped in
        // an array and the brackets are cut off again: 0.7 becomes [0.7] and prints as 0.7.
        // Strings keep their quotes, so the output can be given back to config set.
        m_out << (!stored.contains(key) ? QStringLiteral("(not set)")
                                        : QString::fromUtf8(QJsonDocument(QJsonArray { value })
                                                                .toJson(QJsonDocument::Compact)
                                                                .chopped(1)
                                                                .mid(1)))
              << "\n";
        return 0;
    }
    QJsonParseError error {};
    // The same wrapping lets a bare value such as true be parsed, as [true].
    const QJsonDocument document
        = QJsonDocument::fromJson("[" + arguments.at(2).toUtf8() + "]", &error);
    // The size check catches arguments that are valid only inside the brackets: "1, 2" gives two
    // elements and an empty argument gives none.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        m_err << "Not a JSON value: " << arguments.at(2) << "\n";
        return 1;
    }
    const QJsonValue value = document.array().first();
    // A value of the wrong kind would stop the app from reading its settings: refuse it here.
    stored.insert(key, value);
    try {
        // Called only for the exception it may throw; the result is dropped. Until here the new
        // value exists just in the map in memory, so a refusal leaves the database as it was.
        AppSettingsEntity::fromStoredValues(stored);
    } catch (const std::exception& problem) {
        m_err << "Refused " << key << ": " << problem.what() << "\n";
        return 1;
    }
    wait(m_app.settingsDao().setValue(key, value));
    return 0;
}

// Takes the key from standard input rather than as an argument, which would show in the process
// list and the shell history. Only the first line is read, and whitespace around it is removed.
int CliRunner::setApiKey()
{
    QTextStream input(stdin);
    const QString key = input.readLine().trimmed();
    if (key.isEmpty()) {
        m_err << "No key on standard input\n";
        return 1;
    }
    try {
        // The key goes to the secure storage and not among the settings, so config cannot print
        // it.
        wait(m_app.secureStorage().write(QStringLiteral("api_key"), key));
    } catch (const std::exception& error) {
        m_err << "Failed to store the API key: " << error.what() << "\n";
        return 1;
    }
    m_out << "API key stored\n";
    return 0;
}

int CliRunner::snapshot(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        m_err << usage();
        return 2;
    }
    try {
        const SnapshotStore store(m_app.database().path());
        const SnapshotInfo info = wait(store.takeOn(m_app.database(), QStringLiteral("By hand")));
        // The id stands alone on the last line, where a script can pick it up for restore.
        m_out << "Snapshot taken: " << counted(info.characterCount, "character") << ", "
              << counted(info.chatCount, "chat") << ", " << info.sizeBytes << " bytes\n"
              << info.id << "\n";
    } catch (const std::exception& error) {
        m_err << "Failed to take a snapshot: " << ErrorDescription::userMessage(error) << "\n";
        return 1;
    }
    return 0;
}

// One snapshot per line, separated by tabs and led by the id that restore takes. An empty store
// prints nothing and still counts as success.
int CliRunner::snapshots(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        m_err << usage();
        return 2;
    }
    const SnapshotStore store(m_app.database().path());
    for (const SnapshotInfo& info : store.list()) {
        m_out << info.id << '\t' << info.createdAt.toString(Qt::ISODate) << '\t'
              << counted(info.characterCount, "character") << '\t'
              << counted(info.chatCount, "chat") << '\t' << info.sizeBytes << " bytes\t"
              << info.reason << "\n";
    }
    return 0;
}

// The order of steps matters: reserve the library, find the snapshot, save the present state,
// close the database and only then replace its files.
int CliRunner::restore(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        m_err << usage();
        return 2;
    }
    // Files replaced under a running window would be overwritten by its next write; the lock
    // also keeps the app from starting on the library until the restore is done.
    InstanceChannel library(m_app.database().path());
    if (!library.reserve()) {
        m_err << "Close Loomwell before restoring a snapshot.\n";
        return 1;
    }
    const SnapshotStore store(m_app.database().path());
    const QString id = arguments.first();
    // Checked before the present library is saved, so a mistyped id does not leave an extra
    // snapshot behind.
    if (!store.find(id)) {
        m_err << "No snapshot " << id << "\n";
        return 1;
    }
    try {
        // Taken before another snapshot is made and kept to the end of the try block, so it spans
        // each step that needs this snapshot.
        const SnapshotHold restoring = store.hold(id);
        // The library as it is now stays one restore away.
        const SnapshotInfo before = wait(store.takeBeforeRestore(m_app.database()));
        // The snapshot above still needs the open database, while the files below must not be
        // replaced under an open connection; closing belongs exactly between the two.
        m_app.database().close();
        store.restoreFiles(id);
        store.finishRestore(id);
        // Names the snapshot of the replaced library, so the user can undo the restore with that
        // id.
        m_out << "Restored " << id << "; the library before it is snapshot " << before.id << "\n";
    } catch (const std::exception& error) {
        m_err << "Failed to restore " << id << ": " << ErrorDescription::userMessage(error) << "\n";
        return 1;
    }
    return 0;
}

// Brings the index up to date, then prints one line per hit with chat id, message id and snippet.
// Finding nothing prints no lines and returns 0.
int CliRunner::search(const QString& query)
{
    // The tool keeps the app's index file current too: the app finds it ready next time.
    wait(m_app.database().open());
    const QString path = m_app.database().path();
    SearchIndex index(path, SearchIndex::indexPathFor(path));
    // Repeats until sync() returns false, so the search starts only after the last pass.
    while (index.sync()) { }
    const QList<SearchHit> hits = index.search(query, 1000);
    // The answer is right either way (read from the library when the index cannot give it);
    // what was wrong with the index is said, not hidden.
    for (const QString& notice : index.takeNotices())
        m_err << notice << "\n";
    const QString open = QStringLiteral("[");
    const QString close = QStringLiteral("]");
    for (const SearchHit& hit : hits) {
        // The chat id comes first, ready for export-chat or inspect.
        m_out << hit.chatId << '\t' << hit.messageId << '\t'
              << SearchIndex::markSnippet(hit.snippet, open, close, false) << "\n";
    }
    return 0;
}
