#pragma once

#include <QString>

// The one token estimate of the program: about four UTF-16 code units per token, plus five
// per cent for the tokens a tokenizer spends on punctuation and rare words. Stored token counts
// and the context budget both use it, so a message costs the same wherever it is counted.
namespace TokenEstimate {

// 0 for an empty text, otherwise ceil(ceil(L / 4) * 1.05) with L = text.size(). Computed in
// integers (ceil(q * 21 / 20)) so large texts never pick up a floating-point rounding step.
inline qint64 count(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const qint64 quarters = (qint64(text.size()) + 3) / 4;
    return (quarters * 21 + 19) / 20;
}

} // namespace TokenEstimate
