#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class SettingsNotifier;
class ReduceAnimationsNotifier;
class AppSettingsEntity;

// Every setting as a bindable property, for the screens: each reads the settings notifier's
// record and each write goes through the notifier, so the stored value is what shows (a switch
// flipped shows its new state once it is saved) and a failed write leaves the old value and
// raises writeFailed. Until the record is loaded every property reads its default and writes
// are refused the same way.
class SettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted NOTIFY changed)
    Q_PROPERTY(bool reduceAnimations READ reduceAnimations WRITE setReduceAnimations NOTIFY
            reduceAnimationsChanged)
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl WRITE setApiBaseUrl NOTIFY changed)
    Q_PROPERTY(QString apiModel READ apiModel WRITE setApiModel NOTIFY changed)
    Q_PROPERTY(QString apiProviderId READ apiProviderId WRITE setApiProviderId NOTIFY changed)
    Q_PROPERTY(double temperature READ temperature WRITE setTemperature NOTIFY changed)
    Q_PROPERTY(double topP READ topP WRITE setTopP NOTIFY changed)
    Q_PROPERTY(int maxTokens READ maxTokens WRITE setMaxTokens NOTIFY changed)
    Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY changed)
    Q_PROPERTY(bool showThinking READ showThinking WRITE setShowThinking NOTIFY changed)
    Q_PROPERTY(int contextMaxTokens READ contextMaxTokens WRITE setContextMaxTokens NOTIFY changed)
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY changed)
    Q_PROPERTY(bool showTokenCount READ showTokenCount WRITE setShowTokenCount NOTIFY changed)
    Q_PROPERTY(bool summaryEnabled READ summaryEnabled WRITE setSummaryEnabled NOTIFY changed)
    Q_PROPERTY(int summaryTriggerInterval READ summaryTriggerInterval WRITE
            setSummaryTriggerInterval NOTIFY changed)
    Q_PROPERTY(int summaryRecentMessageCount READ summaryRecentMessageCount WRITE
            setSummaryRecentMessageCount NOTIFY changed)
    Q_PROPERTY(int summaryMaxTokens READ summaryMaxTokens WRITE setSummaryMaxTokens NOTIFY changed)
    Q_PROPERTY(QString summaryModel READ summaryModel WRITE setSummaryModel NOTIFY changed)
    Q_PROPERTY(QString summaryPrompt READ summaryPrompt WRITE setSummaryPrompt NOTIFY changed)
    Q_PROPERTY(bool ghostwritingEnabled READ ghostwritingEnabled WRITE setGhostwritingEnabled NOTIFY
            changed)
    Q_PROPERTY(
        QString ghostwritingModel READ ghostwritingModel WRITE setGhostwritingModel NOTIFY changed)
    Q_PROPERTY(QString ghostwritingPrompt READ ghostwritingPrompt WRITE setGhostwritingPrompt NOTIFY
            changed)

public:
    SettingsModel(SettingsNotifier& settings, ReduceAnimationsNotifier& reduceAnimations,
        QObject* parent = nullptr);

    bool loaded() const;
    bool onboardingCompleted() const;
    bool reduceAnimations() const;
    void setReduceAnimations(bool value);

    QString apiBaseUrl() const;
    void setApiBaseUrl(const QString& value);
    QString apiModel() const;
    void setApiModel(const QString& value);
    QString apiProviderId() const;
    void setApiProviderId(const QString& value);
    double temperature() const;
    void setTemperature(double value);
    double topP() const;
    void setTopP(double value);
    int maxTokens() const;
    void setMaxTokens(int value);
    bool streaming() const;
    void setStreaming(bool value);
    bool showThinking() const;
    void setShowThinking(bool value);
    int contextMaxTokens() const;
    void setContextMaxTokens(int value);
    bool autoScroll() const;
    void setAutoScroll(bool value);
    bool confirmDelete() const;
    void setConfirmDelete(bool value);
    bool showTokenCount() const;
    void setShowTokenCount(bool value);
    bool summaryEnabled() const;
    void setSummaryEnabled(bool value);
    int summaryTriggerInterval() const;
    void setSummaryTriggerInterval(int value);
    int summaryRecentMessageCount() const;
    void setSummaryRecentMessageCount(int value);
    int summaryMaxTokens() const;
    void setSummaryMaxTokens(int value);
    QString summaryModel() const;
    void setSummaryModel(const QString& value);
    QString summaryPrompt() const;
    void setSummaryPrompt(const QString& value);
    bool ghostwritingEnabled() const;
    void setGhostwritingEnabled(bool value);
    QString ghostwritingModel() const;
    void setGhostwritingModel(const QString& value);
    QString ghostwritingPrompt() const;
    void setGhostwritingPrompt(const QString& value);

signals:
    void changed();
    void reduceAnimationsChanged();
    // A write was refused or failed; the text says why.
    void writeFailed(const QString& text);

private:
    const AppSettingsEntity* settings() const;
    // Runs one write through the notifier, reporting a failure.
    QCoro::Task<void> write(QCoro::Task<void> task);
    void refuseWhileLoading();
    // Writes `value` through `write` unless the setting read by `read` already has it.
    template <typename V, typename Value, typename Write>
    void writeChanged(const V& (AppSettingsEntity::*read)() const, const Value& value, Write write);

    SettingsNotifier& m_settings;
    ReduceAnimationsNotifier& m_reduceAnimations;
};
