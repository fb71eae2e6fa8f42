/*
 * Turns an error's display data into the form the views take: the map builder passes the icon
 * through the name lookup and copies the other fields unchanged under fixed string keys, which
 * readers of the map must spell the same way.
 */
#include "errorinfomap.h"

QString errorIconName(ErrorIcon icon)
{
    switch (icon) {
    case ErrorIcon::DataArray:
        return QStringLiteral("data_array");
    case ErrorIcon::Timer:
        return QStringLiteral("timer");
    case ErrorIcon::KeyOff:
        return QStringLiteral("key_off");
    case ErrorIcon::WifiOff:
        return QStringLiteral("wifi_off");
    case ErrorIcon::Report:
        return QStringLiteral("report");
    case ErrorIcon::CloudOff:
        return QStringLiteral("cloud_off");
    case ErrorIcon::Shield:
        return QStringLiteral("shield");
    case ErrorIcon::Storage:
        return QStringLiteral("sd_card_alert");
    case ErrorIcon::Lock:
        return QStringLiteral("lock");
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // enum.
    case ErrorIcon::ErrorOutline:
        break;
    }
    return QStringLiteral("error_outline");
}

QVariantMap errorInfoToMap(const ErrorInfo& info)
{
    return {
        { QStringLiteral("icon"), errorIconName(info.icon) },
        { QStringLiteral("title"), info.title },
        { QStringLiteral("message"), info.message },
        { QStringLiteral("retry"), info.canRetry },
    };
}
