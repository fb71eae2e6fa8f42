/*
 * Names the rows of the settings table as compile-time C strings, so that code reading a setting
 * and code writing it share one spelling. The literal is what identifies a stored value: changing
 * it leaves values saved under the old text unread, while renaming the constant alone does not
 * affect stored data.
 */
#pragma once

// Every key the settings table holds. The application settings first, in the order of
// AppSettingsEntity's fields; then the settings owned by single features.
namespace SettingKeys {

inline constexpr const char* apiBaseUrl = "api_base_url";
inline constexpr const char* apiModel = "api_model";
inline constexpr const char* apiProviderId = "api_provider_id";
// The key cannot be derived from the constant's name: temperature is stored as
// "generation_temperature", and autoScroll below as "chat_auto_scroll".
inline constexpr const char* temperature = "generation_temperature";
inline constexpr const char* topP = "generation_top_p";
inline constexpr const char* maxTokens = "generation_max_tokens";
inline constexpr const char* streaming = "generation_streaming";
inline constexpr const char* showThinking = "generation_show_thinking";
inline constexpr const char* contextMaxTokens = "context_max_tokens";
inline constexpr const char* autoScroll = "chat_auto_scroll";
inline constexpr const char* confirmDelete = "chat_confirm_delete";
inline constexpr const char* showTokenCount = "chat_show_token_count";
inline constexpr const char* onboardingCompleted = "onboarding_completed";
inline constexpr const char* activePersonaId = "active_persona_id";
inline constexpr const char* summaryEnabled = "summary_enabled";
inline constexpr const char* summaryTriggerInterval = "summary_trigger_interval";
inline constexpr const char* summaryRecentMessageCount = "summary_recent_message_count";
inline constexpr const char* summaryMaxTokens = "summary_max_tokens";
inline constexpr const char* summaryModel = "summary_model";
inline constexpr const char* summaryPrompt = "summary_prompt";
inline constexpr const char* ghostwritingEnabled = "ghostwriting_enabled";
inline constexpr const char* ghostwritingPrompt = "ghostwriting_prompt";
inline constexpr const char* ghostwritingModel = "ghostwriting_model";

inline constexpr const char* themeId = "theme_id";
inline constexpr const char* reduceAnimations = "reduce_animations";
inline constexpr const char* syntaxColorEnabled = "syntax_color_enabled";
// The suffix is part of the key, so "syntax_color_mappings" without it would name a different row.
inline constexpr const char* syntaxColorMappings = "syntax_color_mappings_v1";
// The dot is an ordinary character in a flat key; it creates no nesting.
inline constexpr const char* chatListSortMode = "chat_list.sort_mode";
inline constexpr const char* chatListGroupByFolder = "chat_list.group_by_folder";
inline constexpr const char* chatListFilterFolderId = "chat_list.filter_folder_id";
inline constexpr const char* chatListFilterTagIds = "chat_list.filter_tag_ids";
// A preset holds only the name under which its API key is kept in the secure store, so the key
// itself must stay out of this value.
inline constexpr const char* apiPresets = "api_presets_v1";
// Where the window was and which home tab was shown, for the next start.
inline constexpr const char* windowGeometry = "window.geometry";
inline constexpr const char* homeTab = "home.tab";

} // namespace SettingKeys
