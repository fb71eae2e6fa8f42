/*
 * Turns a chosen JSON preset into a stored system prompt in two steps with the user's review
 * between them. Reading a file puts the parse result in `m_result`, from which the warnings, the
 * texts and the sampler rows are worked out on demand. Importing then builds an entity from that
 * same result and hands it to the repository. The coroutines hold a `QPointer` to the model across
 * their waits, because the screen can close while a dialog or a write is pending. `m_picking` and
 * `m_importing` keep a second dialog or import from starting meanwhile.
 */
#include "app/prompts/stimportmodel.h"

#include "app/appcontext.h"
#include "app/common/libraryfileimport.h"
#include "core/errors/errordescription.h"
#include "core/platform/filepicker.h"
#include "domain/entities/systempromptentity.h"
#include "domain/repositories/systempromptrepository.h"

#include <QFileInfo>
#include <QPointer>

StImportModel::StImportModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // Nothing is loaded until a file is picked, so the screen starts out ready.
    setReady();
}

QVariantList StImportModel::warnings() const
{
    QVariantList rows;
    if (!m_result)
        return rows;
    for (const StImportWarning& warning : m_result->warnings)
        rows.append(QVariantMap { { QStringLiteral("message"), warning.message },
            { QStringLiteral("severity"), warning.severity } });
    return rows;
}

QVariantList StImportModel::settings() const
{
    QVariantList rows;
    // No parse yet and a preset without embedded settings both give an empty list.
    if (!m_result || !m_result->embeddedSettings)
        return rows;
    const StEmbeddedSettings& values = *m_result->embeddedSettings;
    // A sampler value is optional in the preset. One that is absent gets no row, so a preset with
    // only a temperature of 0.8 yields the single row "Temperature: 0.8".
    const auto row = [&rows](const char* key, const QString& label, bool checked) {
        rows.append(QVariantMap { { QStringLiteral("key"), QString::fromLatin1(key) },
            { QStringLiteral("label"), label }, { QStringLiteral("checked"), checked } });
    };
    if (values.temperature)
        row("temperature", QStringLiteral("Temperature: ") + QString::number(*values.temperature),
            m_applyTemperature);
    if (values.topP)
        row("topP", QStringLiteral("Top P: ") + QString::number(*values.topP), m_applyTopP);
    if (values.maxTokens)
        row("maxTokens",
            QStringLiteral("Max Response Length: ") + QString::number(*values.maxTokens),
            m_applyMaxTokens);
    return rows;
}

void StImportModel::setSettingChecked(const QString& key, bool checked)
{
    // The keys are those `settings()` puts in its rows. An unknown key finds no mark and is
    // ignored.
    bool* mark = key == QLatin1String("temperature") ? &m_applyTemperature
        : key == QLatin1String("topP")               ? &m_applyTopP
        : key == QLatin1String("maxTokens")          ? &m_applyMaxTokens
                                                     : nullptr;
    if (!mark || *mark == checked)
        return;
    *mark = checked;
    emit settingsChanged();
}

void StImportModel::setPicking(bool picking)
{
    if (m_picking == picking)
        return;
    m_picking = picking;
    emit busyChanged();
}

void StImportModel::pickFile()
{
    if (!context() || m_picking || m_importing)
        return;
    pickAndOpen();
}

QCoro::Task<void> StImportModel::pickAndOpen()
{
    QPointer<StImportModel> self(this);
    FilePicker* picker = context()->filePicker();
    setPicking(true);
    std::optional<QString> path;
    if (picker) {
        const FileFilter json = FileFilter::byExtensions({ QStringLiteral("json") });
        path = co_await picker->pickFile(json);
    }
    // The model may have been destroyed while the dialog was open; from here on no member may be
    // touched without this check.
    if (!self)
        co_return;
    // No path or an empty one leaves the earlier result in place. `openFile` runs to its end
    // before picking is cleared, so the screen stays busy until the file is parsed.
    if (path && !path->isEmpty())
        openFile(*path);
    setPicking(false);
}

void StImportModel::openFile(const QString& path)
{
    try {
        // Parsed into a local first: if this throws, `m_result` and `m_fileName` still belong
        // together and describe the previous file.
        StImportResult result = LibraryFileImport::readPreset(path);
        m_result = std::move(result);
        m_fileName = QFileInfo(path).fileName();
        // The marks belong to the file just read, so choices made for the previous one are
        // dropped.
        m_applyTemperature = m_applyTopP = m_applyMaxTokens = true;
        emit resultChanged();
        emit settingsChanged();
    } catch (...) {
        raiseNotice(QStringLiteral("Failed to read file: ")
                + ErrorDescription::describe(std::current_exception()),
            NoticeCenter::Tone::Failure);
    }
}

void StImportModel::importPrompt(const QString& name)
{
    if (!m_result || m_importing || !context())
        return;
    if (fatal()) {
        raiseNotice(QStringLiteral("This preset cannot be imported."), NoticeCenter::Tone::Failure);
        return;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        raiseNotice(QStringLiteral("Please enter a name"), NoticeCenter::Tone::Warning);
        return;
    }
    store(trimmed);
}

QCoro::Task<void> StImportModel::store(QString name)
{
    QPointer<StImportModel> self(this);
    SystemPromptRepository& prompts = context()->systemPromptRepository();
    // Built before the first suspension, so a result replaced later cannot alter what is being
    // stored.
    SystemPromptEntity prompt = LibraryFileImport::importedPrompt(*m_result, name, m_fileName);
    m_importing = true;
    emit busyChanged();
    try {
        const qint64 id = co_await prompts.createSystemPrompt(std::move(prompt));
        if (self) {
            self->raiseNotice(
                QStringLiteral("Preset imported successfully"), NoticeCenter::Tone::Success);
            // Cleared before `imported` goes out, so its handlers find the model idle.
            self->m_importing = false;
            emit self->busyChanged();
            emit self->imported(id);
        }
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Import failed: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            self->m_importing = false;
            emit self->busyChanged();
        }
    }
}
