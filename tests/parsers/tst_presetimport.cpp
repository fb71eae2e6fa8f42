/*
 * Passes preset JSON, read from fixtures or built with block and preset, to parsePreset and
 * compares the name, the texts before and after the history, the warnings and the embedded
 * settings. Refusals come back as warnings inside the result, which isBlocked sums up; the one
 * exception expected here is for a temperature that is not a number. The tests share one service
 * object with no setup between them, so a result must not depend on an earlier call. No database
 * is involved.
 */
#include "core/errors/appexception.h"
#include "data/parsers/stimportservice.h"
#include "importtestsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using Type = StImportWarningType;

// The extra keys are copied first, so `id` and `content` win if `extra` names the same keys.
QJsonObject block(const QString& id, const QString& content, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("identifier"), id);
    object.insert(QStringLiteral("content"), content);
    return object;
}

// A preset whose order enables every given block, in the given order.
QString preset(const QList<QJsonObject>& blocks, const QJsonObject& extra = {})
{
    // Both arrays are filled in step: a block stands in `prompts` with its text and in `order` as
    // an enabled reference by identifier.
    QJsonArray prompts;
    QJsonArray order;
    for (const QJsonObject& b : blocks) {
        prompts.append(b);
        order.append(QJsonObject { { "identifier", b.value("identifier") }, { "enabled", true } });
    }
    // Extra keys land at the root beside the prompts, which is where readsEmbeddedSettings needs
    // its values. The two inserts that follow replace keys of the same name.
    QJsonObject root = extra;
    root.insert(QStringLiteral("prompts"), prompts);
    root.insert(QStringLiteral("prompt_order"),
        QJsonArray { QJsonObject { { "character_id", 100001 }, { "order", order } } });
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

StImportWarning warning(Type type, const QString& message, const char* severity)
{
    return { type, message, QString::fromLatin1(severity) };
}

} // namespace

// Lets a data column hold a whole list of warnings, so that the test can compare number, order and
// fields at once.
Q_DECLARE_METATYPE(QList<StImportWarning>)

class TestPresetImport : public QObject {
    Q_OBJECT

private slots:
    void importsRealPresets_data();
    void importsRealPresets();
    void flattensBlocks_data();
    void flattensBlocks();
    void choosesTheLastCharactersOrder();
    void reportsTokenCounts();
    void refusesWhatCannotBeImported_data();
    void refusesWhatCannotBeImported();
    void readsEmbeddedSettings();

private:
    StImportService m_service;
};

void TestPresetImport::importsRealPresets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("preHistory");
    QTest::addColumn<QList<StImportWarning>>("warnings");

    // Severity "info": this warning comes along with a usable import and does not block it.
    const StImportWarning settings = warning(Type::embeddedSettings,
        "Preset contains embedded model settings (temperature, top_p, max tokens). These can be "
        "applied to your provider configuration.",
        "info");
    // The counterpart that blocks: a row that expects this warning also expects no text.
    const StImportWarning noBlocks
        = warning(Type::emptyImport, "No prompt blocks found in the preset.", "error");
    QTest::newRow("st_openai_Default")
        << "presets/st_openai_Default.json"
        << "Write {{char}}'s next reply in a fictional chat between {{char}} and {{user}}."
        << QList { settings };
    QTest::newRow("nini 2026 default")
        << "presets/nini_openai_Default_st-2026.json"
        << "Write {{char}}'s next reply in a fictional chat between {{char}} and {{user}}."
        << QList { settings };
    QTest::newRow("custom source")
        << "presets/codex_Celestia_custom-source.json"
        << QString::fromUtf8("Write {{char}}'s next reply in a fictional chat between "
                             "{{charIfNotGroup}} and {{user}}.\n\nShe isn’t a narrator. She’s an "
                             "actress, fully alive in each moment—never looking back, never "
                             "overexplaining. Her charm lies in the performance: flirtatious, "
                             "soulful, unpredictable.")
        << QList { settings };
    // Older presets and other kinds of settings files carry no prompt blocks.
    QTest::newRow("legacy preset")
        << "presets/st_openai_Default_2023-12.json" << QString() << QList { noBlocks };
    QTest::newRow("sampler settings only")
        << "presets/st_openai_Default.settings_2023-03.json" << QString() << QList { noBlocks };
    QTest::newRow("text-completion preset")
        << "presets/codex_Simple_Roleplay_textgen-preset-in-OpenAI-dir.json" << QString()
        << QList { noBlocks };
}

