#pragma once

#include "core/utils/errorinfo.h"

#include <QString>

#include <exception>

// Turns an error into what the user sees. A Failure is judged by its kind; any other error by
// keywords in its text form (what()); a text is judged the same way.
ErrorInfo classifyError(const std::exception& error);
ErrorInfo classifyError(const QString& errorText);
// For errors caught with catch (...): anything that is not a std::exception counts as unknown.
ErrorInfo classifyError(const std::exception_ptr& error);
