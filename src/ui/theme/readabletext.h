#pragma once

#include <QColor>

// Which text colour reads on a given background, by the contrast ratio of relative
// luminances (1 to 21) that accessibility guidelines measure.
namespace ReadableText {

// The relative luminance of an opaque colour, 0 (black) to 1 (white).
double luminance(const QColor& color);
// How far apart two opaque colours are to the eye, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b);
// `top` (with its own alpha) painted over the opaque `below`: the colour the eye gets.
QColor over(const QColor& top, const QColor& below);
// Black or white, whichever stands out more from the opaque `background`.
QColor on(const QColor& background);

} // namespace ReadableText
