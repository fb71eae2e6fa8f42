/*
 * Converts the application settings between decoded key/value rows and JSON. Reading starts from a
 * Fields holding the defaults and overwrites only those whose key has a value, through read()
 * overloads picked by the field's C++ type; a value of another JSON type throws ValueTypeError and
 * no entity is built. Writing lists the members by hand to fix their order, and the QJsonObject
 * form is parsed from that text. A new field therefore needs a line in both fromStoredValues and
 * toJsonText.
 */
#include "appsettingsentity.h"

#include "core/errors/valueerrors.h"
#include "core/utils/orderedjson.h"
#include "domain/entities/settingkeys.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Absent and null keys keep the default; any other type than the field's is a broken store.
const QJsonValue* stored(const QMap<QString, QJsonValue>& values, const char* key)
{
    // The returned pointer refers to the entry inside the caller's map, so it must be used before
    // the map changes. Each read() uses it at once.
    const auto it = values.constFind(QString::fromLatin1(key));
    if (it == values.cend() || it->isNull() || it->isUndefined())
        return nullptr;
    return &*it;
}

// Being [[noreturn]], it ends the read: callers go on to the conversion without a return or else
// of their own.
[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw ValueTypeError(QStringLiteral("The setting %1 does not hold a %2")
                             .arg(QString::fromLatin1(key), QString::fromLatin1(expected)));
}

// When stored() finds nothing the field is left untouched, which is how the default survives. A
// stored empty text does count as a value and replaces the default.
void read(const QMap<QString, QJsonValue>& values, const char* key, QString& field)
{
    if (const QJsonValue* value = stored(values, key)) {
        if (!value->isString())
            wrongType(key, "text");
        field = value->toString();
    }
}

void read(const QMap<QString, QJsonValue>& values, const char* key, bool& field)
{
    if (const QJsonValue* value = stored(values, key)) {
        // The check has to come before the conversion: toBool() gives false for anything that is
        // not a boolean, so a text "true" or a number 1 would silently switch the setting off.
        if (!value->isBool())
            wrongType(key, "flag");
        field = value->toBool();
    }
}

void read(const QMap<QString, QJsonValue>& values, const char* key, double& field)
{
    if (const QJsonValue* value = stored(values, key)) {
        // isDouble() is true for whole numbers too, so a stored 1 is accepted for a field such as
        // topP. The value is taken as it is, with no range check.
        if (!value->isDouble())
            wrongType(key, "number");
        field = value->toDouble();
    }
}

// Integer settings accept any number and drop the fraction (900.5 reads as 900).
std::optional<qint64> readInteger(const QMap<QString, QJsonValue>& values, const char* key)
{
    // The empty result means "no value stored" and is kept apart from a stored 0, so callers can
    // tell whether to keep the default.
    const QJsonValue* value = stored(values, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        wrongType(key, "number");
    // trunc() rounds toward zero: -900.5 gives -900, and 0.9 gives 0, which activePersonaId then
    // treats as no persona.
    const double number = std::trunc(value->toDouble());
    // NaN and infinity have no integer counterpart, so they are refused before the cast.
    if (!std::isfinite(number))
        wrongType(key, "finite number");
    return static_cast<qint64>(number);
}

void read(const QMap<QString, QJsonValue>& values, const char* key, int& field)
{
    // The optional itself is tested, not the number, so a stored 0 is still assigned.
    if (const std::optional<qint64> number = readInteger(values, key))
        field = static_cast<int>(*number);
}

} // namespace

AppSettingsEntity AppSettingsEntity::fromStoredValues(const QMap<QString, QJsonValue>& values)
{
    // A default-constructed Fields supplies every default, so they are defined in one place, the
    // header.
    Fields f;
    read(values, SettingKeys::apiBaseUrl, f.apiBaseUrl);
    read(values, SettingKeys::apiModel, f.apiModel);
    read(values, SettingKeys::apiProviderId, f.apiProviderId);
    read(values, SettingKeys::temperature, f.temperature);
    read(values, SettingKeys::topP, f.topP);
    read(values, SettingKeys::maxTokens, f.maxTokens);
    read(values, SettingKeys::streaming, f.streaming);
    read(values, SettingKeys::showThinking, f.showThinking);
    read(values, SettingKeys::contextMaxTokens, f.contextMaxTokens);
    read(values, SettingKeys::autoScroll, f.autoScroll);
    read(values, SettingKeys::confirmDelete, f.confirmDelete);
    read(values, SettingKeys::showTokenCount, f.showTokenCount);
    read(values, SettingKeys::onboardingCompleted, f.onboardingCompleted);
    // The key is written by the persona screens; an id below 1 means no active persona.
    if (const std::optional<qint64> id = readInteger(values, SettingKeys::activePersonaId);
        id && *id >= 1)
        f.activePersonaId = *id;
    read(values, SettingKeys::summaryEnabled, f.summaryEnabled);
    read(values, SettingKeys::summaryTriggerInterval, f.summaryTriggerInterval);
    read(values, SettingKeys::summaryRecentMessageCount, f.summaryRecentMessageCount);
    read(values, SettingKeys::summaryMaxTokens, f.summaryMaxTokens);
    read(values, SettingKeys::summaryModel, f.summaryModel);
    read(values, SettingKeys::summaryPrompt, f.summaryPrompt);
    read(values, SettingKeys::ghostwritingEnabled, f.ghostwritingEnabled);
    read(values, SettingKeys::ghostwritingPrompt, f.ghostwritingPrompt);
    read(values, SettingKeys::ghostwritingModel, f.ghostwritingModel);
    return AppSettingsEntity(std::move(f));
}

