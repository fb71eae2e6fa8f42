#pragma once

#include "core/errors/namedexception.h"

// A character card could not be imported.
class CharacterImportException : public NamedException {
public:
    explicit CharacterImportException(QString message)
        : NamedException("CharacterImportException", std::move(message))
    {
    }
};
