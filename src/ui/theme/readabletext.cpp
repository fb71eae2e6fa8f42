/*
 * Converts sRGB channels to linear light, weighs them into a luminance and compares luminances to
 * choose black or white text. Translucent colours must go through over() first, because
 * luminance() ignores alpha.
 */
#include "readabletext.h"

#include <cmath>

namespace {

double linear(float channel)
{
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

namespace ReadableText {

double luminance(const QColor& color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger luminance goes on top, so argument order doesn't matter: black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& below)
{
    const float a = top.alphaF();
    const auto mix = [a](float up, float down) { return up * a + down * (1 - a); };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
        mix(top.blueF(), below.blueF()));
}

QColor on(const QColor& background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to white.
    return contrast(white, background) >= contrast(black, background) ? white : black;
}

} // namespace ReadableText
