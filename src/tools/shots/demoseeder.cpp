/*
 * Draws the avatar images first, then writes every demo row through one callback run on the
 * database, and last, if asked, stores the onboarding setting. The rows are built parent first:
 * each insert returns its row id, which later rows use as their foreign key, so personas, folders
 * and tags come before the chats that refer to them, and chats before messages. Later steps find
 * chats again by title, which ties them to the names in the character table. Both database steps
 * are waited for, so the data is in place when the call returns.
 */
#include "demoseeder.h"

#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/settingsdao.h"
#include "data/database/statement.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"
#include "domain/entities/settingkeys.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonValue>
#include <QPainter>
#include <QRadialGradient>

#include <tuple>

namespace {

// Plain literals, turned into QString with fromUtf8 where they are used.
struct DemoCharacter {
    const char* name;
    const char* description;
    const char* firstMessage;
    // 0xAARRGGBB, as QColor::fromRgba reads it; the avatar's gradient is derived from it.
    quint32 color;
};

// Order and names both matter. Index 0 gets the folder, the first tag and the character lorebook,
// and index 2 gets the HTML notes. The names become the chat titles "Chat with ..." that the
// folder update and the extra tags look up, so a name changed here must change there too.
const DemoCharacter characters[] = {
    { "Mira Vale", "A cartographer who maps cities that only exist at night.",
        "*Mira unrolls a map still wet with ink.* You're late. The city moved again.", 0xFF9B6DFF },
    { "Captain Orrin",
        "Retired sky-ship captain, now running a tea house at the edge of the clouds.",
        "Sit, sit. The kettle knows you're here before I do.", 0xFFD4A855 },
    { "Juniper", "A forest spirit with strong opinions about mushrooms.",
        "*A small voice from the moss.* Mind your boots, traveller.", 0xFF6B9E78 },
};

// One reply that covers many Markdown forms at once: heading, bold and italic, both kinds of list,
// quote, code block, table with a centred column, and rule. The raw string keeps line breaks and
// quotes as typed, so indenting its lines would change the Markdown.
const char* longReply
    = R"(*She spreads the map across the table, pinning the corners with two cups and a compass.*

## The Lantern Quarter

The streets here only appear **after midnight**, and they *never* stay in the same order twice. What I know so far:

1. The bridge of bells connects the market to the old observatory.
2. Anyone who whistles on the bridge ends up back at the start.
3. The observatory keeper trades directions for *stories*, not coins.

> "A map is a promise that the world will hold still. This city never made that promise."

Here's the route I marked last night:

```
market -> bell bridge -> stair of hours -> observatory
```

- Bring a lantern with a **blue** flame.
- Don't answer if the fog says your name.

| Street | Appears | Mind |
|---|:-:|---|
| Bell bridge | midnight | no whistling |
| Stair of hours | 1 am | count the steps *twice* |

---

"So," *she taps the compass,* "are you coming, or shall I tell the keeper you were too scared?")";

// Times are relative to now, so the chats look recent whenever the seeding runs. The LL makes the
// product 64-bit before it reaches addSecs.
QString at(int minutesAgo)
{
    return Timestamp::encode(QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo));
}

// Draws a 256 px square with the character's initial on a gradient and returns the file's path,
// which goes into the character row. Text drawing needs a running QGuiApplication. The index keeps
// the file names apart: demo_0.png, demo_1.png, demo_2.png.
QString drawAvatar(const QString& directory, int index, const DemoCharacter& character)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // The centre sits up and left of the middle, like a light from that side. The far corner is
    // about 242 px away, so the radius of 240 lets the dark end arrive just there.
    QRadialGradient gradient(QPointF(90, 80), 240);
    gradient.setColorAt(0, QColor::fromRgba(character.color).lighter(140));
    gradient.setColorAt(1, QColor::fromRgba(character.color).darker(220));
    QPainter painter(&image);
    // A new QImage holds undefined pixels, so the fill has to cover the whole square before the
    // letter is drawn.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 220));
    QFont font;
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(character.name).left(1));
    // Painting ends before the image is saved.
    painter.end();
    const QString path = QDir(directory).filePath(QStringLiteral("demo_%1.png").arg(index));
    image.save(path);
    return path;
}

