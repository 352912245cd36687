#pragma once

// The tick interval of a test's polling manager: it ticks only when the test
// calls tick().
inline constexpr int NeverMs = 24 * 3600 * 1000;
