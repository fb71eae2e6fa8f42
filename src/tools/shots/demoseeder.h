#pragma once

#include <QString>

class AppDatabase;

// Fills an empty database with a small, believable library (characters with avatars, personas,
// chats with long Markdown replies, swipes and thinking, lorebooks, folders and tags) so every
// screen has something to show. Avatars are drawn into `avatarDirectory`. The first-run guide
// is marked completed, as it is for anyone with such a library, unless `onboardingCompleted` is
// false (to picture the guide itself).
namespace DemoSeeder {

void seed(AppDatabase& database, const QString& avatarDirectory, bool onboardingCompleted = true);

} // namespace DemoSeeder
