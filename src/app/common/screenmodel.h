#pragma once

#include "app/common/noticecenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <exception>

class LiveListModelBase;

class AppContext;
struct ErrorInfo;

// The C++ side of one screen. It holds the services the screen uses (the app's context, typed),
// says whether the screen's content is loading, ready or failed, and raises what the window's
// notice host shows: a classified error or a plain notice. The screen page binds its states to
// `status` and `error`, and shows `errorRaised` and `notice` above everything.
//
// Without a context (nothing opened yet, or a test that only wants the shape) a screen model
// stays loading and does nothing.
class ScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The failure behind the error status, classified: {icon, title, message, retry}.
    Q_PROPERTY(QVariantMap error READ error NOTIFY statusChanged)

public:
    enum class Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit ScreenModel(AppContext* context, QObject* parent = nullptr);

    AppContext* context() const;
    Status status() const { return m_status; }
    QVariantMap error() const { return m_error; }
    // The failure's own text (for logs and tests); empty unless the status is Error.
    QString errorText() const { return m_errorText; }

    // Loads the content again, as "Try Again" on the error state asks.
    Q_INVOKABLE virtual void reload() { }

signals:
    void statusChanged();
    // A failure to show once, classified: {icon, title, message, retry}.
    void errorRaised(const QVariantMap& info);
    // A message to show once, in the colour of `tone` (a NoticeCenter::Tone).
    void notice(const QString& text, int tone);

protected:
    void setReady();
    void setLoading();
    // The content could not be loaded: the page shows the error state with its retry.
    void setFailed(const std::exception_ptr& error, const QString& errorText);
    void setFailed(const QString& errorText);
    // Failed with what the model itself knows to say (something asked for does not exist, say).
    void setFailed(const ErrorInfo& info, const QString& errorText);
    // Keeps the status in step with a list's: loading while it loads, failed while it fails.
    void followList(LiveListModelBase* list);

    // Reports a failure of an action (the content stays as it is).
    void raiseError(const ErrorInfo& info);
    void raiseError(const std::exception_ptr& error);
    // Every notice says its colour: a completed action Success, a failure Failure, Plain only
    // for information that is neither.
    void raiseNotice(const QString& text, NoticeCenter::Tone tone);

private:
    void setStatus(Status status, QVariantMap error, QString errorText);

    QPointer<AppContext> m_context;
    Status m_status = Status::Loading;
    QVariantMap m_error;
    QString m_errorText;
};
