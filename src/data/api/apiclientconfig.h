#pragma once

#include "data/api/httptimeouts.h"
#include "data/api/requestbodyadjuster.h"

#include <QString>

class SecureStorage;

// What a client is built from: only these inputs make the app build a new one.
struct ApiClientConfig {
    QString baseUrl;
    RequestBodyAdjuster adjustRequestBody;
    SecureStorage* secureStorage = nullptr; // for the key, read per request
    HttpTimeouts timeouts;
};
