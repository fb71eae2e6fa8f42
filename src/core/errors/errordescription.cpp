/*
 * Gets the text of a captured exception by rethrowing it, because an exception_ptr cannot be
 * inspected in place.
 */
#include "errordescription.h"

QString ErrorDescription::describe(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
