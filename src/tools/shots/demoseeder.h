#pragma once

#include <QString>

class AppDatabase;

// Fills an empty database with a small, believable library (characters with avatars, personas,
// chats with long Markdown replies, swipes and thinking, lorebooks, folders and tags) so every
// screen has something to show. Avatars are drawn into `avatarDirectory`.
namespace DemoSeeder {

void seed(AppDatabase& database, const QString& avatarDirectory);

} // namespace DemoSeeder
