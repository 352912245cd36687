#pragma once

// Tile views scale with their width: r = width ÷ 168, at most 1.
namespace ZQMTileReference {

constexpr double Width = 168;

} // namespace ZQMTileReference
