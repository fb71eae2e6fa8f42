#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <type_traits>
#include <utility>

// One field of an update record: absent, or present with a value. For a nullable column the
// value type is std::optional<T>, so "present and NULL" and "absent" stay different things.
template <typename T> class Value {
public:
    Value() = default;
    // Present with anything T can be built from: a QString or std::nullopt for a nullable text.
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Value>)
        Value(U&& value)
        : m_value(std::forward<U>(value))
        , m_present(true)
    {
    }

    bool isPresent() const { return m_present; }
    const T& value() const { return m_value; }

    bool operator==(const Value&) const = default;

private:
    T m_value {};
    bool m_present = false;
};

// Column name and the value to bind, in column order.
using ColumnValues = QList<std::pair<QString, QVariant>>;

namespace SqlValue {

inline QVariant from(qint64 value)
{
    return QVariant::fromValue(value);
}
inline QVariant from(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}
inline QVariant from(bool value)
{
    return QVariant::fromValue(qint64(value ? 1 : 0));
}
inline QVariant from(const QDateTime& value)
{
    return value;
}

template <typename T> QVariant from(const std::optional<T>& value)
{
    return value ? from(*value) : QVariant();
}

} // namespace SqlValue

// Appends the present fields of an update record to a ColumnValues list.
class ColumnValuesBuilder {
public:
    template <typename T> ColumnValuesBuilder& add(const char* column, const Value<T>& field)
    {
        if (field.isPresent())
            m_values.append({ QString::fromLatin1(column), SqlValue::from(field.value()) });
        return *this;
    }

    ColumnValues build() { return std::move(m_values); }

private:
    ColumnValues m_values;
};
