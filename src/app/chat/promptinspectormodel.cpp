/*
 * Shows what a chat request contains, either the one that would be sent next or the last one sent.
 * Setting a chat attaches to its notifier and starts an asynchronous build of the next request,
 * which resolves the chat's prompt and has the chat service assemble it without the view waiting.
 * The getters go through one selector for the request on display and return empty or zero values
 * when there is none. A single signal, reportChanged, tells the view to read them again after a
 * build, a notifier change or a switch between the two requests.
 */
#include "app/chat/promptinspectormodel.h"

#include "app/appcontext.h"
#include "app/chat/chatnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/chatservice.h"
#include "domain/services/tokencounter.h"

#include <QJsonDocument>
#include <QLocale>
#include <QPointer>

PromptInspectorModel::PromptInspectorModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
}

PromptInspectorModel::~PromptInspectorModel() = default;

void PromptInspectorModel::setChatId(qint64 chatId)
{
    if (chatId == m_chatId)
        return;
    m_chatId = chatId;
    // Removes whatever connections run from the old notifier to this object and leaves those of
    // other receivers alone. Otherwise the previous chat would go on triggering refreshes.
    if (m_notifier)
        disconnect(m_notifier.get(), nullptr, this, nullptr);
    m_notifier = context() && chatId > 0 ? context()->chatNotifier(chatId) : nullptr;
    // A turn that ends while the page is open leaves a newer last request.
    if (m_notifier)
        connect(m_notifier.get(), &ChatNotifier::stateChanged, this,
            &PromptInspectorModel::reportChanged);
    emit chatIdChanged();
    reload();
}

void PromptInspectorModel::setShowLastSent(bool show)
{
    if (show == m_showLastSent)
        return;
    m_showLastSent = show;
    // Nothing is built again: both requests are at hand, and the signal makes the view read the
    // other one.
    emit reportChanged();
}

bool PromptInspectorModel::hasLastSent() const
{
    return m_notifier && m_notifier->lastSentRequest().has_value();
}

// The getters' common source. The pointer leads into the notifier's or this model's own storage,
// which a newer request replaces, so callers use it within one call and do not keep it.
const InspectedRequest* PromptInspectorModel::shown() const
{
    // The notifier and its optional are dereferenced unchecked in this branch, so showLastSent()
    // must be true only while hasLastSent() is.
    if (showLastSent())
        return &*m_notifier->lastSentRequest();
    return m_next ? &*m_next : nullptr;
}

QString PromptInspectorModel::sentAtText() const
{
    if (!hasLastSent())
        return {};
    // Gives the time of day in the user's locale, without a date.
    return QLocale().toString(m_notifier->lastSentRequest()->sentAt.time(), QLocale::ShortFormat);
}

QString PromptInspectorModel::blockLabel(PromptReport::BlockKind kind)
{
    using Kind = PromptReport::BlockKind;
    // Has no default case, so compilers that check enum switches can point out a newly added kind.
    // A value outside the listed ones falls through to the empty label.
    switch (kind) {
    case Kind::SystemPrompt:
        return QStringLiteral("System prompt");
    case Kind::Card:
        return QStringLiteral("Character card");
    case Kind::Persona:
        return QStringLiteral("Persona");
    case Kind::Summary:
        return QStringLiteral("Summary");
    case Kind::LoreEntries:
        return QStringLiteral("Lore entries");
    case Kind::Examples:
        return QStringLiteral("Example dialogs");
    case Kind::History:
        return QStringLiteral("History");
    case Kind::ClosingInstructions:
        return QStringLiteral("Closing instructions");
    }
    return {};
}

QString PromptInspectorModel::loreReasonText(const PromptReport::LoreEntry& entry)
{
    using Reason = PromptReport::LoreReason;
    // Two of the reasons quote the entry's key: a match on the key dragon reads Key matched:
    // "dragon". The others need no detail.
    switch (entry.reason) {
    case Reason::KeyMatched:
        return QStringLiteral("Key matched: \"%1\"").arg(entry.key);
    case Reason::Constant:
        return QStringLiteral("Constant");
    case Reason::Sticky:
        return QStringLiteral("Kept by its time to live");
    case Reason::Recursion:
        return QStringLiteral("Mentioned by another entry: \"%1\"").arg(entry.key);
    case Reason::SkippedForBudget:
        return QStringLiteral("Skipped: over the lorebook's token budget");
    case Reason::NotMatched:
        return QStringLiteral("Not matched");
    }
    return {};
}

