#pragma once

#include <QString>

// Numbers as the app's language writes them: a decimal comma in German, a point in every other
// language, and no group separators (a price of 1,687 € must not read as a thousand euros). The
// language is read at every call, as featureText() reads it.
namespace Numbers {

// `value` rounded to `decimals` places, every place written ("1,50" in German, "1.50" otherwise).
QString decimal(double value, int decimals);

// As decimal(), without the zeros that end the fraction, nor the separator when nothing is left
// after it: 0.5 and 1.0 at two places read "0,5" and "1" in German.
QString shortDecimal(double value, int maxDecimals);

} // namespace Numbers
