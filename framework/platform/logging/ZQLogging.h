#pragma once

#include <QString>

// The program's log: every Qt log line goes to the console and to a daily file
// in the log folder. Files older than the kept number of days are removed.
namespace ZQLogging {

constexpr int DefaultKeptDays = 14;

// Safe to call more than once: the first call sets the log up, later ones
// (another web container) change nothing.
void setup(const QString& folder, int keptDays = DefaultKeptDays);

// Writes what is buffered to the files.
void flush();

} // namespace ZQLogging
