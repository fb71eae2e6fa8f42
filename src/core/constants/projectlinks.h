#pragma once

// The people and pages the credits screen and the support sheet name. These are build
// configuration: a build for another community changes them here and nowhere else.
namespace ProjectLinks {

inline constexpr char creatorName[] = "The Loomwell Team";
inline constexpr char communityManagerName[] = "Loomwell Community";

// The two built-in system prompts and their authors' pages.
inline constexpr char harborLampAuthorName[] = "Harbor-Lamp Author";
inline constexpr char harborLampAuthorUrl[] = "https://loomwell.app/credits/harbor-lamp";
inline constexpr char paprikaAuthorName[] = "Paprika Author";
inline constexpr char paprikaAuthorUrl[] = "https://loomwell.app/credits/paprika";

// The support sheet's two pages: the community invitation and the donation page.
inline constexpr char communityUrl[] = "https://loomwell.app/community";
inline constexpr char donationUrl[] = "https://loomwell.app/donate";

// Where the gallery's sources sheet sends people for character cards: a recommended
// collection on a community card site, and the site itself.
inline constexpr char cardCollectionTitle[] = "Popular Characters on Chub";
inline constexpr char cardCollectionUrl[] = "https://chub.ai/characters";
inline constexpr char cardSiteName[] = "Chub";
inline constexpr char cardSiteUrl[] = "https://chub.ai";

} // namespace ProjectLinks
