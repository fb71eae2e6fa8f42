#pragma once

#include <QString>

#include <exception>

// The text an error is reported by inside a generation or a summary run: a Failure's kind name
// (its message stays on the Failure), a state error with its "Bad state: " prefix, otherwise
// what() of the exception. A full disk or a library that cannot be written reads as its own
// message (StorageFaults) wherever it surfaces.
namespace ErrorDescription {

QString describe(const std::exception_ptr& error);

// The message alone, as a user is shown it: a named exception's message, or what() without a
// leading "SomethingException: ".
QString userMessage(const std::exception& error);

} // namespace ErrorDescription
