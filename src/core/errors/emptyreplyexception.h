#pragma once

#include "namedexception.h"

// The model answered without a word: no reply text and no thinking. Nothing is stored for such
// an answer; it is a failure the user can try again.
class EmptyReplyException : public NamedException {
public:
    EmptyReplyException()
        : NamedException(
            "EmptyReplyException", QStringLiteral("The model returned an empty reply."))
    {
    }
};
