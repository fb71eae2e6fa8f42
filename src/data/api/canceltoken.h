#pragma once

#include <QObject>
#include <QString>

// Lets the starter of a request abort it. One token per generation; cancelling aborts the HTTP
// request and its response stream.
class CancelToken : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The reason travels with the cancellation error. Cancelling twice keeps the first reason.
    void cancel(const QString& reason = QStringLiteral("User cancelled generation"));
    bool isCancelled() const { return m_cancelled; }
    const QString& reason() const { return m_reason; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
    QString m_reason;
};
