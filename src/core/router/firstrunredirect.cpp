/*
 * Chooses between the guide and home from one flag, and lets other locations through once the
 * guide is done.
 */
#include "firstrunredirect.h"

#include <QUrl>

namespace FirstRunRedirect {

namespace {

bool isOnboarding(const QString& location)
{
    QString path = QUrl(location).path();
    // Trailing slashes are dropped so that /onboarding/ still counts as the guide; a lone / is
    // kept.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path == QLatin1String(onboardingLocation);
}

} // namespace

QString initialLocation(bool onboardingDone)
{
    return onboardingDone ? QStringLiteral("/") : QString::fromLatin1(onboardingLocation);
}

QString redirect(bool onboardingDone, const QString& location)
{
    if (!onboardingDone && !isOnboarding(location))
        return QString::fromLatin1(onboardingLocation);
    if (onboardingDone && isOnboarding(location))
        return QStringLiteral("/");
    return location;
}

} // namespace FirstRunRedirect