void TestPresetImport::importsRealPresets()
{
    QFETCH(QString, file);
    QFETCH(QString, preHistory);
    QFETCH(QList<StImportWarning>, warnings);
    QFile input(ImportTest::fixture(file));
    // Fixtures may be absent; the row is then skipped and not failed.
    if (!input.open(QIODevice::ReadOnly))
        QSKIP("the shared fixtures are not here");
    const QString fileName = QFileInfo(file).fileName();
    const StImportResult result
        = m_service.parsePreset(QString::fromUtf8(input.readAll()), fileName);
    // Takes off the five characters of ".json" and no more:
    // "st_openai_Default.settings_2023-03.json" keeps its inner dot and gives
    // "st_openai_Default.settings_2023-03".
    QCOMPARE(result.name, fileName.chopped(5));
    QCOMPARE(result.preHistory, preHistory);
    QCOMPARE(result.postHistory, QString());
    QCOMPARE(result.warnings, warnings);
    // Holds for both kinds of row: those with text carry just the info warning, those without text
    // the error.
    QCOMPARE(result.isBlocked(), preHistory.isEmpty());
}

void TestPresetImport::flattensBlocks_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("preHistory");
    QTest::addColumn<QString>("postHistory");
    QTest::addColumn<QStringList>("messages"); // the warnings' messages

    // Position 1 with depth 0 is the combination that these rows expect in the text after the
    // history.
    const QJsonObject after { { "injection_position", 1 }, { "injection_depth", 0 } };
    // Only b goes after the history. The blocks c, d and e are placed before it in preset order,
    // whatever their depth. Depth 4 passes without a warning, while depth 2 is reported, for e
    // even without a position. The warning names a block by its name, "Deep one", or else by its
    // identifier, "e".
    QTest::newRow("positions and depths")
        << preset({ block("a", "pre"), block("b", "post", after),
               block("c", "deep",
                   { { "injection_position", 1 }, { "injection_depth", 2 },
                       { "name", "Deep one" } }),
               block("d", "four", { { "injection_position", 1 }, { "injection_depth", 4 } }),
               block("e", "zero-two", { { "injection_depth", 2 } }) })
        << "pre\n\ndeep\n\nfour\n\nzero-two"
        << "post"
        << QStringList { "Blocks with unsupported injection depths (will be placed in "
                         "pre-history): Deep one (depth 2), e (depth 2)" };
    // A setvar leaves no text behind and supplies the value for getvar. A variable that nothing
    // sets stays in the text as written and is reported.
    QTest::newRow("variables") << preset(
        { block("a", "{{setvar::mood::calm}}Be {{getvar::mood}}. {{getvar::other}}") })
                               << "Be calm. {{getvar::other}}"
                               << "" << QStringList { "Unresolved macros: {{getvar::other}}" };
    // The first block reads what the second one sets, so the variables of all blocks have to be
    // gathered before any text is replaced.
    QTest::newRow("a later block's variable counts")
        << preset({ block("a", "Be {{getvar::mood}}"), block("b", "{{setvar::mood::bold}}x") })
        << "Be bold\n\nx"
        << "" << QStringList();
    // Block a consists of a comment and an id, so it vanishes without leaving an empty paragraph.
    // In block b a tag goes when it stands alone on its line, spaces aside, and the line feeds
    // around it stay, which makes the blank lines. The same tag inside a sentence is kept.
    QTest::newRow("comments, ids and wrappers go") << preset(
        { block("a", "{{// note }}123e4567-E89B-12d3-a456-426614174000"),
            block("b", "top\n  <chat_history>  \nsay <chat_history> here\n</last_message>\nend") })
                                                   << "top\n\nsay <chat_history> here\n\nend"
                                                   << "" << QStringList();
    // Reported or not, the macros stay in the text; the warning names just the one that is not
    // known.
    QTest::newRow("known macros in any case, unknown ones reported")
        << preset({ block("a", "{{Char}} {{USER}} {{random::a::b}} {{lastMessage}}") })
        << "{{Char}} {{USER}} {{random::a::b}} {{lastMessage}}"
        << "" << QStringList { "Unresolved macros: {{random::a::b}}" };
    // Two blocks are left out although they are enabled and have ordinary text; the last one
    // carries the marker flag.
    QTest::newRow("utility blocks and markers are left out") << preset({ block("main", "kept"),
        block("impersonation_prompt", "utility"), block("new_chat_prompt", "utility"),
        block("chatHistory", "marker text", { { "marker", true } }) })
                                                             << "kept"
                                                             << "" << QStringList();
    // Spaces and {{trim}} leave nothing, so an enabled block with content can still end as an
    // empty import, and the result says so.
    QTest::newRow("nothing left")
        << preset({ block("main", "  {{trim}}  ") }) << ""
        << "" << QStringList { "Import produced no content. All blocks were empty or disabled." };
}

