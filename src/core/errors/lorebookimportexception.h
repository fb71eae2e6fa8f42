#pragma once

#include "core/errors/namedexception.h"

// A lorebook file could not be read or stored.
class LorebookImportException : public NamedException {
public:
    explicit LorebookImportException(QString message)
        : NamedException("LorebookImportException", std::move(message))
    {
    }
};
