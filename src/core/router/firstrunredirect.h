#pragma once

#include <QString>

// Keeps a user who has not finished the first-run guide on it, and one who has away from it.
// Locations are compared by path, so a query string does not slip past the rule.
namespace FirstRunRedirect {

inline constexpr const char* onboardingLocation = "/onboarding";

// Where the app opens: the guide until it is completed, else home.
QString initialLocation(bool onboardingDone);

// Where a navigation to `location` really goes: the guide while it is not completed, home for
// the guide once it is, otherwise `location` itself.
QString redirect(bool onboardingDone, const QString& location);

} // namespace FirstRunRedirect
