#pragma once

#include "core/constants/providerpresets.h"

#include <QJsonObject>

#include <functional>
#include <optional>

// Rewrites the JSON body of a completion request just before it is sent, for providers that
// reject fields others accept.
using RequestBodyAdjuster = std::function<void(QJsonObject& body)>;

// Only a provider known to accept "include_reasoning" gets it; every other endpoint would
// reject the request or ignore it unpredictably.
RequestBodyAdjuster makeRequestBodyAdjuster(std::optional<ProviderPreset> preset);
