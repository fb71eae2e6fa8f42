#pragma once

#include <QAbstractListModel>
#include <QString>

#include <exception>

// What every list a screen shows has besides its rows: whether the first result is still on its
// way, the failure of the latest read, and whether there is nothing to show. LiveListModel<Row>
// holds the rows; this base carries the parts QML binds to, since a template cannot.
class LiveListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Loaded, and no rows: what the empty state of a page is shown for.
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    bool loading() const { return m_loading; }
    QString error() const { return m_errorText; }
    // The failure behind error(), for classifying it; none after a good read.
    std::exception_ptr errorException() const { return m_error; }
    bool empty() const { return !m_loading && rowCount() == 0; }

    // Reads again, for a retry after a failure. The rows shown stay until the result is in.
    Q_INVOKABLE virtual void reload() = 0;

signals:
    void countChanged();
    void loadingChanged();
    void errorChanged();
    void emptyChanged();

protected:
    // Wrap every change of the rows (and of `loading`) in one, so count and empty are
    // announced when they change.
    class Change {
    public:
        explicit Change(LiveListModelBase& model);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        LiveListModelBase& m_model;
        int m_count;
        bool m_empty;
    };

    void setLoading(bool loading);
    void setError(std::exception_ptr error, const QString& text);

private:
    bool m_loading = true;
    std::exception_ptr m_error;
    QString m_errorText;
};
