#pragma once

#include "core/errors/namedexception.h"

// A chat could not be gathered or written to a file.
class ChatExportException : public NamedException {
public:
    explicit ChatExportException(QString message)
        : NamedException("ChatExportException", std::move(message))
    {
    }
};
