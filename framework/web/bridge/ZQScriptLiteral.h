#pragma once

#include <QString>

namespace ZQScriptLiteral {

// The text as a JavaScript string literal, quotes included: JSON's escapes,
// and the two line separators that older engines take for line ends.
QString string(const QString& text);

} // namespace ZQScriptLiteral
