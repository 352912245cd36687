#pragma once

#include <QPainterPath>
#include <optional>

namespace ZQCGPath {

// A copy of the path whose last figure is closed: nothing for an empty path.
// A QPainterPath has no close element of its own (closing adds a line back to
// the figure's start), so a figure whose last line or curve ends on its start
// counts as closed already.
std::optional<QPainterPath> quartzPath(const QPainterPath& path);

} // namespace ZQCGPath