// Values are bound by position, so their order must follow the question marks. The id is the
// connection's last inserted row and has to be read before another insert runs. It means nothing
// after an UPDATE, and callers that pass one ignore it.
qint64 insert(Connection& connection, const QString& sql, const QVariantList& values)
{
    connection.prepare(sql).bindAll(values).execute();
    return connection.lastInsertRowId();
}

} // namespace

namespace DemoSeeder {

void seed(AppDatabase& database, const QString& avatarDirectory, bool onboardingCompleted)
{
    // QImage::save does not create missing folders.
    QDir().mkpath(avatarDirectory);
    QStringList avatars;
    // Filled in the order of the character table, so avatars[i] belongs to characters[i] below.
    for (int i = 0; i < int(std::size(characters)); ++i)
        avatars << drawAvatar(avatarDirectory, i, characters[i]);

    // Captures the avatar list by reference, which holds because seed waits for the callback
    // before it returns.
    auto body = [&avatars](Connection& connection) {
        Transaction transaction(connection);
        // The default persona; its id goes into every chat below.
        const qint64 persona = insert(connection,
            QStringLiteral("INSERT INTO personas (name, description, is_default) VALUES (?, ?, 1)"),
            { QStringLiteral("Wren"), QStringLiteral("A curious traveller with a notebook.") });
        insert(connection, QStringLiteral("INSERT INTO personas (name, description) VALUES (?, ?)"),
            { QStringLiteral("Ash"), QStringLiteral("A quiet night-shift archivist.") });
        // Beside the two built-in prompts the list makes: one written by hand (with a macro the
        // editor warns about) and one imported.
        const QString storyteller = QStringLiteral(
            "You are {{char}}, telling the story to {{user}} at a gentle pace. Keep the {{mood}} "
            "of each scene.");
        const QString imported = QStringLiteral(
            "Write {{char}}'s next reply in a fictional chat between {{char}} and {{user}}.");
        // The same text is bound to content and to pre_history_content, here and in the imported
        // prompt.
        insert(connection,
            QStringLiteral("INSERT INTO system_prompts (name, type, content, pre_history_content, "
                           "post_history_content) VALUES (?, 'custom', ?, ?, ?)"),
            { QStringLiteral("Slow-burn Storyteller"), storyteller, storyteller,
                QStringLiteral("Stay in character.") });
        insert(connection,
            QStringLiteral("INSERT INTO system_prompts (name, type, content, pre_history_content, "
                           "source_file) VALUES (?, 'imported', ?, ?, ?)"),
            { QStringLiteral("Default"), imported, imported, QStringLiteral("Default.json") });
        const qint64 folder = insert(connection,
            QStringLiteral("INSERT INTO chat_folders (name, sort_index) VALUES (?, 0)"),
            { QStringLiteral("Adventures") });
        // The colour is stored as a positive number: 0xFFD4A855 is 4292126805, more than an int
        // can hold.
        const qint64 tag = insert(connection,
            QStringLiteral("INSERT INTO chat_tags (name, color, sort_index) VALUES (?, ?, 0)"),
            { QStringLiteral("favourite"), qint64(0xFFD4A855) });

        // Set in the first round of the loop and used after it, for the lorebook tied to that
        // character.
        qint64 firstCharacter = 0;
        for (int i = 0; i < int(std::size(characters)); ++i) {
            const DemoCharacter& character = characters[i];
            const qint64 id = insert(connection,
                QStringLiteral("INSERT INTO characters (name, description, personality, scenario, "
                               "first_message, tags, avatar_path, creator_notes) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { QString::fromUtf8(character.name), QString::fromUtf8(character.description),
                    QStringLiteral("Warm, sharp-witted, a little secretive."),
                    QStringLiteral("{{user}} meets {{char}} on a rainy evening."),
                    QString::fromUtf8(character.firstMessage),
                    QStringLiteral("[\"fantasy\",\"slice of life\"]"), avatars[i],
                    // Cards from the sharing sites write their notes in HTML; the newest card
                    // is the gallery's first, whose sheet is pictured.
                    i == 2 ? QStringLiteral("<p>Made for slow, <b>atmospheric</b> evenings: ask "
                                            "about the <i>mushrooms</i>.</p>")
                           : QStringLiteral("") });
            if (i == 0)
                firstCharacter = id;
            // The count of 4 is written out and must match the list of lines below. The chats are
            // spaced 90 minutes apart, at 5, 95 and 185 minutes ago, which gives the list a clear
            // order. A null QVariant leaves the folder empty.
            const qint64 chat = insert(connection,
                QStringLiteral("INSERT INTO chats (character_id, persona_id, folder_id, title, "
                               "updated_at, last_message_at, message_count) "
                               "VALUES (?, ?, ?, ?, ?, ?, 4)"),
                { id, persona, i == 0 ? QVariant(folder) : QVariant(),
                    QStringLiteral("Chat with %1").arg(QString::fromUtf8(character.name)),
                    at(5 + 90 * i), at(5 + 90 * i) });
            if (i == 0) {
                insert(connection,
                    QStringLiteral(
                        "INSERT INTO chat_tag_assignments (chat_id, tag_id) VALUES (?, ?)"),
                    { chat, tag });
            }
            // Roles alternate, starting with the character's own greeting. The long reply must
            // stay at index 2, since the thinking text and the second alternative are attached by
            // that position.
            const QList<std::pair<QString, QString>> lines {
                { QStringLiteral("assistant"), QString::fromUtf8(character.firstMessage) },
                { QStringLiteral("user"), QStringLiteral("Show me where we're going.") },
                { QStringLiteral("assistant"), QString::fromUtf8(longReply) },
                { QStringLiteral("user"),
                    QStringLiteral("*I pick up the compass.* Lead the way.") },
            };
            for (int order = 0; order < lines.size(); ++order) {
                const bool thinking = order == 2;
                // The token count is a rough estimate of four characters each: "Show me where
                // we're going." has 26 characters and gets 6. Times run from 60 minutes ago down
                // to 57, so they agree with sort_order.
                const qint64 message = insert(connection,
                    QStringLiteral(
                        "INSERT INTO messages (chat_id, role, content, thinking_content, "
                        "active_alternative_index, token_count, sort_order, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    { chat, lines[order].first, lines[order].second,
                        thinking ? QVariant(QStringLiteral(
                            "They asked for the route. Show the map, keep the mystery."))
                                 : QVariant(),
                        thinking ? 1 : 0, lines[order].second.size() / 4, order, at(60 - order) });
                // User lines get no alternatives.
                if (lines[order].first != QLatin1String("assistant"))
                    continue;
                insert(connection,
                    QStringLiteral("INSERT INTO message_alternatives (message_id, "
                                   "alternative_index, content, token_count) VALUES (?, 0, ?, ?)"),
                    { message, lines[order].second, lines[order].second.size() / 4 });
                // The long reply's second alternative is the one active_alternative_index points
                // to, so its content and thinking text must equal those in the message row.
                // Alternative 0 has the same content without the thinking.
                if (thinking) {
                    insert(connection,
                        QStringLiteral("INSERT INTO message_alternatives (message_id, "
                                       "alternative_index, content, thinking_content, token_count) "
                                       "VALUES (?, 1, ?, ?, ?)"),
                        { message, lines[order].second,
                            QStringLiteral(
                                "They asked for the route. Show the map, keep the mystery."),
                            lines[order].second.size() / 4 });
                }
            }
        }

        // More folders and tags, so the organising screens and the chat list's chips look lived
        // in: one folder stays empty, one chat unfiled, and chats carry several tags.
        const qint64 mysteries = insert(connection,
            QStringLiteral("INSERT INTO chat_folders (name, sort_index) VALUES (?, 1)"),
            { QStringLiteral("Mysteries") });
        insert(connection,
            QStringLiteral("INSERT INTO chat_folders (name, sort_index) VALUES (?, 2)"),
            { QStringLiteral("Slice of life") });
        // Leaves Mira's chat in Adventures, Orrin's in Mysteries and Juniper's unfiled, with Slice
        // of life empty.
        insert(connection, QStringLiteral("UPDATE chats SET folder_id = ? WHERE title = ?"),
            { mysteries, QStringLiteral("Chat with Captain Orrin") });
        const QList<std::tuple<QString, qint64, QStringList>> moreTags {
            { QStringLiteral("slow burn"), 0xFF64B5F6,
                { QStringLiteral("Mira Vale"), QStringLiteral("Juniper") } },
            { QStringLiteral("comedy"), 0xFFFFB74D,
                { QStringLiteral("Captain Orrin"), QStringLiteral("Juniper") } },
            { QStringLiteral("lore-heavy"), 0xFFBA68C8, { QStringLiteral("Mira Vale") } },
        };
        for (int i = 0; i < moreTags.size(); ++i) {
            const auto& [name, color, tagged] = moreTags[i];
            // Starts at 1 because the favourite tag already holds sort_index 0.
            const qint64 id = insert(connection,
                QStringLiteral("INSERT INTO chat_tags (name, color, sort_index) VALUES (?, ?, ?)"),
                { name, color, i + 1 });
            for (const QString& character : tagged)
                insert(connection,
                    QStringLiteral("INSERT INTO chat_tag_assignments (chat_id, tag_id) "
                                   "SELECT id, ? FROM chats WHERE title = ?"),
                    { id, QStringLiteral("Chat with ") + character });
        }

        // This book is global, while the next one belongs to a single character. The entries below
        // all go into this one.
        const qint64 lorebook = insert(connection,
            QStringLiteral("INSERT INTO lorebooks (name, description, is_global) VALUES (?, ?, 1)"),
            { QStringLiteral("The Night City"),
                QStringLiteral("Places and people of the Lantern Quarter.") });
        insert(connection,
            QStringLiteral(
                "INSERT INTO lorebooks (name, description, character_id) VALUES (?, ?, ?)"),
            { QStringLiteral("Mira's Notes"), QStringLiteral("What Mira knows."), firstCharacter });
        // Keys are JSON arrays kept as text.
        const QList<std::pair<QString, QString>> entries {
            { QStringLiteral("[\"bell bridge\",\"bridge\"]"),
                QStringLiteral("The bell bridge rings for every secret spoken on it.") },
            { QStringLiteral("[\"observatory\"]"),
                QStringLiteral("The observatory keeper trades directions for stories.") },
        };
        for (const auto& [keys, content] : entries) {
            // The entry's name is the second and third word of its content, since section counts
            // from 0: "The bell bridge rings ..." gives "bell bridge".
            insert(connection,
                QStringLiteral("INSERT INTO lorebook_entries (lorebook_id, name, keys, content) "
                               "VALUES (?, ?, ?, ?)"),
                { lorebook, content.section(QLatin1Char(' '), 1, 2), keys, content });
        }
        transaction.commit();
    };
    BlockingWait::wait(database.run(body));
    // Written after the library is in place, through the settings DAO. When false, nothing is
    // stored, so the setting stays unset.
    if (onboardingCompleted) {
        SettingsDao settings(database);
        BlockingWait::wait(settings.setValue(
            QString::fromLatin1(SettingKeys::onboardingCompleted), QJsonValue(true)));
    }
}

} // namespace DemoSeeder
