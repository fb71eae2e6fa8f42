/*
 * Turns exceptions into text: describe() for reports, userMessage() for the user. Both ask
 * StorageFaults first, so a storage fault reads the same from either.
 */
#include "errordescription.h"

#include "namedexception.h"
#include "storagefault.h"

QString ErrorDescription::describe(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        if (const auto fault = StorageFaults::of(exception))
            return StorageFaults::message(*fault);
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString ErrorDescription::userMessage(const std::exception& error)
{
    if (const auto fault = StorageFaults::of(error))
        return StorageFaults::message(*fault);
    if (const auto* named = dynamic_cast<const NamedException*>(&error))
        return named->message();
    const QString text = QString::fromUtf8(error.what());
    // "AppException: Disk gone" has its colon at 12, so mid(14) leaves "Disk gone". "Bad state:
    // closed" stays whole, because the part before its colon does not end in "Exception".
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (colon > 0 && text.left(colon).endsWith(QLatin1String("Exception")))
        return text.mid(colon + 2);
    return text;
}
