#pragma once

#include "errorinfo.h"

#include <QVariantMap>

// The icon-font name of an error's picture.
QString errorIconName(ErrorIcon icon);

// An error as the views take it: {icon, title, message, retry}.
QVariantMap errorInfoToMap(const ErrorInfo& info);