void TestPresetImport::flattensBlocks()
{
    QFETCH(QString, json);
    QFETCH(QString, preHistory);
    QFETCH(QString, postHistory);
    QFETCH(QStringList, messages);
    const StImportResult result = m_service.parsePreset(json, QStringLiteral("p.json"));
    QCOMPARE(result.preHistory, preHistory);
    QCOMPARE(result.postHistory, postHistory);
    QStringList found;
    // Every message is collected, so a warning that the row does not expect fails it as well.
    for (const StImportWarning& w : result.warnings)
        found.append(w.message);
    QCOMPARE(found, messages);
}

void TestPresetImport::choosesTheLastCharactersOrder()
{
    // The highest id, 100001, occurs twice, and its first set lists x before main: hence "Extra"
    // before "Main text", against the order of `prompts`. The set for 100000 would give "Main
    // text" alone, and the last set disables main. The text entry in front has to be passed over.
    // The file name shows that the ending is removed in capitals too.
    const QJsonObject root {
        { "prompts", QJsonArray { block("main", "Main text"), block("x", "Extra") } },
        { "prompt_order",
            QJsonArray { "not an object",
                QJsonObject { { "character_id", 100001 },
                    { "order",
                        QJsonArray { QJsonObject { { "identifier", "x" }, { "enabled", true } },
                            QJsonObject { { "identifier", "main" }, { "enabled", true } } } } },
                QJsonObject { { "character_id", 100000 },
                    { "order",
                        QJsonArray {
                            QJsonObject { { "identifier", "main" }, { "enabled", true } } } } },
                QJsonObject { { "character_id", 100001 },
                    { "order",
                        QJsonArray {
                            QJsonObject { { "identifier", "main" }, { "enabled", false } } } } } } }
    };
    const StImportResult result = m_service.parsePreset(
        QString::fromUtf8(QJsonDocument(root).toJson()), QStringLiteral("MyPreset.JSON"));
    QCOMPARE(result.name, QStringLiteral("MyPreset"));
    // The first of the two sets for the highest id.
    QCOMPARE(result.preHistory, QStringLiteral("Extra\n\nMain text"));
}

void TestPresetImport::reportsTokenCounts()
{
    // Returns just the token warnings, so that others cannot disturb the comparison. `length` is
    // the size of the combined text, not of the block.
    const auto messages = [this](qsizetype length) {
        // The combined text is both texts and a line feed: length - 1 here plus 1.
        const StImportResult result = m_service.parsePreset(
            preset({ block("a", QString(length - 1, QLatin1Char('x'))) }), {});
        QList<StImportWarning> high;
        for (const StImportWarning& w : result.warnings)
            if (w.type == Type::highTokenCount)
                high.append(w);
        return high;
    };
    // The expected counts fit a quarter of the length plus five percent: 24000 / 4 * 1.05 = 6300
    // and 40000 / 4 * 1.05 = 10500. Here 5714 * 1.05 = 5999.7 comes to 6000, which does not yet
    // give a warning.
    QCOMPARE(messages(22856), QList<StImportWarning>()); // 6000 tokens
    QCOMPARE(messages(24000),
        (QList { warning(Type::highTokenCount,
            "High token count (~6300). Consider trimming the prompt.", "warning") }));
    const auto veryHigh = messages(40000);
    QCOMPARE(veryHigh,
        (QList { warning(Type::highTokenCount,
            "Very high token count (~10500). This may consume most of the context window.",
            "error") }));
    // The severity is "error" and yet the warning is not fatal, so severity alone must not be used
    // to decide whether an import is blocked.
    QVERIFY(!veryHigh.first().isFatal());
}

