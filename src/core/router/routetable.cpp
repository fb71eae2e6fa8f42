/*
 * Holds the table of the app's screens and translates between location strings and named routes
 * with typed arguments. match() walks the table, lets matchPath() compare the path segment by
 * segment, then adds the integer query values; screenFor() turns the result into a QML file.
 * locationFor() goes the other way, from a route name and parameters to a location. Both
 * directions read the same table, so a new row serves matching and building alike.
 */
#include "routetable.h"

#include <QUrl>
#include <QUrlQuery>

namespace RouteTable {

namespace {

// The screen stays empty here and is filled in by shown(). The two lists name the path parameters
// that must be integers of at least 1 and the query parameters that are read as integers.
RouteDefinition route(
    const char* name, const char* path, QStringList positive = {}, QStringList integerQuery = {})
{
    return { QString::fromLatin1(name), QString::fromLatin1(path), {}, std::move(positive),
        std::move(integerQuery) };
}

RouteDefinition shown(RouteDefinition definition, const char* screen)
{
    definition.screen = QString::fromLatin1(screen);
    return definition;
}

std::optional<qint64> parseInteger(const QString& text)
{
    bool ok = false;
    // Text that is not wholly a decimal number, or that overflows 64 bits, clears ok and gives
    // none instead of 0.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

QStringList segmentsOf(const QString& path)
{
    // Empty parts are skipped, so leading, trailing and doubled slashes make no difference:
    // /chat//5/ gives chat and 5, and / gives an empty list, which is how home matches.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Fills `arguments` with the path parameters when `path` has the shape of `pattern`.
bool matchPath(const RouteDefinition& route, const QString& path, QVariantMap& arguments)
{
    const QStringList pattern = segmentsOf(route.path);
    const QStringList actual = segmentsOf(path);
    if (pattern.size() != actual.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString& expected = pattern[i];
        // Decoded only after the split, so an encoded slash (%2F) inside a segment does not divide
        // it in two.
        const QString segment = QUrl::fromPercentEncoding(actual[i].toUtf8());
        if (!expected.startsWith(QLatin1Char(':'))) {
            if (expected != segment)
                return false;
            continue;
        }
        const QString parameter = expected.mid(1);
        if (route.positiveParameters.contains(parameter)) {
            const auto value = parseInteger(segment);
            // A bad id rejects the route rather than passing on a useless value: /chat/0 and
            // /chat/abc do not match the chat route.
            if (!value || *value < 1)
                return false;
            arguments.insert(parameter, *value);
        } else {
            arguments.insert(parameter, segment);
        }
    }
    return true;
}

} // namespace

const QList<RouteDefinition>& routes()
{
    // The first matching row wins. Fixed paths such as /chat/folders stand before /chat/:chatId,
    // which would refuse them anyway because chatId must be a number; a text parameter would have
    // no such guard, and there the order would decide.
    static const QList<RouteDefinition> table {
        shown(route("home", "/"), "home/HomeScreen.qml"),
        shown(route("onboarding", "/onboarding"), "onboarding/OnboardingScreen.qml"),
        shown(route("folderManage", "/chat/folders"), "chats/FolderManageScreen.qml"),
        shown(route("tagManage", "/chat/tags"), "chats/TagManageScreen.qml"),
        shown(route("chatSearch", "/chat/search"), "chats/ChatSearchScreen.qml"),
        // focusMessageId: open scrolled to that message (a search result).
        shown(route("chat", "/chat/:chatId", { QStringLiteral("chatId") },
                  { QStringLiteral("focusMessageId") }),
            "chat/ChatScreen.qml"),
        shown(route("promptInspector", "/chat/:chatId/inspect", { QStringLiteral("chatId") }),
            "chat/PromptInspectorScreen.qml"),
        shown(route("apiSettings", "/settings/api"), "settings/ApiSettingsScreen.qml"),
        shown(route("generationSettings", "/settings/generation"),
            "settings/GenerationSettingsScreen.qml"),
        shown(route("contextSettings", "/settings/context"), "settings/ContextSettingsScreen.qml"),
        shown(route("summarySettings", "/settings/summary"), "settings/SummarySettingsScreen.qml"),
        shown(route("ghostwritingSettings", "/settings/ghostwriting"),
            "settings/GhostwritingSettingsScreen.qml"),
        shown(route("personas", "/personas"), "library/PersonasScreen.qml"),
        shown(route("personaEdit", "/personas/edit", {}, { QStringLiteral("id") }),
            "library/PersonaEditScreen.qml"),
        shown(route("systemPrompts", "/prompts"), "prompts/SystemPromptsScreen.qml"),
        shown(route("systemPromptEdit", "/prompts/edit", {}, { QStringLiteral("id") }),
            "prompts/SystemPromptEditScreen.qml"),
        shown(route("harborLampEdit", "/prompts/harbor-lamp/edit", {}, { QStringLiteral("id") }),
            "prompts/HarborLampConfigScreen.qml"),
        shown(route("paprikaEdit", "/prompts/paprika/edit", {}, { QStringLiteral("id") }),
            "prompts/PaprikaConfigScreen.qml"),
        shown(route("stImport", "/prompts/import"), "prompts/StImportScreen.qml"),
        shown(route("lorebooks", "/lorebooks"), "library/LorebooksScreen.qml"),
        shown(route("lorebookDetail", "/lorebooks/:lorebookId", { QStringLiteral("lorebookId") }),
            "library/LorebookDetailScreen.qml"),
        shown(route("lorebookEntryEdit", "/lorebooks/:lorebookId/entries/edit",
                  { QStringLiteral("lorebookId") }, { QStringLiteral("entryId") }),
            "library/LorebookEntryEditScreen.qml"),
        shown(route("displaySettings", "/settings/display"), "settings/DisplaySettingsScreen.qml"),
        shown(route("personalization", "/settings/personalization"),
            "settings/PersonalizationScreen.qml"),
        shown(route("credits", "/credits"), "settings/CreditsScreen.qml"),
        shown(route("snapshots", "/settings/snapshots"), "settings/SnapshotsScreen.qml"),
        shown(route("characterCreate", "/gallery/create"), "library/CharacterEditScreen.qml"),
        shown(route("characterEdit", "/gallery/edit", {}, { QStringLiteral("id") }),
            "library/CharacterEditScreen.qml"),
    };
    return table;
}

RouteMatch match(const QString& location)
{
    const QUrl url(location);
    // Kept encoded because matchPath() splits first and decodes each segment itself; decoding here
    // too would decode twice.
    const QString path = url.path(QUrl::FullyEncoded);
    const QUrlQuery query(url);
    for (const RouteDefinition& route : routes()) {
        // Fresh for each row, since matchPath() may have stored some parameters before a later
        // segment fails.
        QVariantMap arguments;
        if (!matchPath(route, path, arguments))
            continue;
        for (const QString& parameter : route.integerQueryParameters) {
            const auto value = parseInteger(query.queryItemValue(parameter, QUrl::FullyDecoded));
            // A missing or malformed query value is left out and the route still matches, unlike a
            // bad path parameter. Zero and negative numbers are accepted here.
            if (value)
                arguments.insert(parameter, *value);
        }
        return { location, route.name, arguments, route.screen };
    }
    // Without a matching row only the location is kept, and name, arguments and screen are empty.
    return { location, {}, {}, {} };
}

QString screenFor(const RouteMatch& match)
{
    if (!match.found())
        return QStringLiteral("common/NotFoundScreen.qml");
    return match.screen.isEmpty() ? QStringLiteral("common/ComingSoonScreen.qml") : match.screen;
}

// For example, chat with chatId 5 and focusMessageId 12 becomes /chat/5?focusMessageId=12. An
// unknown name or a missing path parameter gives an empty string.
QString locationFor(const QString& name, const QVariantMap& parameters)
{
    for (const RouteDefinition& route : routes()) {
        if (route.name != name)
            continue;
        QStringList segments;
        for (const QString& segment : segmentsOf(route.path)) {
            if (!segment.startsWith(QLatin1Char(':'))) {
                segments << segment;
                continue;
            }
            const QVariant value = parameters.value(segment.mid(1));
            if (!value.isValid())
                return {};
            // Encoding turns a slash in the value into %2F, so it stays one segment, and match()
            // decodes it again.
            segments << QString::fromUtf8(QUrl::toPercentEncoding(value.toString()));
        }
        // With no segments, as for home, this leaves just the slash.
        QString location = QLatin1Char('/') + segments.join(QLatin1Char('/'));
        QUrlQuery query;
        for (const QString& parameter : route.integerQueryParameters) {
            const QVariant value = parameters.value(parameter);
            // Query parameters are optional, so an absent or null one is omitted instead of ending
            // the build.
            if (value.isValid() && !value.isNull())
                query.addQueryItem(parameter, value.toString());
        }
        if (!query.isEmpty())
            location += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
        return location;
    }
    return {};
}

} // namespace RouteTable
