/*
 * Holds the application's preferences as a value that is not edited in place: the data sits in one
 * private Fields, accessors give read-only references into it, and each with method returns a
 * changed copy while the original stays as it was. An entity comes from the defaults, from a
 * Fields filled by name, or from stored rows through fromStoredValues; toJsonText and toJson write
 * it out. Changes can be chained, as in settings.withTopP(0.9).withStreaming(false), and the
 * caller has to keep the result.
 */
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

// The user's application-wide preferences, read from the settings table. Every field has a
// default that stands in while its key was never written.
class AppSettingsEntity {
public:
    // Every field, for construction by name: AppSettingsEntity({ .apiModel = "...", ... }).
    struct Fields {
        // Text fields without an initializer start empty. The declaration order matters:
        // designated initializers must follow it, so moving a field can stop callers that build a
        // Fields by name from compiling.
        QString apiBaseUrl;
        QString apiModel;
        QString apiProviderId;
        // The initializers below are the defaults fromStoredValues falls back on, so changing one
        // also changes what users see who never stored that setting.
        double temperature = 0.8;
        double topP = 0.95;
        int maxTokens = 1280;
        bool streaming = true;
        bool showThinking = true;
        int contextMaxTokens = 32768;
        bool autoScroll = true;
        bool confirmDelete = true;
        bool showTokenCount = false;
        bool onboardingCompleted = false;
        // Empty means no persona is active. fromStoredValues only fills it with ids of 1 or more.
        std::optional<qint64> activePersonaId;
        bool summaryEnabled = false;
        int summaryTriggerInterval = 40;
        int summaryRecentMessageCount = 20;
        int summaryMaxTokens = 1024;
        QString summaryModel;
        QString summaryPrompt;
        bool ghostwritingEnabled = false;
        QString ghostwritingPrompt;
        QString ghostwritingModel;

        // Compares member by member, so a new field is included without further work. The doubles
        // are compared exactly: 0.1 + 0.2 does not equal 0.3.
        bool operator==(const Fields&) const = default;
    };

    // Gives the same record as fromStoredValues does for an empty map.
    AppSettingsEntity() = default;
    // Takes the fields as given, without checks. It is explicit so that a Fields never turns into
    // an entity unnoticed.
    explicit AppSettingsEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    // Builds the record from the decoded settings rows. A missing key gives the field's default;
    // a value of the wrong JSON type throws ValueTypeError.
    static AppSettingsEntity fromStoredValues(const QMap<QString, QJsonValue>& values);

    // The accessors return references into this object, so a reference must not outlive it.
    // Binding one to settings.withTopP(0.9).topP() would leave it dangling once the temporary copy
    // is gone; copy the value instead.
    const QString& apiBaseUrl() const { return m.apiBaseUrl; }
    const QString& apiModel() const { return m.apiModel; }
    const QString& apiProviderId() const { return m.apiProviderId; }
    const double& temperature() const { return m.temperature; }
    const double& topP() const { return m.topP; }
    const int& maxTokens() const { return m.maxTokens; }
    const bool& streaming() const { return m.streaming; }
    const bool& showThinking() const { return m.showThinking; }
    const int& contextMaxTokens() const { return m.contextMaxTokens; }
    const bool& autoScroll() const { return m.autoScroll; }
    const bool& confirmDelete() const { return m.confirmDelete; }
    const bool& showTokenCount() const { return m.showTokenCount; }
    const bool& onboardingCompleted() const { return m.onboardingCompleted; }
    // Test it before dereferencing, since it is empty when no persona is active.
    const std::optional<qint64>& activePersonaId() const { return m.activePersonaId; }
    const bool& summaryEnabled() const { return m.summaryEnabled; }
    const int& summaryTriggerInterval() const { return m.summaryTriggerInterval; }
    const int& summaryRecentMessageCount() const { return m.summaryRecentMessageCount; }
    const int& summaryMaxTokens() const { return m.summaryMaxTokens; }
    const QString& summaryModel() const { return m.summaryModel; }
    const QString& summaryPrompt() const { return m.summaryPrompt; }
    const bool& ghostwritingEnabled() const { return m.ghostwritingEnabled; }
    const QString& ghostwritingPrompt() const { return m.ghostwritingPrompt; }
    const QString& ghostwritingModel() const { return m.ghostwritingModel; }