QString AppSettingsEntity::toJsonText() const
{
    // A list of pairs keeps the order in which members are added, whereas QJsonObject orders its
    // keys itself. Each value is turned into JSON text first, and object() joins the pairs.
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("apiBaseUrl"), OrderedJson::text(QJsonValue(m.apiBaseUrl)) });
    members.append({ QStringLiteral("apiModel"), OrderedJson::text(QJsonValue(m.apiModel)) });
    members.append(
        { QStringLiteral("apiProviderId"), OrderedJson::text(QJsonValue(m.apiProviderId)) });
    members.append({ QStringLiteral("temperature"), OrderedJson::text(QJsonValue(m.temperature)) });
    members.append({ QStringLiteral("topP"), OrderedJson::text(QJsonValue(m.topP)) });
    members.append({ QStringLiteral("maxTokens"), OrderedJson::text(QJsonValue(m.maxTokens)) });
    members.append({ QStringLiteral("streaming"), OrderedJson::text(QJsonValue(m.streaming)) });
    members.append(
        { QStringLiteral("showThinking"), OrderedJson::text(QJsonValue(m.showThinking)) });
    members.append(
        { QStringLiteral("contextMaxTokens"), OrderedJson::text(QJsonValue(m.contextMaxTokens)) });
    members.append({ QStringLiteral("autoScroll"), OrderedJson::text(QJsonValue(m.autoScroll)) });
    members.append(
        { QStringLiteral("confirmDelete"), OrderedJson::text(QJsonValue(m.confirmDelete)) });
    members.append(
        { QStringLiteral("showTokenCount"), OrderedJson::text(QJsonValue(m.showTokenCount)) });
    members.append({ QStringLiteral("onboardingCompleted"),
        OrderedJson::text(QJsonValue(m.onboardingCompleted)) });
    // The optional must be tested before it is dereferenced. The id is written as a double, which
    // is exact up to 2^53 (9007199254740992).
    if (m.activePersonaId)
        members.append({ QStringLiteral("activePersonaId"),
            OrderedJson::text(QJsonValue(static_cast<double>(*m.activePersonaId))) });
    members.append(
        { QStringLiteral("summaryEnabled"), OrderedJson::text(QJsonValue(m.summaryEnabled)) });
    members.append({ QStringLiteral("summaryTriggerInterval"),
        OrderedJson::text(QJsonValue(m.summaryTriggerInterval)) });
    members.append({ QStringLiteral("summaryRecentMessageCount"),
        OrderedJson::text(QJsonValue(m.summaryRecentMessageCount)) });
    members.append(
        { QStringLiteral("summaryMaxTokens"), OrderedJson::text(QJsonValue(m.summaryMaxTokens)) });
    members.append(
        { QStringLiteral("summaryModel"), OrderedJson::text(QJsonValue(m.summaryModel)) });
    members.append(
        { QStringLiteral("summaryPrompt"), OrderedJson::text(QJsonValue(m.summaryPrompt)) });
    members.append({ QStringLiteral("ghostwritingEnabled"),
        OrderedJson::text(QJsonValue(m.ghostwritingEnabled)) });
    members.append({ QStringLiteral("ghostwritingPrompt"),
        OrderedJson::text(QJsonValue(m.ghostwritingPrompt)) });
    members.append({ QStringLiteral("ghostwritingModel"),
        OrderedJson::text(QJsonValue(m.ghostwritingModel)) });
    return OrderedJson::object(members);
}

QJsonObject AppSettingsEntity::toJson() const
{
    // Parsing the text keeps both forms to one member list, so the optional persona id is left out
    // here as well. The field order is not carried over to the QJsonObject.
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}
