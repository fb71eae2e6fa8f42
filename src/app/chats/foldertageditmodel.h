#pragma once

#include "app/common/screenmodel.h"

#include <qcoro/qcorotask.h>

#include <exception>

// What the folder and tag dialogs share: a name to check and store, either as a new item or as
// the new name of an existing one. The name is trimmed and must hold something printable; the
// store refuses a name another item already has. A failure leaves the dialog open and usable
// with the reason under the field; a second submit while one runs does nothing.
class FolderTagEditModel : public ScreenModel {
    Q_OBJECT
    // Renaming an existing item (rather than creating one).
    Q_PROPERTY(bool editing READ editing NOTIFY openedChanged)
    // The name the field starts with.
    Q_PROPERTY(QString initialName READ initialName NOTIFY openedChanged)
    // The longest name, in UTF-16 code units; the field takes no more.
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Why the last submit was refused, shown under the field; empty otherwise.
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)

public:
    static constexpr int folderNameMax = 64;
    static constexpr int tagNameMax = 32;

    // The reason a (not yet trimmed) name cannot be stored, or empty when it can.
    static QString problemWith(const QString& name, int maxLength);

    bool editing() const { return m_id > 0; }
    QString initialName() const { return m_initialName; }
    int maxLength() const { return m_maxLength; }
    bool busy() const { return m_busy; }
    QString nameError() const { return m_nameError; }

    // Checks and stores the name; finished() follows on success.
    Q_INVOKABLE void submit(const QString& text);

signals:
    void openedChanged();
    void busyChanged();
    void nameErrorChanged();
    // Stored: the new item's id after creating, -1 after renaming.
    void finished(qint64 result);

protected:
    FolderTagEditModel(AppContext* context, int maxLength, QObject* parent);

    // Starts over for a new item (id 0) or for the item `id` named `name`.
    void begin(qint64 id, const QString& name);
    qint64 editedId() const { return m_id; }

    // Creates the item (id 0) and returns its id, or renames it and returns -1.
    virtual QCoro::Task<qint64> store(qint64 id, QString name) = 0;
    // What the dialog says about a failed store.
    virtual QString failureText(const std::exception_ptr& error) const;

private:
    QCoro::Task<void> run(qint64 id, QString name);
    void setBusy(bool busy);
    void setNameError(const QString& error);

    const int m_maxLength;
    qint64 m_id = 0;
    QString m_initialName;
    bool m_busy = false;
    QString m_nameError;
    // Counts openings, so a store that ends after the dialog was opened again is not reported
    // to the new opening.
    quint64 m_opening = 0;
};