QString PromptInspectorModel::leftOutReasonText(PromptReport::LeftOutReason reason)
{
    switch (reason) {
    case PromptReport::LeftOutReason::Budget:
        return QStringLiteral("No room in the context budget");
    case PromptReport::LeftOutReason::Summarized:
        return QStringLiteral("Covered by the summary");
    case PromptReport::LeftOutReason::LeadingReply:
        return QStringLiteral("A reply cannot open the history");
    }
    return {};
}

QVariantList PromptInspectorModel::messages() const
{
    QVariantList rows;
    if (const InspectedRequest* request = shown()) {
        for (const ChatMessage& message : request->report.messages) {
            // Tokens are counted here per message, while totalTokens() hands the whole list to the
            // counter and does not add up these rows.
            rows.append(QVariantMap { { QStringLiteral("role"), message.role },
                { QStringLiteral("content"), message.content },
                { QStringLiteral("tokens"), TokenCounter::countMessageTokens(message) } });
        }
    }
    return rows;
}

QVariantList PromptInspectorModel::blocks() const
{
    QVariantList rows;
    const InspectedRequest* request = shown();
    if (!request)
        return rows;
    // At least 1, because promptBudget() can be 0 and is the divisor of the shares below.
    const qint64 budget = std::max<qint64>(1, promptBudget());
    // One row per kind, in the order the prompt is laid out.
    using Kind = PromptReport::BlockKind;
    for (Kind kind : { Kind::SystemPrompt, Kind::LoreEntries, Kind::Card, Kind::Persona,
             Kind::Examples, Kind::Summary, Kind::History, Kind::ClosingInstructions }) {
        const qint64 tokens = request->report.blockTokens(kind);
        // The share is the part of the prompt budget a block takes, held between 0 and 1 for
        // drawing. With a budget of 8000, 2000 tokens give 0.25, and 9000 give 1 instead of 1.125.
        rows.append(QVariantMap { { QStringLiteral("kind"), PromptReport::kindName(kind) },
            { QStringLiteral("label"), blockLabel(kind) }, { QStringLiteral("tokens"), tokens },
            { QStringLiteral("share"), std::clamp(double(tokens) / double(budget), 0.0, 1.0) } });
    }
    return rows;
}

QVariantList PromptInspectorModel::leftOut() const
{
    QVariantList rows;
    const InspectedRequest* request = shown();
    if (!request)
        return rows;
    const QList<PromptReport::LeftOutMessage>& all = request->report.leftOut;
    // Takes the last leftOutShown entries. With a limit of 20, a list of 25 would start at index
    // 5; a list of 8 would give -12, which the max turns into 0, since sliced() needs a start
    // inside the list.
    for (const PromptReport::LeftOutMessage& message :
        all.sliced(std::max<qsizetype>(0, all.size() - leftOutShown))) {
        rows.append(QVariantMap { { QStringLiteral("messageId"), message.messageId },
            { QStringLiteral("role"), message.role }, { QStringLiteral("tokens"), message.tokens },
            { QStringLiteral("reason"), leftOutReasonText(message.reason) } });
    }
    return rows;
}

int PromptInspectorModel::leftOutCount() const
{
    const InspectedRequest* request = shown();
    // Counts the whole list, not just the rows leftOut() returns, so the view can tell how many it
    // does not show.
    return request ? int(request->report.leftOut.size()) : 0;
}

QVariantList PromptInspectorModel::loreEntries() const
{
    QVariantList rows;
    const InspectedRequest* request = shown();
    if (!request)
        return rows;
    // Entries that did not get into the prompt are listed too; the included flag and the reason
    // tell them apart.
    for (const PromptReport::LoreEntry& entry : request->report.lore) {
        rows.append(QVariantMap { { QStringLiteral("name"), entry.name },
            { QStringLiteral("lorebook"), entry.lorebookName },
            { QStringLiteral("included"), entry.included },
            { QStringLiteral("reason"), loreReasonText(entry) },
            { QStringLiteral("tokens"), entry.tokens } });
    }
    return rows;
}

