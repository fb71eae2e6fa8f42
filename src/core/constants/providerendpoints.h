#pragma once

// Where each known provider lives: its OpenAI-protocol endpoint (no trailing slash; the client
// appends its own paths) and the page where the user creates an API key. Kept in one place so a
// provider moving house is a one-line change.
namespace ProviderEndpoints {

inline constexpr const char* openRouterBaseUrl = "https://openrouter.ai/api/v1";
inline constexpr const char* openRouterKeyPage = "https://openrouter.ai/keys";

inline constexpr const char* deepSeekBaseUrl = "https://api.deepseek.com/v1";
inline constexpr const char* deepSeekKeyPage = "https://platform.deepseek.com/api_keys";

inline constexpr const char* zaiBaseUrl = "https://api.z.ai/api/coding/paas/v4";
inline constexpr const char* zaiKeyPage = "https://z.ai/manage-apikey/apikey-list";

inline constexpr const char* nanoGptBaseUrl = "https://nano-gpt.com/api/v1";
inline constexpr const char* nanoGptKeyPage = "https://nano-gpt.com/api";

inline constexpr const char* openAiBaseUrl = "https://api.openai.com/v1";
inline constexpr const char* openAiKeyPage = "https://platform.openai.com/api-keys";

} // namespace ProviderEndpoints
