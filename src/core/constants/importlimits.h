#pragma once

#include <QtGlobal>

// The largest file each import path reads. The guard checks the size on disk before a byte is
// read and stops reading one byte past the limit, so a huge file never reaches memory.
namespace ImportLimits {

constexpr qint64 megabyte = 1024 * 1024;

constexpr qint64 characterPngBytes = 25 * megabyte;
constexpr qint64 characterJsonBytes = 5 * megabyte;
constexpr qint64 chatBytes = 50 * megabyte;
constexpr qint64 lorebookBytes = 10 * megabyte;
constexpr qint64 presetBytes = 5 * megabyte;
// A picture chosen as an avatar: as large as a card image may be.
constexpr qint64 avatarBytes = characterPngBytes;

constexpr const char* characterPngLabel = "character PNG import";
constexpr const char* characterJsonLabel = "character JSON import";
constexpr const char* chatLabel = "chat import";
constexpr const char* lorebookLabel = "lorebook import";
constexpr const char* presetLabel = "ST preset import";
constexpr const char* avatarLabel = "avatar image";

// Entries of one lorebook, embedded in a card or in a lorebook file.
constexpr int maxLorebookEntries = 10000;
// Messages of one chat file, and the alternatives kept per imported assistant message.
constexpr int maxChatMessages = 10000;
constexpr int maxImportedSwipes = 100;

} // namespace ImportLimits
