/*
 * Turns an error into what a screen shows for it: an icon, a title, a text and a flag. An
 * exception is judged by its type first (a provider failure, then the secret store), next by disk
 * faults, and else by its words. The text overload compares phrases in a fixed order and the first
 * match wins, so moving a test can change the result. Whatever matches nothing gets a general
 * message, so there is an answer for every input.
 */
#include "classifyerror.h"

#include "core/errors/failure.h"
#include "core/errors/securestorageexception.h"
#include "core/errors/storagefault.h"

#include <QStringList>

namespace {

// Case-sensitive, so callers pass text already in lower case and words written that way.
bool containsAny(const QString& text, const QStringList& words)
{
    for (const QString& word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

ErrorInfo noConnection()
{
    return { ErrorIcon::WifiOff, QStringLiteral("No Connection"),
        QStringLiteral("Could not reach the server. Check your internet connection or make sure "
                       "your local AI provider is running."),
        true };
}

ErrorInfo authenticationFailed()
{
    return { ErrorIcon::KeyOff, QStringLiteral("Authentication Failed"),
        QStringLiteral("Your API key was rejected. Open Settings → API Connection and "
                       "double-check your key."),
        false };
}

ErrorInfo conversationTooLong()
{
    return { ErrorIcon::DataArray, QStringLiteral("Conversation Too Long"),
        QStringLiteral("This chat exceeds the model's context limit. Try starting a new chat or "
                       "increasing the context window in Settings."),
        false };
}

// `advice` is appended after a space and so must be a full sentence.
ErrorInfo tooManyRequests(const QString& advice)
{
    return { ErrorIcon::Timer, QStringLiteral("Too Many Requests"),
        QStringLiteral("The API provider is asking you to slow down. ") + advice, true };
}

ErrorInfo storageFault(StorageFault fault)
{
    const QString message = StorageFaults::message(fault);
    if (fault == StorageFault::DiskFull)
        return { ErrorIcon::Storage, QStringLiteral("Disk Full"), message, true };
    return { ErrorIcon::Lock, QStringLiteral("Cannot Save"), message, true };
}

// Each kind is set by the constructor of one Failure subclass, and the casts below rely on that
// pairing: a new subclass that reused RateLimit or Server would make them invalid.
ErrorInfo classifyFailure(const Failure& failure)
{
    switch (failure.kind()) {
    case Failure::Kind::Unknown: {
        // Tested before the general text rules, which do not know these words: "SSL handshake
        // failed: network error" would otherwise read as a missing connection.
        const QString lower = failure.message().toLower();
        if (containsAny(lower,
                { QStringLiteral("certificate"), QStringLiteral("handshake"), QStringLiteral("tls"),
                    QStringLiteral("ssl") })) {
            return { ErrorIcon::Shield, QStringLiteral("Connection Security Error"),
                QStringLiteral("Could not establish a secure connection. If using a local "
                               "provider, check that your URL starts with http:// (not "
                               "https://)."),
                false };
        }
        // Passes the message and not the exception, because what() of a Failure holds only the
        // kind's name and would leave nothing to match.
        return classifyError(failure.message());
    }
    case Failure::Kind::ContextLength:
        return conversationTooLong();
    case Failure::Kind::RateLimit: {
        // A wait of 30 seconds reads "Try again in 30 seconds."; without one the advice stays
        // general.
        const auto retryAfter = static_cast<const RateLimitFailure&>(failure).retryAfter();
        return tooManyRequests(retryAfter
                ? QStringLiteral("Try again in %1 seconds.").arg(retryAfter->count())
                : QStringLiteral("Wait a moment and try again."));
    }
    case Failure::Kind::Auth:
        return authenticationFailed();
    case Failure::Kind::Network:
        return noConnection();
    // The only kind that leaves the switch, which is what makes the cast to ServerFailure below
    // valid.
    case Failure::Kind::Server:
        break;
    }
    const std::optional<int> status = static_cast<const ServerFailure&>(failure).statusCode();
    // The provider's own message is shown when there is one, since it can say what was wrong with
    // the request. A 404 with an empty message gets the general advice instead.
    if (status && *status >= 400 && *status < 500) {
        return { ErrorIcon::Report, QStringLiteral("Bad Request"),
            !failure.message().isEmpty()
                ? failure.message()
                : QStringLiteral("The API rejected the request. Check your settings (model name, "
                                 "parameters) and try again."),
            false };
    }
    // A 503 puts "(503)" into the text. A failure without a status, or with one below 400, falls
    // to the last return, which names no number.
    if (status && *status >= 500) {
        return { ErrorIcon::CloudOff, QStringLiteral("Server Error"),
            QStringLiteral("The API server returned an error (%1). This is usually temporary — "
                           "try again in a moment.")
                .arg(*status),
            true };
    }
    return { ErrorIcon::CloudOff, QStringLiteral("Server Error"),
        QStringLiteral("The API server returned an error. This is usually temporary, so try "
                       "again in a moment."),
        true };
}

} // namespace

ErrorInfo classifyError(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return classifyFailure(*failure);
    // Has to come before any search of the text: the store's message may hold words such as "api
    // key", which would read as a key the provider rejected.
    if (dynamic_cast<const SecureStorageException*>(&error)) {
        return { ErrorIcon::KeyOff, QStringLiteral("Secret Store Unavailable"),
            QStringLiteral("Loomwell keeps API keys only in the system's secret store (keyring), "
                           "and it is missing or locked. Unlock or install a keyring, then try "
                           "again."),
            true };
    }
    // By the database's and the system's own codes first; the text is the last resort.
    if (const auto fault = StorageFaults::of(error))
        return storageFault(*fault);
    return classifyError(QString::fromUtf8(error.what()));
}

ErrorInfo classifyError(const QString& errorText)
{
    // First: a path in the text (a snapshot's folder, a file name) may hold any word below.
    if (const auto fault = StorageFaults::ofText(errorText))
        return storageFault(*fault);
    // The phrases below are all in lower case, so the text has to be as well.
    const QString lower = errorText.toLower();
    // A model that answered with nothing (EmptyReplyException) may well answer on a second try.
    if (lower.contains(QStringLiteral("the model returned an empty reply"))) {
        return { ErrorIcon::ErrorOutline, QStringLiteral("Empty Reply"),
            QStringLiteral("The model returned an empty reply. Try again, or check the model "
                           "name and max tokens in Settings."),
            true };
    }
    // Connection words come before the status numbers, so "Network error 403" is reported as no
    // connection and not as a rejected key.
    if (containsAny(lower,
            { QStringLiteral("socketexception"), QStringLiteral("connection refused"),
                QStringLiteral("network"), QStringLiteral("unreachable") }))
        return noConnection();
    if (containsAny(lower,
            { QStringLiteral("401"), QStringLiteral("403"), QStringLiteral("api key"),
                QStringLiteral("authentication") }))
        return authenticationFailed();
    // Text carries no separate waiting time, so the advice is the same as for a RateLimitFailure
    // without one.
    if (containsAny(lower, { QStringLiteral("429"), QStringLiteral("rate limit") }))
        return tooManyRequests(QStringLiteral("Wait a moment and try again."));
    if (containsAny(lower,
            { QStringLiteral("context_length"), QStringLiteral("context length"),
                QStringLiteral("too long") }))
        return conversationTooLong();
    // Reached by text that matched no phrase, empty text included.
    return { ErrorIcon::ErrorOutline, QStringLiteral("Something Went Wrong"),
        QStringLiteral("An unexpected error occurred. Please try again."), true };
}

// Rethrowing is the way to get at the exception behind the pointer. A null pointer or a thrown
// value that is no std::exception is classified as empty text, which gives the general message.
ErrorInfo classifyError(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return classifyError(e);
    } catch (...) {
    }
    return classifyError(QString());
}