qint64 PromptInspectorModel::promptBudget() const
{
    const InspectedRequest* request = shown();
    if (!request)
        return 0;
    // What the context leaves for the prompt once maxTokens is set aside: 8192 less 1024 is 7168.
    // A maxTokens above the context size gives 0, not a negative budget. The subtraction is done
    // in 64 bits.
    return std::max<qint64>(
        0, qint64(request->report.contextMaxTokens) - request->report.maxTokens);
}

qint64 PromptInspectorModel::totalTokens() const
{
    const InspectedRequest* request = shown();
    return request ? TokenCounter::countMessagesTokens(request->report.messages) : 0;
}

qint64 PromptInspectorModel::maxTokens() const
{
    const InspectedRequest* request = shown();
    return request ? request->report.maxTokens : 0;
}

QString PromptInspectorModel::warning() const
{
    const InspectedRequest* request = shown();
    return request ? request->report.warning.value_or(QString()) : QString();
}

QString PromptInspectorModel::requestJson() const
{
    const InspectedRequest* request = shown();
    if (!request)
        return {};
    // QJsonDocument writes indented UTF-8 bytes by default, which are turned into a string for
    // display and copying.
    return QString::fromUtf8(QJsonDocument(request->request.toJson()).toJson());
}

void PromptInspectorModel::confirmCopied()
{
    // Copies nothing itself, so it should be called once the text is on the clipboard.
    raiseNotice(QStringLiteral("Request copied as JSON"), NoticeCenter::Tone::Success);
}

void PromptInspectorModel::reload()
{
    // inspect() uses the context without checking it, so this guard is its precondition.
    if (!context() || m_chatId <= 0)
        return;
    inspect();
}

QCoro::Task<void> PromptInspectorModel::inspect()
{
    QPointer<PromptInspectorModel> self(this);
    // The awaits below work on locals, so no member is touched until self has been checked.
    AppContext* context = this->context();
    const qint64 chatId = m_chatId;
    // Raised before the wait for the settings as well, so even a call that returns early makes
    // older runs outdated. If run 1 for one chat finishes after run 2 for another has begun, it
    // finds 2 here and drops its request.
    const int generation = ++m_generation;
    SettingsNotifier& settings = context->settingsNotifier();
    if (settings.state().isLoading()) {
        // The request depends on the settings: build it once they are there.
        QObject::disconnect(m_settingsWait);
        // One waiter at most: an earlier one is removed first, and this one removes itself before
        // reloading. Should the settings still be loading then, inspect() sets up a new wait.
        m_settingsWait = connect(&settings, &SettingsNotifier::changed, this, [this] {
            QObject::disconnect(m_settingsWait);
            reload();
        });
        co_return;
    }
    setLoading();
    try {
        // Settings that are neither loading nor present have failed to load. Throwing sends their
        // message through the same handler as a failed build.
        if (!settings.state().hasValue())
            throw std::runtime_error(settings.state().errorMessage().toStdString());
        ChatPromptInputs inputs;
        inputs.settings = *settings.state().value();
        ResolvedChatContext resolved = co_await context->chatContextResolver().resolveChat(chatId);
        inputs.cardFormatter = resolved.prompt.cardFormatter;
        // The character and persona are moved out, so resolved must not be read for them after
        // this.
        inputs.character = std::move(resolved.character);
        inputs.chatId = chatId;
        inputs.persona = std::move(resolved.persona);
        inputs.postHistory = resolved.prompt.postHistory;
        inputs.preHistory = resolved.prompt.preHistory;
        // The local reference keeps the service alive until the await below is done, whatever the
        // context does with its own.
        const std::shared_ptr<ChatService> service = context->chatService();
        InspectedRequest next = co_await service->inspectNextRequest(std::move(inputs));
        if (!self || generation != m_generation)
            co_return;
        m_next = std::move(next);
        setReady();
        emit reportChanged();
    } catch (const std::exception& error) {
        // An outdated run's failure must not put an error over the result of a newer one.
        if (self && generation == m_generation)
            setFailed(std::current_exception(), QString::fromUtf8(error.what()));
    }
}
