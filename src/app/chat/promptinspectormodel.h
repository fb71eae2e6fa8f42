#pragma once

#include "app/common/screenmodel.h"
#include "domain/services/promptreport.h"

#include <QObject>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppContext;
class ChatNotifier;

// What a chat's next request would send and why, built by the chat service's own steps without
// sending; and, once the chat has sent one, the last request that left. The page switches
// between the two; everything it shows comes from the report of the one shown.
class PromptInspectorModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(bool showLastSent READ showLastSent WRITE setShowLastSent NOTIFY reportChanged)
    Q_PROPERTY(bool hasLastSent READ hasLastSent NOTIFY reportChanged)
    Q_PROPERTY(QString sentAtText READ sentAtText NOTIFY reportChanged)
    // {role, content, tokens}, as sent.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY reportChanged)
    // {kind, label, tokens, share}: share of the prompt budget, 0..1.
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY reportChanged)
    // {messageId, role, tokens, reason}: the newest ones, up to leftOutShown.
    Q_PROPERTY(QVariantList leftOut READ leftOut NOTIFY reportChanged)
    Q_PROPERTY(int leftOutCount READ leftOutCount NOTIFY reportChanged)
    // {name, lorebook, included, reason, key, tokens}
    Q_PROPERTY(QVariantList loreEntries READ loreEntries NOTIFY reportChanged)
    Q_PROPERTY(qint64 promptBudget READ promptBudget NOTIFY reportChanged)
    Q_PROPERTY(qint64 totalTokens READ totalTokens NOTIFY reportChanged)
    Q_PROPERTY(qint64 maxTokens READ maxTokens NOTIFY reportChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY reportChanged)

public:
    explicit PromptInspectorModel(AppContext* context, QObject* parent = nullptr);
    ~PromptInspectorModel() override;

    qint64 chatId() const { return m_chatId; }
    void setChatId(qint64 chatId);
    bool showLastSent() const { return m_showLastSent && hasLastSent(); }
    void setShowLastSent(bool show);
    bool hasLastSent() const;
    QString sentAtText() const;

    QVariantList messages() const;
    QVariantList blocks() const;
    QVariantList leftOut() const;
    QVariantList loreEntries() const;
    int leftOutCount() const;
    // A long chat leaves thousands of messages out; the page lists the newest of them.
    static constexpr int leftOutShown = 50;
    qint64 promptBudget() const;
    qint64 totalTokens() const;
    qint64 maxTokens() const;
    QString warning() const;

    // The shown request's body as JSON, as the provider gets it (the key is a header, never in
    // the body).
    Q_INVOKABLE QString requestJson() const;
    // The page copies (the clipboard is the window's); this tells the user it happened.
    Q_INVOKABLE void confirmCopied();
    void reload() override;

    // The report shown now; none while the next request is being built.
    const InspectedRequest* shown() const;

    static QString blockLabel(PromptReport::BlockKind kind);
    static QString loreReasonText(const PromptReport::LoreEntry& entry);
    static QString leftOutReasonText(PromptReport::LeftOutReason reason);

signals:
    void chatIdChanged();
    void reportChanged();

private:
    QCoro::Task<void> inspect();

    qint64 m_chatId = 0;
    bool m_showLastSent = false;
    int m_generation = 0;
    std::optional<InspectedRequest> m_next;
    std::shared_ptr<ChatNotifier> m_notifier; // holds the chat's last sent request
    QMetaObject::Connection m_settingsWait;
};
