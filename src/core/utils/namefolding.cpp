#include "namefolding.h"

namespace NameFolding {

QString fold(const QString& name)
{
    // Composed and decomposed accents ("é" as one code point or as e + U+0301) are the same
    // name to a reader, so compare in one normal form.
    return name.normalized(QString::NormalizationForm_C).toLower();
}

bool sameName(const QString& a, const QString& b)
{
    return fold(a) == fold(b);
}

} // namespace NameFolding
