#pragma once

#include <QString>

// How the platform reads the figures of a pre-class result.
namespace ZQPreClassTestValues {

// The number a text begins with, after leading blanks, as a lenient float
// parse reads it ("12.34Mbps" is 12.34, "-3e2x" is -300); 0 when it begins
// with none.
double floatValue(const QString& text);

} // namespace ZQPreClassTestValues
