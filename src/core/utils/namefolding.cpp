#include "namefolding.h"

namespace NameFolding {

QString fold(const QString& name)
{
    QString r = name; for (QChar& ch : r) if (ch.unicode() >= 'A' && ch.unicode() <= 'Z') ch = QChar(ch.unicode() + 32); return r;
}

bool sameName(const QString& a, const QString& b)
{
    return fold(a) == fold(b);
}

} // namespace NameFolding
