/*
 * Turns the exception kept from a query's latest run into text, empty when there is none.
 */
#include "livequery.h"

QString LiveQueryBase::errorMessage() const
{
    if (!m_error)
        return {};
    try {
        std::rethrow_exception(m_error);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
