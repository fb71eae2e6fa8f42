#pragma once

#include "data/api/interceptors/httpinterceptor.h"

#include <memory>

// Gives every HTTP-layer error the Failure the app reports for it, with a ready message.
class ErrorInterceptor : public HttpInterceptor {
public:
    void onError(HttpException& error) override;

    static std::shared_ptr<const Failure> failureFor(const HttpException& error);
};
