#pragma once

#include "core/errors/namedexception.h"

// A chat file could not be read or stored.
class ChatImportException : public NamedException {
public:
    explicit ChatImportException(QString message)
        : NamedException("ChatImportException", std::move(message))
    {
    }
};