    // All the with methods work this way: copy the whole entity, replace one field, return the
    // copy. Copying stays cheap because QString shares its data until one side is modified. The
    // argument is taken by value so that a temporary text can be moved in.
    AppSettingsEntity withApiBaseUrl(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.apiBaseUrl = std::move(value);
        return copy;
    }
    AppSettingsEntity withApiModel(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.apiModel = std::move(value);
        return copy;
    }
    AppSettingsEntity withApiProviderId(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.apiProviderId = std::move(value);
        return copy;
    }
    // For numbers and flags std::move is a plain copy; it is there only to keep the methods alike.
    // The value is stored without a range check.
    AppSettingsEntity withTemperature(double value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.temperature = std::move(value);
        return copy;
    }
    AppSettingsEntity withTopP(double value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.topP = std::move(value);
        return copy;
    }
    AppSettingsEntity withMaxTokens(int value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.maxTokens = std::move(value);
        return copy;
    }
    AppSettingsEntity withStreaming(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.streaming = std::move(value);
        return copy;
    }
    AppSettingsEntity withShowThinking(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.showThinking = std::move(value);
        return copy;
    }
    // Sets this limit alone: maxTokens and contextMaxTokens are independent here, and neither is
    // adjusted to fit the other.
    AppSettingsEntity withContextMaxTokens(int value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.contextMaxTokens = std::move(value);
        return copy;
    }
    AppSettingsEntity withAutoScroll(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.autoScroll = std::move(value);
        return copy;
    }
    AppSettingsEntity withConfirmDelete(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.confirmDelete = std::move(value);
        return copy;
    }
    AppSettingsEntity withShowTokenCount(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.showTokenCount = std::move(value);
        return copy;
    }
    AppSettingsEntity withOnboardingCompleted(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.onboardingCompleted = std::move(value);
        return copy;
    }
    // Pass std::nullopt to clear the active persona. Unlike fromStoredValues, this does not turn
    // an id below 1 into "none", so the caller must pass a valid one.
    AppSettingsEntity withActivePersonaId(std::optional<qint64> value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.activePersonaId = std::move(value);
        return copy;
    }
    // Turning the flag off leaves the other summary fields as they are, so they are still there
    // when it is turned on again.
    AppSettingsEntity withSummaryEnabled(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.summaryEnabled = std::move(value);
        return copy;
    }
    AppSettingsEntity withSummaryTriggerInterval(int value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.summaryTriggerInterval = std::move(value);
        return copy;
    }
    AppSettingsEntity withSummaryRecentMessageCount(int value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.summaryRecentMessageCount = std::move(value);
        return copy;
    }
    AppSettingsEntity withSummaryMaxTokens(int value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.summaryMaxTokens = std::move(value);
        return copy;
    }
    AppSettingsEntity withSummaryModel(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.summaryModel = std::move(value);
        return copy;
    }
    AppSettingsEntity withSummaryPrompt(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.summaryPrompt = std::move(value);
        return copy;
    }
    // Like the summary flag, this changes neither the prompt nor the model.
    AppSettingsEntity withGhostwritingEnabled(bool value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.ghostwritingEnabled = std::move(value);
        return copy;
    }
    AppSettingsEntity withGhostwritingPrompt(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.ghostwritingPrompt = std::move(value);
        return copy;
    }
    AppSettingsEntity withGhostwritingModel(QString value) const
    {
        AppSettingsEntity copy = *this;
        copy.m.ghostwritingModel = std::move(value);
        return copy;
    }

    // Handy for changing several fields at once: copy the Fields, edit it and construct a new
    // entity, instead of making one copy per with call.
    const Fields& fields() const { return m; }
    bool operator==(const AppSettingsEntity&) const = default;

    // The JSON form: the field names as keys, in field order; activePersonaId is left out when
    // there is none.
    QString toJsonText() const;
    // The same members as toJsonText, but QJsonObject has its own key order; use the text where
    // field order matters.
    QJsonObject toJson() const;

private:
    // The only state. No method changes it on an existing entity; only assigning a whole entity
    // replaces it.
    Fields m;
};
