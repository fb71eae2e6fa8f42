#pragma once

#include "core/errors/appexception.h"

// A file the user picked could not be read in its format.
class ParseException : public AppException {
public:
    using AppException::AppException;
};
