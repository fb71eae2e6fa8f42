#pragma once

#include <QString>

#include <exception>
#include <optional>

// The state of a value that is loaded asynchronously: still loading, loaded, or failed with an
// error. The error keeps the original exception so that screens can classify it.
template <typename T> class AsyncValue {
public:
    enum class Status { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue state;
        state.m_status = Status::Data;
        state.m_value = std::move(value);
        return state;
    }
    static AsyncValue error(std::exception_ptr exception, QString message)
    {
        AsyncValue state;
        state.m_status = Status::Error;
        state.m_exception = std::move(exception);
        state.m_errorMessage = std::move(message);
        return state;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasValue() const { return m_status == Status::Data; }
    bool hasError() const { return m_status == Status::Error; }

    // The loaded value, or null while loading or after a failure.
    const T* value() const { return m_value ? &*m_value : nullptr; }
    std::exception_ptr exception() const { return m_exception; }
    const QString& errorMessage() const { return m_errorMessage; }

private:
    AsyncValue() = default;

    Status m_status = Status::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_exception;
    QString m_errorMessage;
};

// The message of the exception being handled, for error states and logs.
inline QString currentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