void TestPresetImport::refusesWhatCannotBeImported_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    // Kept as an int, so the column needs no metatype for the enum; the test casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");

    // One block over the limit, each with its own identifier.
    QJsonArray tooMany;
    for (int i = 0; i < 5001; ++i)
        tooMany.append(QJsonObject { { "identifier", QString::number(i) } });
    // All 5001 entries name the same block, so the limit counts entries and not different blocks.
    QJsonArray order;
    for (int i = 0; i < 5001; ++i)
        order.append(QJsonObject { { "identifier", "a" }, { "enabled", true } });

    // The expected names follow how far reading got: the full "file.json" when no JSON object was
    // read, "file" when the object has no name, and the preset's own name "N" in the next row.
    QTest::newRow("array root") << "[]"
                                << "file.json" << int(Type::emptyImport)
                                << "Failed to parse JSON: the root is not a JSON object";
    // Neither 1 nor "x" is an object, so the list counts as having no blocks.
    QTest::newRow("no blocks") << R"({"name":"N","prompts":[1,"x"]})"
                               << "N" << int(Type::emptyImport)
                               << "No prompt blocks found in the preset.";
    QTest::newRow("too many blocks")
        << QString::fromUtf8(QJsonDocument(QJsonObject { { "prompts", tooMany } }).toJson())
        << "file" << int(Type::oversizedImport)
        << "Too many prompt blocks (5001). Maximum is 5000.";
    QTest::newRow("too many order entries")
        << QString::fromUtf8(QJsonDocument(
               QJsonObject { { "prompts", QJsonArray { block("a", "x") } },
                   { "prompt_order", QJsonArray { QJsonObject { { "order", order } } } } })
                                 .toJson())
        << "file" << int(Type::oversizedImport)
        << "Too many prompt order entries (5001). Maximum is 5000.";
    // The wrapping adds 11 characters to exactly 5 MB, so the text is just over the limit and
    // still rounds to 5.0 MB. The name inside it is not used: the size is checked before the JSON
    // is read.
    QTest::newRow("over 5 MB")
        << QStringLiteral("{\"name\":\"") + QString(5 * 1024 * 1024, QLatin1Char('n'))
            + QStringLiteral("\"}")
        << "file.json" << int(Type::oversizedImport)
        << "Preset file is too large (5.0 MB). Maximum ST preset import size is 5.0 MB.";
}

void TestPresetImport::refusesWhatCannotBeImported()
{
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, message);
    const StImportResult result = m_service.parsePreset(json, QStringLiteral("file.json"));
    QCOMPARE(result.name, name);
    QCOMPARE(result.preHistory, QString());
    // A refusal carries exactly one warning, with no others beside it.
    const QList<StImportWarning> expected { { Type(type), message, QStringLiteral("error") } };
    QCOMPARE(result.warnings, expected);
    QVERIFY(result.isBlocked());
    QVERIFY(!result.embeddedSettings);
}

void TestPresetImport::readsEmbeddedSettings()
{
    // Puts the values at the root of an otherwise valid preset, so that the outcome depends on
    // them alone.
    const auto settings = [this](const QJsonObject& values) {
        return m_service.parsePreset(preset({ block("a", "x") }, values), {}).embeddedSettings;
    };
    QVERIFY(!settings({}));
    // A number given as text is read, and a fraction of a token is cut off: 300.9 becomes 300.
    QVERIFY(settings({ { "temperature", 1 }, { "top_p", "0.5" }, { "openai_max_tokens", 300.9 } })
        == (StEmbeddedSettings { 1.0, 0.5, 300 }));
    // "12x" is not a number and true is not one either; both are ignored, and with no setting left
    // the result holds none.
    QVERIFY(!settings({ { "openai_max_tokens", "12x" }, { "top_p", true } }));
    // Spaces around the number are allowed, and settings that are absent stay empty.
    QVERIFY(settings({ { "openai_max_tokens", " 40 " } })
        == (StEmbeddedSettings { std::nullopt, std::nullopt, 40 }));
    // A temperature that is text but no number throws, unlike the token limit "12x" above, so
    // callers have to expect an AppException from parsePreset.
    QVERIFY_THROWS_EXCEPTION(AppException, settings({ { "temperature", "warm" } }));
}

QTEST_GUILESS_MAIN(TestPresetImport)
#include "tst_presetimport.moc"
