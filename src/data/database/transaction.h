#pragma once

#include <QString>

class Connection;

// All-or-nothing scope on a Connection: commit() makes the writes durable, leaving the scope
// any other way (an exception included) rolls them back. Nested scopes become savepoints, so a
// data-access operation can call another one without caring who opened the transaction.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();
    void rollback();

private:
    Connection& m_connection;
    QString m_savepoint; // empty for the outermost scope
    bool m_finished = false;
};

// Runs `body` inside a Transaction and commits when it returns normally.
template <typename Body> auto inTransaction(Connection& connection, Body&& body) -> decltype(body())
{
    Transaction transaction(connection);
    if constexpr (std::is_void_v<decltype(body())>) {
        body();
        transaction.commit();
    } else {
        auto result = body();
        transaction.commit();
        return result;
    }
}
